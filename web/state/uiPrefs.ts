import { defaultUiPrefs, UI_PREF_KEYS, type UiPrefs } from './types';

function key(userId: string): string {
  return `kv.ui.${userId}`;
}

/** The user's interface preferences laid over the defaults; anything unreadable gives the defaults. */
export function readUiPrefs(storage: Storage | undefined, userId: string): UiPrefs {
  const prefs = defaultUiPrefs();
  try {
    const stored = JSON.parse(storage?.getItem(key(userId)) ?? 'null') as unknown;
    if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return prefs;
    const record = stored as Record<string, unknown>;
    const text = (v: unknown) => (typeof v === 'string' ? v : null);
    const flags = (v: unknown) =>
      v && typeof v === 'object' && !Array.isArray(v)
        ? Object.fromEntries(Object.entries(v).filter(([, b]) => typeof b === 'boolean'))
        : {};
    const texts = (v: unknown) =>
      v && typeof v === 'object' && !Array.isArray(v)
        ? Object.fromEntries(Object.entries(v).filter(([, b]) => typeof b === 'string'))
        : {};
    return {
      notebookId: text(record.notebookId),
      sectionId: text(record.sectionId),
      recent: Array.isArray(record.recent) ? record.recent.filter((v): v is string => typeof v === 'string') : [],
      activePageId: text(record.activePageId),
      lastPage: texts(record.lastPage) as Record<string, string>,
      sidebarOpen: typeof record.sidebarOpen === 'boolean' ? record.sidebarOpen : prefs.sidebarOpen,
      collapsed: flags(record.collapsed) as Record<string, boolean>,
      lineNumbers: typeof record.lineNumbers === 'boolean' ? record.lineNumbers : prefs.lineNumbers,
    };
  } catch {
    return prefs;
  }
}

/** Writes the preferences; failures (storage full or denied) are ignored. */
export function writeUiPrefs(storage: Storage | undefined, userId: string, prefs: UiPrefs): void {
  try {
    const picked = Object.fromEntries(UI_PREF_KEYS.map((k) => [k, prefs[k]]));
    storage?.setItem(key(userId), JSON.stringify(picked));
  } catch {
    // Preferences are a convenience; the notes are not affected.
  }
}

/** Whether any preference differs between two records. */
export function uiPrefsChanged(a: UiPrefs, b: UiPrefs): boolean {
  return UI_PREF_KEYS.some((k) => a[k] !== b[k]);
}
