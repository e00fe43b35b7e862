/** The MIME type under which a dragged section or page carries its id. */
export const DRAG_MIME = 'application/x-kavrak-item';

/** What is being dragged inside the window. */
export interface DragItem {
  kind: 'section' | 'page';
  id: string;
}

let current: DragItem | null = null;

/** Starts dragging `item`: the id goes into the payload under {@link DRAG_MIME}, the item into memory. */
export function startDrag(event: { dataTransfer: DataTransfer | null }, item: DragItem): void {
  current = item;
  if (!event.dataTransfer) return;
  event.dataTransfer.setData(DRAG_MIME, item.id);
  event.dataTransfer.effectAllowed = 'move';
}

/** The dragged item, while one is in memory and the payload carries the item type; else null. */
export function draggedItem(event: { dataTransfer: DataTransfer | null }): DragItem | null {
  if (!current) return null;
  const types = event.dataTransfer?.types;
  if (!types || ![...types].includes(DRAG_MIME)) return null;
  return current;
}

/** Forgets the dragged item (every drop and drag end in the window). */
export function endDrag(): void {
  current = null;
}
