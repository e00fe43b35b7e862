import { useMemo } from 'react';
import type { AppStore } from '../../state/AppStore';
import { pageDescendants, topicOf } from '../../state/treeHelpers';
import type { PageRow } from '../../state/types';
import { useAppSelector } from '../../state/useAppState';
import { displayTitle } from '../displayTitle';
import { startDrag } from '../dnd/dragItem';
import { dropClass } from '../dnd/dropClass';
import { mainTabDrop, pageTabDrop } from '../dnd/dropRules';
import { useDropTarget } from '../dnd/useDropTarget';
import { horizontalZone } from '../dnd/zones';
import { Icon } from '../Icon';
import { useContextMenu, useOpenMenu } from '../menu/MenuHost';
import { pageMenu } from '../menus/pageMenu';
import { buildEditorAhead } from '../page/editorAhead';
import { sectionColor } from '../sectionColors';
import './PageTabs.css';

/** The tabs of the open page's topic: "Ana sayfa", the topic's pages depth first, and "+". */
export function PageTabs({ store }: { store: AppStore }) {
  const pages = useAppSelector(store, (s) => s.pages);
  const sections = useAppSelector(store, (s) => s.sections);
  const activePageId = useAppSelector(store, (s) => s.activePageId);
  const topicId = activePageId ? topicOf({ sections, pages }, activePageId) : null;
  const topic = topicId ? pages.find((p) => p.id === topicId) : undefined;
  const tabs = useMemo(() => (topicId ? pageDescendants({ sections, pages }, topicId) : []), [sections, pages, topicId]);
  const tabIds = useMemo(() => tabs.map((p) => p.id), [tabs]);

  if (!topic) return <div className="page-tabs" role="tablist" />;
  const topicTitle = displayTitle(topic.title);
  const section = sections.find((s) => s.id === topic.sectionId);
  const color = sectionColor(section?.parentId ? sections.find((s) => s.id === section.parentId)?.color : section?.color);
  return (
    <div className="page-tabs" role="tablist" aria-label={`${topicTitle} konusunun sayfaları`}>
      <MainTab store={store} topic={topic} color={color} selected={activePageId === topic.id} tabIds={tabIds} />
      {tabs.map((page) => (
        <PageTab
          key={page.id}
          store={store}
          page={page}
          topicId={topic.id}
          selected={page.id === activePageId}
          tabIds={tabIds}
        />
      ))}
      <button
        type="button"
        className="icon-button page-tab-add"
        aria-label="Yeni sayfa"
        title="Bu konuya yeni sayfa"
        onClick={() => void store.createPage(topic.sectionId, topic.id)}
      >
        <Icon name="plus" />
      </button>
    </div>
  );
}

function MainTab({
  store,
  topic,
  color,
  selected,
  tabIds,
}: {
  store: AppStore;
  topic: PageRow;
  color: string;
  selected: boolean;
  tabIds: readonly string[];
}) {
  const { mark, handlers } = useDropTarget(store, (item) => mainTabDrop(item, topic.id, tabIds));
  return (
    <button
      type="button"
      role="tab"
      aria-selected={selected}
      className={'page-tab main-tab' + dropClass(mark, true)}
      title={`${displayTitle(topic.title)} konusunun kendi yazısı`}
      onClick={() => store.openPage(topic.id)}
      onPointerDown={(event) => event.button === 0 && buildEditorAhead(store, store.preparePage(topic.id))}
      {...handlers}
    >
      <span className="tab-dot" aria-hidden="true" style={{ background: color }} />
      Ana sayfa
    </button>
  );
}

function PageTab({
  store,
  page,
  topicId,
  selected,
  tabIds,
}: {
  store: AppStore;
  page: PageRow;
  topicId: string;
  selected: boolean;
  tabIds: readonly string[];
}) {
  const openMenu = useOpenMenu();
  const onContextMenu = useContextMenu(() => pageMenu(store, page));
  const title = displayTitle(page.title);
  const { mark, handlers } = useDropTarget(store, (item, event) => {
    const rect = event.currentTarget.getBoundingClientRect();
    return pageTabDrop(item, page, topicId, horizontalZone(event.clientX, rect.left, rect.width), tabIds);
  });
  return (
    <div
      className={'page-tab-wrap' + (selected ? ' selected' : '') + dropClass(mark, true)}
      draggable
      onDragStart={(event) => startDrag(event, { kind: 'page', id: page.id })}
      onContextMenu={onContextMenu}
      {...handlers}
    >
      <button
        type="button"
        role="tab"
        aria-selected={selected}
        className={page.title.trim() === '' ? 'page-tab untitled' : 'page-tab'}
        title={title}
        onClick={() => store.openPage(page.id)}
        onPointerDown={(event) => event.button === 0 && buildEditorAhead(store, store.preparePage(page.id))}
      >
        {title}
      </button>
      <button
        type="button"
        className="page-tab-menu"
        aria-label={`Sayfa seçenekleri: ${title}`}
        title="Sayfa seçenekleri"
        aria-haspopup="menu"
        onClick={(event) => openMenu({ entries: pageMenu(store, page), anchor: { kind: 'button', element: event.currentTarget } })}
      >
        <Icon name="chevron" size={13} />
      </button>
    </div>
  );
}
