import type { DragEvent } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { SectionRow } from '../../state/types';
import { draggedItem, startDrag } from '../dnd/dragItem';
import { dropClass } from '../dnd/dropClass';
import { canNestSection, sectionTabDrop } from '../dnd/dropRules';
import { useDropTarget } from '../dnd/useDropTarget';
import { ROW_THRESHOLD, verticalZone } from '../dnd/zones';
import { Icon } from '../Icon';
import { useContextMenu } from '../menu/MenuHost';
import { sectionMenu } from '../menus/sectionMenu';
import { sectionColor } from '../sectionColors';

/** The tooltip of a section tab. */
export function sectionTabTooltip(section: Pick<SectionRow, 'name' | 'lock'>): string {
  const lock = section.lock === 'closed' ? ' · kilitli' : section.lock === 'open' ? ' · şifreli, kilidi açık' : '';
  return `${section.name}${lock} (sağ tık: seçenekler, sürükle: sırala)`;
}

/** One tab of the rail: selects its section, opens its menu, drags and takes drops. */
export function SectionTab({
  store,
  section,
  current,
  tabs,
  onPageOver,
  onPageLeave,
  onDropped,
}: {
  store: AppStore;
  section: SectionRow;
  current: boolean;
  tabs: readonly string[];
  onPageOver: (element: HTMLElement) => void;
  onPageLeave: () => void;
  onDropped: () => void;
}) {
  const onContextMenu = useContextMenu(() => sectionMenu(store, section));
  const { mark, handlers } = useDropTarget(
    store,
    (item, event) => {
      const rect = event.currentTarget.getBoundingClientRect();
      const nestable = item.kind === 'section' && canNestSection(store.getState().sections, item.id, section.id);
      const zone = verticalZone(event.clientY, rect.top, rect.height, nestable ? ROW_THRESHOLD : 0.5);
      return sectionTabDrop(item, section.id, zone, tabs);
    },
    onDropped,
  );
  const color = sectionColor(section.color);
  return (
    <button
      type="button"
      className={'section-tab' + (current ? ' current' : '') + dropClass(mark)}
      aria-current={current ? 'true' : undefined}
      title={sectionTabTooltip(section)}
      style={{ ['--tab-color' as string]: color }}
      draggable
      onDragStart={(event) => startDrag(event, { kind: 'section', id: section.id })}
      onClick={() => store.selectSection(section.id)}
      onContextMenu={onContextMenu}
      onDragOver={(event: DragEvent<HTMLButtonElement>) => {
        handlers.onDragOver(event);
        if (draggedItem(event)?.kind === 'page') onPageOver(event.currentTarget);
      }}
      onDragLeave={(event) => {
        handlers.onDragLeave(event);
        const to = event.relatedTarget as Node | null;
        if (!to || !event.currentTarget.contains(to)) onPageLeave();
      }}
      onDrop={handlers.onDrop}
    >
      <span className="section-tab-color" aria-hidden="true" />
      {section.lock && <Icon name={section.lock === 'closed' ? 'lock' : 'unlock'} size={13} />}
      <span className="section-tab-name">{section.name}</span>
    </button>
  );
}
