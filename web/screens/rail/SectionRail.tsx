import { useMemo } from 'react';
import type { AppStore } from '../../state/AppStore';
import { subSections, topSections } from '../../state/treeHelpers';
import { useAppSelector } from '../../state/useAppState';
import { Icon } from '../Icon';
import { askNewSection } from '../menus/sectionMenu';
import { PeekPanel } from './PeekPanel';
import { SectionTab } from './SectionTab';
import { usePeek } from './usePeek';
import './SectionRail.css';

/** The rail of section tabs of the current notebook, with "Yeni bölüm" and the peek panel. */
export function SectionRail({ store }: { store: AppStore }) {
  const sections = useAppSelector(store, (s) => s.sections);
  const notebookId = useAppSelector(store, (s) => s.notebookId);
  const currentId = useAppSelector(store, (s) => s.sectionId);
  const tops = useMemo(() => topSections(sections, notebookId), [sections, notebookId]);
  const tabIds = useMemo(() => tops.map((s) => s.id), [tops]);
  const { peek, overTab, leftTab, enterPanel, leavePanel, closeNow } = usePeek((id) => subSections(sections, id).length);
  const peekSection = peek ? tops.find((s) => s.id === peek.sectionId) : undefined;

  return (
    <nav className="section-rail" aria-label="Bölüm ayraçları">
      {tops.map((section) => (
        <SectionTab
          key={section.id}
          store={store}
          section={section}
          current={section.id === currentId}
          tabs={tabIds}
          onPageOver={(element) =>
            overTab(section.id, element, section.id !== currentId && subSections(sections, section.id).length > 0)
          }
          onPageLeave={() => leftTab(section.id)}
          onDropped={closeNow}
        />
      ))}
      <button
        type="button"
        className="icon-button rail-add"
        aria-label="Yeni bölüm"
        title="Yeni bölüm"
        onClick={() => void askNewSection(store)}
      >
        <Icon name="plus" />
      </button>
      {peek && peekSection && (
        <PeekPanel
          store={store}
          peek={peek}
          section={peekSection}
          subSections={subSections(sections, peekSection.id)}
          onEnter={enterPanel}
          onLeave={leavePanel}
          onDropped={closeNow}
        />
      )}
    </nav>
  );
}
