import type { Node as ProseMirrorNode } from '@tiptap/pm/model';

/**
 * Accessible label of a task item's check box: "Yapıldı olarak işaretle: " and the item's own
 * text (its first paragraph, not its sub-items), or "boş madde" when that is empty.
 */
export function taskCheckboxLabel(item: ProseMirrorNode): string {
  const text = item.firstChild?.textContent ?? '';
  return `Yapıldı olarak işaretle: ${text === '' ? 'boş madde' : text}`;
}
