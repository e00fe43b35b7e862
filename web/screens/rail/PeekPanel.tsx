import type { AppStore } from '../../state/AppStore';
import type { SectionRow } from '../../state/types';
import { dropClass } from '../dnd/dropClass';
import { peekEntryDrop } from '../dnd/dropRules';
import { useDropTarget } from '../dnd/useDropTarget';
import { Icon } from '../Icon';
import { sectionColor } from '../sectionColors';
import type { Peek } from './usePeek';

/** The panel that offers a section and its sub-sections as drop targets for a dragged page. */
export function PeekPanel({
  store,
  peek,
  section,
  subSections,
  onEnter,
  onLeave,
  onDropped,
}: {
  store: AppStore;
  peek: Peek;
  section: SectionRow;
  subSections: SectionRow[];
  onEnter: () => void;
  onLeave: () => void;
  onDropped: () => void;
}) {
  return (
    <div
      className="peek-panel"
      style={{ left: peek.left, top: peek.top }}
      onDragEnter={onEnter}
      onDragLeave={(event) => {
        const to = event.relatedTarget as Node | null;
        if (!to || !event.currentTarget.contains(to)) onLeave();
      }}
    >
      <PeekEntry store={store} sectionId={section.id} onDropped={onDropped}>
        <Icon name="page" />
        Bölümün kendisi
      </PeekEntry>
      {subSections.map((sub) => (
        <PeekEntry key={sub.id} store={store} sectionId={sub.id} onDropped={onDropped}>
          <Icon name="folder" color={sectionColor(section.color)} />
          {sub.name}
        </PeekEntry>
      ))}
    </div>
  );
}

function PeekEntry({
  store,
  sectionId,
  onDropped,
  children,
}: {
  store: AppStore;
  sectionId: string;
  onDropped: () => void;
  children: React.ReactNode;
}) {
  const { mark, handlers } = useDropTarget(store, (item) => peekEntryDrop(item, sectionId), onDropped);
  return (
    <div className={'peek-entry' + dropClass(mark)} {...handlers}>
      {children}
    </div>
  );
}
