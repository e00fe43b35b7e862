import { api } from '../../storage/ApiClient';
import { sectionLabel } from '../../state/treeHelpers';
import { stickyColor } from '../../sticky/stickyLook';
import { DialogFrame } from '../dialog/DialogFrame';
import { displayTitle } from '../displayTitle';
import type { FeatureDialogProps } from './registry';
import { SectionDot } from './SectionDot';
import { useLoaded } from './useLoaded';
import './BoardDialog.css';

/** A page with sticky notes, as the board request answers it. */
interface BoardPage {
  id: string;
  title: string;
  sectionId: string;
  stickies: { id: string; kind: string; color: string; text: string; pinned: boolean }[];
}

/** A page's notes for the board: Post-its only (never text boxes), pinned ones first. */
export function boardNotes(page: BoardPage): BoardPage['stickies'] {
  const notes = page.stickies.filter((s) => s.kind === 'note');
  return [...notes.filter((s) => s.pinned), ...notes.filter((s) => !s.pinned)];
}

/** Every Post-it of every page, grouped by page; choosing one opens its page. */
export function BoardDialog({ store }: FeatureDialogProps) {
  const [loaded] = useLoaded(() => api.get('/api/board'));
  const close = () => store.closeDialog();
  const sections = store.getState().sections;

  let body;
  if (loaded.state === 'loading') {
    body = <p className="board__message">Yükleniyor…</p>;
  } else if (loaded.state === 'failed') {
    body = <p className="board__message" role="alert">{loaded.text}</p>;
  } else {
    const groups = loaded.value.pages.map((page) => ({ page, notes: boardNotes(page) })).filter((g) => g.notes.length > 0);
    body =
      groups.length === 0 ? (
        <p className="board__message">Henüz post-it yok. Bir sayfada araç çubuğundaki "Post-it" düğmesine bas.</p>
      ) : (
        groups.map(({ page, notes }) => {
          const label = sectionLabel(sections, page.sectionId);
          return (
            <section key={page.id} className="board__group">
              <h3 className="board__head">
                <SectionDot color={label.color} />
                {displayTitle(page.title)}
                <span className="board__section">{label.label}</span>
              </h3>
              <div className="board__grid">
                {notes.map((note) => {
                  const color = stickyColor(note.color);
                  return (
                    <button
                      key={note.id}
                      type="button"
                      title="Sayfayı aç"
                      className={`board__note${note.text.trim() ? '' : ' board__note--empty'}`}
                      style={{ ['--sticky-background' as string]: color.background, ['--sticky-border' as string]: color.border }}
                      onClick={() => {
                        close();
                        store.openPage(page.id);
                      }}
                    >
                      {note.text.trim() ? note.text : 'Boş post-it'}
                    </button>
                  );
                })}
              </div>
            </section>
          );
        })
      );
  }
  return (
    <DialogFrame title="Pano: bütün post-it'ler" onClose={close} maxWidth={860}>
      {body}
    </DialogFrame>
  );
}
