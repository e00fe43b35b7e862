import { topSections } from '../../state/treeHelpers';
import type { SectionRow } from '../../state/types';
import { useAppSelector } from '../../state/useAppState';
import { DialogFrame } from '../dialog/DialogFrame';
import type { FeatureDialogProps } from './registry';
import { SectionDot } from './SectionDot';
import './dialogs.css';

/** The top-level sections a section can become a topic of: the others of its notebook. */
export function sectionParents(sections: SectionRow[], sectionId: string): SectionRow[] {
  const section = sections.find((s) => s.id === sectionId);
  if (!section) return [];
  return topSections(sections, section.notebookId).filter((s) => s.id !== sectionId);
}

/** Makes a section (dialog value `{type: "moveSection", sectionId}`) a topic of another top-level section. */
export function MoveSectionDialog({ store, dialog }: FeatureDialogProps) {
  const sections = useAppSelector(store, (s) => s.sections);
  const sectionId = String(dialog.sectionId ?? '');
  const section = sections.find((s) => s.id === sectionId);
  const parents = sectionParents(sections, sectionId);

  const choose = (parentId: string) => {
    store.closeDialog();
    void store.placeSection(sectionId, { parentId });
  };

  return (
    <DialogFrame title={`"${section?.name ?? ''}" hangi bölümün konusu olsun?`} maxWidth={420} onClose={() => store.closeDialog()}>
      <ul className="choice-list">
        {parents.map((parent) => {
          const here = section?.parentId === parent.id;
          return (
            <li key={parent.id}>
              <button type="button" className="choice" disabled={here} onClick={() => choose(parent.id)}>
                <SectionDot color={parent.color} />
                <span className="choice-name">{parent.name}</span>
                {here && <span className="choice-note">şu an burada</span>}
              </button>
            </li>
          );
        })}
      </ul>
    </DialogFrame>
  );
}
