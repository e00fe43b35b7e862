// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { boardNotes } from './BoardDialog';

const note = (id: string, kind: string, pinned = false) => ({ id, kind, color: 'yellow', text: id, pinned });

describe('board', () => {
  it('lists a page\'s pinned notes first and never its text boxes', () => {
    const page = { id: 'p', title: 't', sectionId: 's', stickies: [note('a', 'note'), note('b', 'text', true), note('c', 'note', true), note('d', 'note')] };
    expect(boardNotes(page).map((n) => n.id)).toEqual(['c', 'a', 'd']);
  });
});
