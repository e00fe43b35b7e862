// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { peekPosition, usePeek } from './usePeek';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const tab = () => {
  const element = document.createElement('button');
  element.getBoundingClientRect = () => ({ top: 100, right: 150, left: 0, bottom: 130, width: 150, height: 30, x: 0, y: 100, toJSON: () => ({}) });
  return element;
};

describe('peek panel', () => {
  it('is placed right of the tab and kept inside the window', () => {
    expect(peekPosition({ top: 100, right: 150 }, 2, 800)).toEqual({ left: 158, top: 100 });
    expect(peekPosition({ top: 700, right: 150 }, 2, 800)).toEqual({ left: 158, top: 656 });
    expect(peekPosition({ top: 2, right: 150 }, 30, 800)).toEqual({ left: 158, top: 8 });
  });

  it('opens after 380 ms over a tab, closes 220 ms after leaving unless the panel is entered', () => {
    const { result } = renderHook(() => usePeek(() => 2));
    act(() => result.current.overTab('x', tab(), true));
    act(() => vi.advanceTimersByTime(379));
    expect(result.current.peek).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.peek).toEqual({ sectionId: 'x', left: 158, top: 100 });

    act(() => result.current.leftTab('x'));
    act(() => vi.advanceTimersByTime(200));
    act(() => result.current.enterPanel());
    act(() => vi.advanceTimersByTime(500));
    expect(result.current.peek?.sectionId).toBe('x');

    act(() => result.current.leavePanel());
    act(() => vi.advanceTimersByTime(220));
    expect(result.current.peek).toBeNull();
  });

  it('restarts the wait on another tab, ignores tabs that cannot peek, and closes at once on a drop', () => {
    const { result } = renderHook(() => usePeek(() => 1));
    act(() => result.current.overTab('x', tab(), true));
    act(() => vi.advanceTimersByTime(300));
    act(() => result.current.leftTab('x'));
    act(() => result.current.overTab('y', tab(), true));
    act(() => vi.advanceTimersByTime(300));
    expect(result.current.peek).toBeNull();
    act(() => vi.advanceTimersByTime(80));
    expect(result.current.peek?.sectionId).toBe('y');

    act(() => result.current.overTab('z', tab(), false));
    act(() => vi.advanceTimersByTime(1000));
    expect(result.current.peek?.sectionId).toBe('y');

    act(() => {
      window.dispatchEvent(new Event('drop'));
    });
    expect(result.current.peek).toBeNull();
  });
});
