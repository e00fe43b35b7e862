import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import type { StickyEntry } from '../state/PageSource';
import { kindName, MIN_HEIGHT, MIN_WIDTH, STICKY_COLORS, stickyColor, stickyTilt, type StickyColor } from './stickyLook';
import { shownLeft } from './stickyPlacement';
import './StickyNote.css';

/** What a note can do to its page. */
export interface StickyActions {
  patch(id: string, patch: Record<string, unknown>): void;
  raise(id: string): void;
  remove(id: string): void;
  convert(id: string): void;
}

const ARROW_STEP = 10;
const ARROW_STEP_SHIFT = 40;

function num(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/**
 * A sticky note or text box laid over the page: movable, resizable, editable in place. On a
 * read-only page it is only shown: no field takes text and nothing moves.
 */
export function StickyNote({
  sticky,
  actions,
  focusRequested,
  onFocused,
  readOnly = false,
  canvasWidth = 0,
  found = false,
}: {
  sticky: StickyEntry;
  actions: StickyActions;
  focusRequested: boolean;
  onFocused: () => void;
  readOnly?: boolean;
  /** The canvas's inner width: a note placed further right (on a wider window) is drawn inside it. 0: unknown. */
  canvasWidth?: number;
  /** Framed: it holds what the page's find is looking for. */
  found?: boolean;
}) {
  const kind = sticky.kind === 'text' ? 'text' : 'note';
  const name = kindName(kind);
  const saved = { x: num(sticky.x, 0), y: num(sticky.y, 0), w: num(sticky.w, 208), h: num(sticky.h, 150) };
  // Where it is drawn; a move starts from there and stores where it ends.
  const stored = { ...saved, x: shownLeft(saved.x, saved.w, canvasWidth) };
  // While dragging only the view moves; the page document gets the result once, on release.
  const [drag, setDrag] = useState<typeof stored | null>(null);
  const start = useRef<{ px: number; py: number; box: typeof stored; mode: 'move' | 'resize' } | null>(null);
  const box = drag ?? stored;
  const storedText = typeof sticky.text === 'string' ? sticky.text : '';
  const [text, setText] = useState(storedText);
  const [editing, setEditing] = useState(false);
  const [colorsOpen, setColorsOpen] = useState(false);
  const field = useRef<HTMLTextAreaElement>(null);
  const color = stickyColor(sticky.color);

  // Without focus the field follows the stored text; while typing, remote changes wait.
  useEffect(() => {
    if (!editing) setText(storedText);
  }, [storedText, editing]);

  useEffect(() => {
    if (focusRequested && field.current) {
      field.current.focus();
      onFocused();
    }
  }, [focusRequested, onFocused]);

  const beginDrag = (event: PointerEvent<HTMLElement>, mode: 'move' | 'resize') => {
    if (event.button !== 0 || readOnly) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    start.current = { px: event.clientX, py: event.clientY, box: stored, mode };
    setDrag(stored);
    event.preventDefault();
  };
  const moveDrag = (event: PointerEvent<HTMLElement>) => {
    const s = start.current;
    if (!s) return;
    const dx = event.clientX - s.px;
    const dy = event.clientY - s.py;
    setDrag(
      s.mode === 'move'
        ? { ...s.box, x: shownLeft(Math.max(0, s.box.x + dx), s.box.w, canvasWidth), y: Math.max(0, s.box.y + dy) }
        : { ...s.box, w: Math.max(MIN_WIDTH, s.box.w + dx), h: Math.max(MIN_HEIGHT, s.box.h + dy) },
    );
  };
  const endDrag = () => {
    if (!start.current || !drag) return;
    start.current = null;
    actions.patch(sticky.id, {
      x: Math.round(drag.x),
      y: Math.round(drag.y),
      w: Math.round(drag.w),
      h: Math.round(drag.h),
    });
    setDrag(null);
  };

  const onHeadKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = event.shiftKey ? ARROW_STEP_SHIFT : ARROW_STEP;
    const moves: Record<string, [number, number]> = {
      ArrowLeft: [-step, 0],
      ArrowRight: [step, 0],
      ArrowUp: [0, -step],
      ArrowDown: [0, step],
    };
    const move = moves[event.key];
    if (!move || readOnly || event.target !== event.currentTarget) return;
    event.preventDefault();
    actions.patch(sticky.id, { x: Math.max(0, stored.x + move[0]), y: Math.max(0, stored.y + move[1]) });
  };

  const pinned = sticky.pinned === true;
  return (
    <div
      className={`sticky sticky--${kind}${found ? ' sticky--found' : ''}`}
      data-sticky-id={sticky.id}
      style={{
        left: box.x,
        top: box.y,
        width: box.w,
        minHeight: box.h,
        zIndex: 5 + num(sticky.z, 0),
        transform: kind === 'note' ? `rotate(${stickyTilt(sticky.id)}deg)` : undefined,
        ['--sticky-background' as string]: color.background,
        ['--sticky-border' as string]: color.border,
      }}
      onPointerDown={() => actions.raise(sticky.id)}
    >
      <div
        className="sticky__head"
        tabIndex={0}
        role="group"
        aria-label={`${name}: taşımak için sürükle ya da ok tuşlarını kullan`}
        onKeyDown={onHeadKey}
        onPointerDown={(e) => {
          if ((e.target as HTMLElement).closest('button')) return;
          beginDrag(e, 'move');
        }}
        onPointerMove={moveDrag}
        onPointerUp={endDrag}
        onPointerCancel={endDrag}
      >
        <span className="sticky__caption">{kind === 'text' ? 'Metin kutusu' : ''}</span>
        {!readOnly && kind === 'note' && (
          <button type="button" aria-label="Rengi değiştir" title="Rengi değiştir" onClick={() => setColorsOpen((o) => !o)}>
            <span className="sticky__chip" style={{ background: color.border }} />
          </button>
        )}
        {!readOnly && kind === 'note' && (
          <button
            type="button"
            aria-label={pinned ? 'Sabitlemeyi kaldır' : 'Sabitle'}
            title={pinned ? 'Sabitlemeyi kaldır' : 'Sabitle: panoda en üstte durur'}
            aria-pressed={pinned}
            onClick={() => actions.patch(sticky.id, { pinned: !pinned })}
          >
            <PinIcon filled={pinned} />
          </button>
        )}
        {!readOnly && (
          <button type="button" aria-label="Sayfa metnine çevir" title="Sayfa metnine çevir" onClick={() => actions.convert(sticky.id)}>
            ↧
          </button>
        )}
        {!readOnly && (
          <button type="button" aria-label={`${name} sil`} title="Sil" onClick={() => actions.remove(sticky.id)}>
            ×
          </button>
        )}
      </div>
      {colorsOpen && kind === 'note' && (
        <div className="sticky__colors">
          {(Object.keys(STICKY_COLORS) as StickyColor[]).map((key) => (
            <button
              key={key}
              type="button"
              aria-label={STICKY_COLORS[key].name}
              title={STICKY_COLORS[key].name}
              style={{ background: STICKY_COLORS[key].background }}
              onClick={() => {
                actions.patch(sticky.id, { color: key });
                setColorsOpen(false);
              }}
            />
          ))}
        </div>
      )}
      <textarea
        ref={field}
        className="sticky__text"
        aria-label={`${name} metni`}
        placeholder={kind === 'text' ? 'Buraya yaz…' : 'Not yaz…'}
        spellCheck={false}
        readOnly={readOnly}
        value={text}
        onFocus={() => setEditing(true)}
        onChange={(e) => {
          setText(e.target.value);
          actions.patch(sticky.id, { text: e.target.value });
        }}
        onBlur={() => {
          setEditing(false);
          if (text !== storedText) actions.patch(sticky.id, { text });
        }}
      />
      {kind === 'note' && pinned && <div className="sticky__foot">Sabitli</div>}
      <div
        className="sticky__resize"
        aria-hidden="true"
        onPointerDown={(e) => beginDrag(e, 'resize')}
        onPointerMove={moveDrag}
        onPointerUp={endDrag}
        onPointerCancel={endDrag}
      />
    </div>
  );
}

/** The pin, drawn by the program: the shipped fonts have no emoji for it. */
function PinIcon({ filled }: { filled: boolean }) {
  return (
    <svg width="13" height="13" viewBox="0 0 24 24" aria-hidden="true" className="sticky__pin">
      <path
        d="M9 3h6l-1 6 4 4H6l4-4z M12 13v8"
        fill={filled ? 'currentColor' : 'none'}
        stroke="currentColor"
        strokeWidth="2"
        strokeLinejoin="round"
        strokeLinecap="round"
      />
    </svg>
  );
}
