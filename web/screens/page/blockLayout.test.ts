// @vitest-environment jsdom
import { afterEach, describe, expect, test, vi } from 'vitest';
import { LAID_OUT_ATTRIBUTE, layOutBlocksWhenIdle } from './blockLayout';

function pageText(): { host: HTMLElement; text: HTMLElement } {
  const host = document.createElement('div');
  const text = document.createElement('div');
  for (let i = 0; i < 10; i++) text.append(document.createElement('p'));
  host.append(text);
  document.body.append(host);
  return { host, text };
}

const laidOut = (host: HTMLElement) => host.getAttribute(LAID_OUT_ATTRIBUTE);

describe('laying out the whole page text when idle', () => {
  afterEach(() => {
    vi.useRealTimers();
    document.body.replaceChildren();
  });

  test('waits for a drawn frame and then for idle time, and keeps the text laid out', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'requestAnimationFrame'] });
    const { host, text } = pageText();
    layOutBlocksWhenIdle(host, text);
    await vi.advanceTimersByTimeAsync(1);
    expect(laidOut(host)).toBeNull();
    await vi.advanceTimersByTimeAsync(100);
    expect(laidOut(host)).toBe('all');
  });

  test.each([
    ['stopped', (stop: () => void) => stop()],
    ['taken out of the document', (_stop: () => void, text: HTMLElement) => text.remove()],
  ])('does nothing once %s, and stopping lets the blocks be skipped again', async (_name, end) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'requestAnimationFrame'] });
    const { host, text } = pageText();
    const stop = layOutBlocksWhenIdle(host, text);
    end(stop, text);
    await vi.advanceTimersByTimeAsync(200);
    expect(laidOut(host)).toBeNull();

    const again = layOutBlocksWhenIdle(host, host.appendChild(text));
    await vi.advanceTimersByTimeAsync(200);
    expect(laidOut(host)).toBe('all');
    again();
    expect(laidOut(host)).toBeNull();
  });
});
