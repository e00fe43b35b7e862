import { subSections, topSections } from '../../state/treeHelpers';
import type { PageRow, SectionRow } from '../../state/types';
import { useAppState } from '../../state/useAppState';
import { DialogFrame } from '../dialog/DialogFrame';
import { Icon } from '../Icon';
import { sectionColor } from '../sectionColors';
import { displayTitle } from '../displayTitle';
import type { FeatureDialogProps } from './registry';
import { SectionDot } from './SectionDot';
import './dialogs.css';

/** One place a page can be moved to. */
export interface MoveTarget {
  section: SectionRow;
  /** A sub-section, listed under its top-level section. */
  sub: boolean;
  note: string | null;
  disabled: boolean;
}

/**
 * Where a page can go: every top-level section of the notebook, each followed by its sub-sections.
 * The sections the page already is a topic of, and closed sections with their sub-sections, cannot
 * be chosen.
 */
export function moveTargets(sections: SectionRow[], pages: PageRow[], notebookId: string | null, pageId: string): MoveTarget[] {
  const page = pages.find((p) => p.id === pageId);
  const isTopic = page !== undefined && !(page.parentId && pages.some((p) => p.id === page.parentId));
  const topicOf = (section: SectionRow) => isTopic && page!.sectionId === section.id;
  return topSections(sections, notebookId).flatMap((top) => {
    const closed = top.lock === 'closed';
    const here = topicOf(top);
    const own: MoveTarget = {
      section: top,
      sub: false,
      note: closed ? 'kilitli' : here ? 'şu an burada' : 'bölümün kendisi',
      disabled: closed || here,
    };
    const subs = subSections(sections, top.id).map((sub): MoveTarget => {
      const subHere = topicOf(sub);
      return { section: sub, sub: true, note: subHere ? 'şu an burada' : null, disabled: closed || subHere };
    });
    return [own, ...subs];
  });
}

/** Moves a page (dialog value `{type: "move", pageId}`) to another section as a topic there. */
export function MoveDialog({ store, dialog }: FeatureDialogProps) {
  const state = useAppState(store);
  const pageId = String(dialog.pageId ?? '');
  const page = state.pages.find((p) => p.id === pageId);
  const targets = moveTargets(state.sections, state.pages, state.notebookId, pageId);

  const choose = (sectionId: string) => {
    store.closeDialog();
    void store.movePage(pageId, sectionId);
  };

  return (
    <DialogFrame title={`"${displayTitle(page?.title ?? '')}" nereye taşınsın?`} maxWidth={440} onClose={() => store.closeDialog()}>
      <ul className="choice-list">
        {targets.map((target) => (
          <li key={target.section.id}>
            <button
              type="button"
              className={target.sub ? 'choice choice-sub' : 'choice'}
              disabled={target.disabled}
              onClick={() => choose(target.section.id)}
            >
              {target.sub ? <Icon name="folder" color={sectionColor(parentColor(state.sections, target.section))} /> : <SectionDot color={target.section.color} />}
              <span className="choice-name">{target.section.name}</span>
              {target.note && <span className="choice-note">{target.note}</span>}
            </button>
          </li>
        ))}
      </ul>
    </DialogFrame>
  );
}

// A sub-section wears its top-level section's colour.
function parentColor(sections: SectionRow[], sub: SectionRow): string | undefined {
  return sections.find((s) => s.id === sub.parentId)?.color;
}
