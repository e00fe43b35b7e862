import { describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { LocalPageSource } from './LocalPageSource';
import { newStickyId } from './PageSource';
import { fakePage } from './testing';

describe('LocalPageSource', () => {
  it('reports readiness and save state as the page changes', async () => {
    const fake = fakePage();
    const source = new LocalPageSource('p', fake.page);
    let notified = 0;
    source.subscribe(() => notified++);
    expect(source.getSnapshot()).toMatchObject({ ready: false, saveState: 'loading' });
    fake.finishLoad();
    await Promise.resolve();
    expect(source.getSnapshot()).toMatchObject({ ready: true, saveState: 'saved' });
    fake.setState('saving');
    expect(source.getSnapshot().saveState).toBe('saving');
    expect(notified).toBeGreaterThanOrEqual(2);
  });

  it('reports why a page is read-only, changes no sticky meanwhile, and takes edits again once it is not', async () => {
    const fake = fakePage();
    const source = new LocalPageSource('p', fake.page);
    const kept = source.addSticky({ kind: 'note', text: 'önceden' });
    fake.finishLoad();
    await Promise.resolve();
    const reason = 'Bu sayfa kilitli bir bölümde; önce bölümün kilidini aç.';
    fake.setState('error', reason);
    expect(source.getSnapshot()).toMatchObject({ ready: true, saveState: 'error', readOnlyReason: reason });
    source.addSticky({ kind: 'note', text: 'yeni' });
    source.patchSticky(kept, { text: 'değişti' });
    source.raiseSticky(kept);
    source.removeSticky(kept);
    expect(source.stickies.toJSON()).toEqual({ [kept]: { kind: 'note', text: 'önceden', z: 1 } });

    fake.setState('saved', null);
    expect(source.getSnapshot().readOnlyReason).toBeNull();
    source.patchSticky(kept, { text: 'değişti' });
    expect(source.getSnapshot().stickies.map((s) => s.text)).toEqual(['değişti']);
  });

  it('stacks new stickies above the highest and raises only when needed', () => {
    const source = new LocalPageSource('p', fakePage().page);
    const a = source.addSticky({ kind: 'note', text: 'a' });
    const b = source.addSticky({ kind: 'note', text: 'b' });
    const byId = () => Object.fromEntries(source.getSnapshot().stickies.map((s) => [s.id, s.z]));
    expect(byId()).toEqual({ [a]: 1, [b]: 2 });
    source.raiseSticky(b);
    expect(byId()[b]).toBe(2);
    source.raiseSticky(a);
    expect(byId()[a]).toBe(3);
    source.patchSticky(a, { text: 'A' });
    expect(source.getSnapshot().stickies.find((s) => s.id === a)).toMatchObject({ text: 'A', kind: 'note', z: 3 });
    source.removeSticky(b);
    expect(source.getSnapshot().stickies.map((s) => s.id)).toEqual([a]);
  });

  it('lists stickies sorted by id and skips values that are not objects', () => {
    const doc = new Y.Doc();
    const map = doc.getMap('stickies');
    map.set('b', { text: 'b' });
    map.set('a', { text: 'a' });
    map.set('c', 'not an object');
    const source = new LocalPageSource('p', fakePage(doc).page);
    expect(source.getSnapshot().stickies.map((s) => s.id)).toEqual(['a', 'b']);
  });

  it('destroys once: stops listening and releases the page', () => {
    const fake = fakePage();
    const source = new LocalPageSource('p', fake.page);
    source.destroy();
    source.destroy();
    expect(fake.released()).toBe(1);
    expect(fake.listenerCount()).toBe(0);
  });

  it('tells its destruction once to those still listening, and at once to those who ask after it', () => {
    const source = new LocalPageSource('p', fakePage().page);
    const told: string[] = [];
    source.onDestroy(() => told.push('kept'));
    source.onDestroy(() => told.push('stopped'))();
    source.destroy();
    source.destroy();
    source.onDestroy(() => told.push('late'));
    expect(told).toEqual(['kept', 'late']);
  });

  it('makes sticky ids of random base-36 characters and the time', () => {
    const id = newStickyId(1_700_000_000_000);
    expect(id.endsWith((1_700_000_000_000).toString(36))).toBe(true);
    expect(id).toMatch(/^[0-9a-z]{9,16}$/);
  });
});
