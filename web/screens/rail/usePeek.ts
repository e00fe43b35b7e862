import { useCallback, useEffect, useRef, useState } from 'react';

/** How long a page must hover over a section tab before its sub-sections are offered. */
export const PEEK_OPEN_MS = 380;
/** How long the panel stays after the pointer left the tab or the panel. */
export const PEEK_CLOSE_MS = 220;

/** Where the peek panel of a tab goes: right of the tab, its top kept inside the window for `rows` rows. */
export function peekPosition(tab: { top: number; right: number }, subSectionCount: number, windowHeight: number) {
  const lowest = windowHeight - 48 - 32 * (subSectionCount + 1);
  return { left: tab.right + 8, top: Math.max(8, Math.min(tab.top, lowest)) };
}

export interface Peek {
  sectionId: string;
  left: number;
  top: number;
}

/**
 * The peek panel's timing while a page is dragged over the rail: hovering a tab for 380 ms opens
 * its panel; leaving the tab or the panel closes it 220 ms later unless the panel is re-entered;
 * another tab restarts the wait; a drop or drag end anywhere closes it at once.
 */
export function usePeek(subSectionCount: (sectionId: string) => number) {
  const [peek, setPeek] = useState<Peek | null>(null);
  const openTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const waitingFor = useRef<string | null>(null);

  const cancelClose = () => clearTimeout(closeTimer.current);
  const closeNow = useCallback(() => {
    clearTimeout(openTimer.current);
    clearTimeout(closeTimer.current);
    waitingFor.current = null;
    setPeek(null);
  }, []);
  const closeSoon = () => {
    clearTimeout(closeTimer.current);
    closeTimer.current = setTimeout(() => setPeek(null), PEEK_CLOSE_MS);
  };

  useEffect(() => {
    window.addEventListener('drop', closeNow);
    window.addEventListener('dragend', closeNow);
    return () => {
      window.removeEventListener('drop', closeNow);
      window.removeEventListener('dragend', closeNow);
      clearTimeout(openTimer.current);
      clearTimeout(closeTimer.current);
    };
  }, [closeNow]);

  /** A page is over tab `sectionId` (drawn by `element`); `eligible` when that tab can peek. */
  const overTab = (sectionId: string, element: HTMLElement, eligible: boolean) => {
    if (!eligible) return;
    if (peek?.sectionId === sectionId) cancelClose();
    if (waitingFor.current === sectionId || peek?.sectionId === sectionId) return;
    clearTimeout(openTimer.current);
    waitingFor.current = sectionId;
    openTimer.current = setTimeout(() => {
      waitingFor.current = null;
      cancelClose();
      setPeek({ sectionId, ...peekPosition(element.getBoundingClientRect(), subSectionCount(sectionId), window.innerHeight) });
    }, PEEK_OPEN_MS);
  };

  /** The pointer left tab `sectionId`. */
  const leftTab = (sectionId: string) => {
    if (waitingFor.current === sectionId) {
      clearTimeout(openTimer.current);
      waitingFor.current = null;
    }
    if (peek) closeSoon();
  };

  return { peek, overTab, leftTab, enterPanel: cancelClose, leavePanel: closeSoon, closeNow };
}
