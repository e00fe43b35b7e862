import { forwardRef, useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import type { PageSource } from '../state/PageSource';
import { convertStickyToText, type ParagraphAppender } from './convertSticky';
import type { StickyKind } from './stickyLook';
import { placeNewSticky, type CanvasGeometry } from './stickyPlacement';
import { StickyNote, type StickyActions } from './StickyNote';

/** What the page view asks of the sticky layer (the toolbar's "Post-it" and "Metin kutusu"). */
export interface StickyLayerHandle {
  add(kind: StickyKind): void;
}

export interface StickyLayerProps {
  source: PageSource;
  /** The canvas's geometry at the moment a note is added. */
  canvas: () => CanvasGeometry;
  /** The open page's editor, for converting notes to page text. */
  editor: () => ParagraphAppender | null;
  toast: (text: string) => void;
  /** Notes to frame: those the page's find is finding. */
  found?: ReadonlySet<string>;
}

function num(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** The page's sticky notes and text boxes, drawn over the page canvas (they scroll with it). */
export const StickyLayer = forwardRef<StickyLayerHandle, StickyLayerProps>(function StickyLayer(
  { source, canvas, editor, toast, found },
  ref,
) {
  const snapshot = useSyncExternalStore(
    (listener) => source.subscribe(listener),
    () => source.getSnapshot(),
  );
  // The note just added keeps its focus request until its field has taken the focus.
  const [focusId, setFocusId] = useState<string | null>(null);

  useImperativeHandle(
    ref,
    () => ({
      add(kind: StickyKind) {
        const existing = source.getSnapshot().stickies.map((s) => ({ x: num(s.x), y: num(s.y), w: num(s.w), h: num(s.h) }));
        const box = placeNewSticky(kind, canvas(), existing);
        setFocusId(source.addSticky({ kind, color: 'yellow', text: '', ...box }));
      },
    }),
    [source, canvas],
  );

  const actions: StickyActions = useMemo(
    () => ({
      patch: (id, patch) => source.patchSticky(id, patch),
      raise: (id) => source.raiseSticky(id),
      remove: (id) => source.removeSticky(id),
      convert: (id) => {
        const sticky = source.getSnapshot().stickies.find((s) => s.id === id);
        if (!sticky) return;
        toast(convertStickyToText(sticky.text, editor(), () => source.removeSticky(id)));
      },
    }),
    [source, editor, toast],
  );
  const focused = useCallback(() => setFocusId(null), []);
  const layer = useRef<HTMLDivElement>(null);
  const canvasWidth = useCanvasWidth(layer, snapshot.ready);

  if (!snapshot.ready) return null;
  return (
    <div className="sticky-layer" ref={layer}>
      {snapshot.stickies.map((sticky) => (
        <StickyNote
          key={sticky.id}
          sticky={sticky}
          actions={actions}
          focusRequested={focusId === sticky.id}
          onFocused={focused}
          readOnly={snapshot.readOnlyReason !== null}
          canvasWidth={canvasWidth}
          found={found?.has(sticky.id) ?? false}
        />
      ))}
    </div>
  );
});

/** The inner width of the canvas the layer lies in, followed as the window changes (0 until measured). */
function useCanvasWidth(layer: React.RefObject<HTMLDivElement | null>, ready: boolean): number {
  const [width, setWidth] = useState(0);
  useEffect(() => {
    const canvas = layer.current?.parentElement;
    if (!canvas) return;
    const measure = () => setWidth(canvas.clientWidth);
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(canvas);
    return () => observer.disconnect();
  }, [layer, ready]);
  return width;
}
