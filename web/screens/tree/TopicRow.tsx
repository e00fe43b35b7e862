import type { AppStore } from '../../state/AppStore';
import type { PageRow } from '../../state/types';
import { displayTitle } from '../displayTitle';
import { startDrag } from '../dnd/dragItem';
import { dropClass } from '../dnd/dropClass';
import { topicRowDrop } from '../dnd/dropRules';
import { useDropTarget } from '../dnd/useDropTarget';
import { verticalZone } from '../dnd/zones';
import { Icon } from '../Icon';
import { useContextMenu, useOpenMenu } from '../menu/MenuHost';
import { pageMenu } from '../menus/pageMenu';
import { buildEditorAhead } from '../page/editorAhead';

/** One topic of the tree panel: opens the topic, offers its actions and menu, drags and takes drops. */
export function TopicRow({
  store,
  page,
  childCount,
  current,
  rows,
  filtered,
}: {
  store: AppStore;
  page: PageRow;
  childCount: number;
  current: boolean;
  rows: readonly string[];
  filtered: boolean;
}) {
  const openMenu = useOpenMenu();
  const onContextMenu = useContextMenu(() => pageMenu(store, page));
  const title = displayTitle(page.title);
  const { mark, handlers } = useDropTarget(store, (item, event) => {
    const rect = event.currentTarget.getBoundingClientRect();
    return topicRowDrop(store.getState().pages, item, page, verticalZone(event.clientY, rect.top, rect.height), rows, filtered);
  });
  return (
    <li
      className={'topic-row' + (current ? ' current' : '') + dropClass(mark)}
      title={childCount > 0 ? `${title} (${childCount} sayfa)` : title}
      draggable={!filtered}
      onDragStart={(event) => startDrag(event, { kind: 'page', id: page.id })}
      onContextMenu={onContextMenu}
      {...handlers}
    >
      <button
        type="button"
        className="topic-open"
        aria-current={current ? 'page' : undefined}
        onClick={() => store.openTopic(page.id)}
        onPointerDown={(event) => event.button === 0 && buildEditorAhead(store, store.prepareTopic(page.id))}
      >
        <Icon name="page" size={15} />
        <span className={page.title.trim() === '' ? 'topic-title untitled' : 'topic-title'}>{title}</span>
        {page.stickyCount > 0 && (
          <span className="sticky-badge" title={`${page.stickyCount} post-it`}>
            {page.stickyCount}
          </span>
        )}
        {childCount > 0 && <span className="child-count">{childCount}</span>}
      </button>
      <span className="row-actions">
        <button
          type="button"
          className="row-action"
          aria-label={`Yeni sayfa: ${title}`}
          title="Bu konuya yeni sayfa"
          onClick={() => void store.createPage(page.sectionId, page.id)}
        >
          <Icon name="plus" size={14} />
        </button>
        <button
          type="button"
          className="row-action"
          aria-label={`Seçenekler: ${title}`}
          title={`Seçenekler: ${title}`}
          aria-haspopup="menu"
          onClick={(event) => openMenu({ entries: pageMenu(store, page), anchor: { kind: 'button', element: event.currentTarget } })}
        >
          <Icon name="more" size={14} />
        </button>
      </span>
    </li>
  );
}
