import type { AppStore } from '../../state/AppStore';
import type { PageRow } from '../../state/types';
import { command, divider, type MenuEntry } from '../menu/menuTypes';
import { displayTitle } from '../displayTitle';

/** The message of the confirmation before a page or topic is deleted. */
export function deletePageMessage(title: string, isChild: boolean, hasChildren: boolean): string {
  const tail = hasChildren ? (isChild ? ' ve altındaki sayfalar' : ' ve sayfaları') : '';
  return `"${title}"${tail} çöp kutusuna taşınır. Çöp kutusundan geri alabilirsin.`;
}

/** The menu of a page ("Sayfa" when it has a known parent) or a topic. */
export function pageMenu(store: AppStore, page: PageRow): MenuEntry[] {
  const s = store.getState();
  const isChild = page.parentId !== null && s.pages.some((p) => p.id === page.parentId);
  const siblings = s.pages
    .filter((p) => p.sectionId === page.sectionId && p.parentId === page.parentId)
    .sort((a, b) => a.position - b.position);
  const at = siblings.findIndex((p) => p.id === page.id);
  const title = displayTitle(page.title);
  const hasChildren = s.pages.some((p) => p.parentId === page.id);
  const deleteLabel = isChild ? 'Sayfayı sil' : 'Konuyu sil';
  return [
    isChild
      ? command('Ayrı konu yap', () => void store.placePage(page.id, { sectionId: page.sectionId, parentId: null }))
      : command('Sayfa ekle', () => void store.createPage(page.sectionId, page.id)),
    command('Başka bölüme taşı…', () => store.openDialog({ type: 'move', pageId: page.id })),
    command(isChild ? 'Sola al' : 'Yukarı al', () => void store.shiftPage(page.id, -1), { disabled: at <= 0 }),
    command(isChild ? 'Sağa al' : 'Aşağı al', () => void store.shiftPage(page.id, 1), { disabled: at === siblings.length - 1 }),
    command(isChild ? 'Sayfa geçmişi' : 'Konu geçmişi', () => store.openDialog({ type: 'history', pageId: page.id })),
    divider,
    command(
      deleteLabel,
      async () => {
        const sure = await store.confirmDialog({
          title: isChild ? 'Sayfa silinsin mi?' : 'Konu silinsin mi?',
          message: deletePageMessage(title, isChild, hasChildren),
          confirmText: deleteLabel,
          danger: true,
        });
        if (sure) await store.deletePage(page.id);
      },
      { danger: true },
    ),
  ];
}
