import { useEffect, useId, useLayoutEffect, useRef, type KeyboardEvent, type MouseEvent, type ReactNode } from 'react';
import { cycleTab } from './focusables';
import './controls.css';
import './DialogFrame.css';

/** Props of the common dialog box. */
export interface DialogFrameProps {
  title: string;
  onClose: () => void;
  /** The box's maximum width in pixels. */
  maxWidth: number;
  footer?: ReactNode;
  /** Keeps the heading for assistive technology only and leaves out the close button. */
  hideHeading?: boolean;
  children?: ReactNode;
}

/**
 * The modal box every dialog is drawn in: a backdrop, a heading with the close button "Kapat", the
 * body and an optional footer. On opening, focus goes to the element marked `data-autofocus`, else
 * to the first field or button of the body or footer, else to the box; on closing it goes back to
 * where it was. Escape and a press on the backdrop itself close; Tab cycles inside the box.
 */
export function DialogFrame({ title, onClose, maxWidth, footer, hideHeading, children }: DialogFrameProps) {
  const headingId = useId();
  const boxRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    const box = boxRef.current!;
    const target =
      box.querySelector<HTMLElement>('[data-autofocus]') ??
      contentRef.current!.querySelector<HTMLElement>(
        'input:not([disabled]), textarea:not([disabled]), button:not([disabled])',
      ) ??
      box;
    target.focus();
    return () => {
      if (before && before !== document.body && before.isConnected) before.focus();
    };
  }, []);

  // When the focused element goes away (a row removed by its own button), focus falls to the
  // page body and the box no longer sees keys: Escape must still close the dialog.
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  useEffect(() => {
    const onDocumentKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      if (boxRef.current?.closest('.dialog-backdrop')?.contains(document.activeElement)) return;
      event.preventDefault();
      onCloseRef.current();
    };
    document.addEventListener('keydown', onDocumentKey);
    return () => document.removeEventListener('keydown', onDocumentKey);
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.defaultPrevented) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onClose();
      return;
    }
    if (boxRef.current) cycleTab(boxRef.current, event);
  };

  const onBackdropDown = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };

  return (
    <div className="dialog-backdrop" onMouseDown={onBackdropDown} onKeyDown={onKeyDown}>
      <div
        ref={boxRef}
        className="dialog-box"
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        tabIndex={-1}
        style={{ maxWidth }}
      >
        <div className={hideHeading ? 'dialog-head visually-hidden' : 'dialog-head'}>
          <h2 id={headingId} className="dialog-title">
            {title}
          </h2>
          {!hideHeading && (
            <button type="button" className="dialog-close" aria-label="Kapat" title="Kapat" onClick={onClose}>
              <span aria-hidden="true">×</span>
            </button>
          )}
        </div>
        <div ref={contentRef} className="dialog-content">
          <div className="dialog-body">{children}</div>
          {footer !== undefined && <div className="dialog-foot">{footer}</div>}
        </div>
      </div>
    </div>
  );
}

