import type { AppStore } from './AppStore';
import { createPage } from './treeActions';
import { topSections } from './treeHelpers';

/** "13 Ara 14:05": day, short month and two-digit time in the Turkish locale. */
export function quickNoteLabel(now: Date): string {
  const date = new Intl.DateTimeFormat('tr-TR', { day: 'numeric', month: 'short' }).format(now);
  const time = new Intl.DateTimeFormat('tr-TR', { hour: '2-digit', minute: '2-digit' }).format(now);
  return `${date} ${time}`;
}

/**
 * Creates a root page "Hızlı not · <date and time>" in the current section, or in the first
 * section of the notebook that is not locked shut when the current one is.
 */
export async function quickNote(store: AppStore, now = new Date()): Promise<string | null> {
  const s = store.getState();
  const current = s.sections.find((x) => x.id === s.sectionId);
  let target = current;
  if (current?.lock === 'closed') {
    target = topSections(s.sections, s.notebookId).find((x) => x.lock !== 'closed');
    if (!target) {
      store.toast('Bu defterin bütün bölümleri kilitli; hızlı not için birinin kilidini aç.', 'error');
      return null;
    }
  }
  // Without a current section, page creation itself asks the user to open one.
  const id = await createPage(store, target?.id, null, `Hızlı not · ${quickNoteLabel(now)}`);
  if (id && target && target !== current) {
    store.toast(`Bakılan bölüm kilitli olduğu için hızlı not "${target.name}" bölümüne açıldı.`);
  }
  return id;
}
