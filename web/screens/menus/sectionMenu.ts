import type { AppStore } from '../../state/AppStore';
import type { SectionRow } from '../../state/types';
import { command, divider, heading, type MenuEntry } from '../menu/menuTypes';
import { SECTION_COLORS } from '../sectionColors';

/** Asks for a name and creates a top-level section in the current notebook. */
export async function askNewSection(store: AppStore): Promise<void> {
  const name = await store.promptDialog({ title: 'Yeni bölüm', label: 'Bölümün adı', confirmText: 'Oluştur' });
  if (name) await store.createSection(name);
}

/** Asks for a name and creates a sub-section of the top-level section `parent`. */
export async function askNewSubSection(store: AppStore, parent: SectionRow): Promise<void> {
  const name = await store.promptDialog({ title: 'Yeni bölüm', label: 'Bölümün adı', confirmText: 'Oluştur' });
  if (name) await store.createSection(name, parent.id);
}

/** The message of the confirmation before a section is deleted. */
export function deleteSectionMessage(name: string, pageCount: number): string {
  return pageCount === 0
    ? `"${name}" bölümü silinecek.`
    : `"${name}" bölümü ve içindeki ${pageCount} sayfa ve konu silinir. Sayfaları çöp kutusundan geri alabilirsin.`;
}

async function deleteSection(store: AppStore, section: SectionRow): Promise<void> {
  if (section.lock) {
    store.toast('Şifreli bölüm silinemez; önce bölüm menüsünden şifresini kaldır.', 'error');
    return;
  }
  const s = store.getState();
  const family = new Set(s.sections.filter((x) => x.id === section.id || x.parentId === section.id).map((x) => x.id));
  const count = s.pages.filter((p) => family.has(p.sectionId)).length;
  const sure = await store.confirmDialog({
    title: 'Bölüm silinsin mi?',
    message: deleteSectionMessage(section.name, count),
    confirmText: 'Bölümü sil',
    danger: true,
  });
  if (sure) await store.deleteSection(section.id);
}

function lockEntries(store: AppStore, section: SectionRow): MenuEntry[] {
  const dialog = (type: string) => () => store.openDialog({ type, sectionId: section.id });
  if (!section.lock) return [command('Şifre koy…', dialog('lockSet'))];
  if (section.lock === 'closed') {
    return [
      command('Kilidi aç', () => store.selectSection(section.id)),
      command('Şifremi unuttum…', dialog('lockRecover')),
      command('Şifreyi kaldır…', dialog('lockRemove')),
    ];
  }
  return [
    command('Şimdi kilitle', () => void store.closeSection(section.id)),
    command('Şifreyi değiştir…', dialog('lockChange')),
    command('Şifreyi kaldır…', dialog('lockRemove')),
  ];
}

/** The menu of a section: new topic, new sub-section (top-level sections), rename, order, colour, lock entries (when offered), delete. */
export function sectionMenu(store: AppStore, section: SectionRow): MenuEntry[] {
  const s = store.getState();
  const siblings = s.sections
    .filter((x) => x.notebookId === section.notebookId && x.parentId === section.parentId)
    .sort((a, b) => a.position - b.position);
  const at = siblings.findIndex((x) => x.id === section.id);
  const entries: MenuEntry[] = [
    command('Yeni konu', () => void store.createPage(section.id), { disabled: section.lock === 'closed' }),
    // Sub-sections go one level deep only.
    ...(section.parentId === null
      ? [command('Alt bölüm ekle…', () => void askNewSubSection(store, section), { disabled: section.lock === 'closed' })]
      : []),
    command('Adını değiştir', async () => {
      const name = await store.promptDialog({
        title: 'Bölümün adını değiştir',
        label: 'Yeni ad',
        initial: section.name,
        confirmText: 'Kaydet',
      });
      if (name && name !== section.name) await store.updateSection(section.id, { name });
    }),
    command('Yukarı al', () => void store.shiftSection(section.id, -1), { disabled: at <= 0 }),
    command('Aşağı al', () => void store.shiftSection(section.id, 1), { disabled: at === siblings.length - 1 }),
    heading('Renk'),
    {
      kind: 'colors',
      colors: SECTION_COLORS,
      current: section.color,
      onPick: (color) => void store.updateSection(section.id, { color }),
    },
  ];
  if (s.features.locks) entries.push(divider, ...lockEntries(store, section));
  entries.push(divider, command('Bölümü sil', () => void deleteSection(store, section), { danger: true }));
  return entries;
}
