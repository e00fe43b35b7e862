import { useState, type DragEvent } from 'react';
import type { AppStore } from '../../state/AppStore';
import { draggedItem, endDrag, type DragItem } from './dragItem';
import type { DropPlan } from './dropRules';
import type { DropZone } from './zones';

/** Works out what a drop at the event's pointer would do over the target element, or null. */
export type PlanDrop = (item: DragItem, event: DragEvent<HTMLElement>) => DropPlan | null;

/** Carries out a planned drop through the store. */
export function runDrop(store: AppStore, plan: DropPlan): void {
  if (plan.kind === 'page') void store.placePage(plan.id, plan.target);
  else if (plan.kind === 'subsection') void store.placeSection(plan.id, { parentId: plan.parentId });
  else void store.placeSection(plan.id, { beforeId: plan.beforeId });
}

/**
 * Drag-over, leave and drop handling for one drop target: while a dragged item the target accepts
 * is over it, `mark` is the zone (the target draws it) and the drop effect is "move"; leaving into
 * something outside the target clears it; a drop runs the plan.
 */
export function useDropTarget(store: AppStore, plan: PlanDrop, afterDrop?: () => void) {
  const [mark, setMark] = useState<DropZone | null>(null);
  const current = (event: DragEvent<HTMLElement>) => {
    const item = draggedItem(event);
    return item ? plan(item, event) : null;
  };
  const handlers = {
    onDragOver(event: DragEvent<HTMLElement>) {
      const found = current(event);
      if (!found) {
        if (mark !== null) setMark(null);
        return;
      }
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
      if (mark !== found.zone) setMark(found.zone);
    },
    onDragLeave(event: DragEvent<HTMLElement>) {
      const to = event.relatedTarget as Node | null;
      if (to && event.currentTarget.contains(to)) return;
      setMark(null);
    },
    onDrop(event: DragEvent<HTMLElement>) {
      const found = current(event);
      setMark(null);
      if (!found) return;
      event.preventDefault();
      endDrag();
      runDrop(store, found);
      afterDrop?.();
    },
  };
  return { mark, handlers };
}
