import { useMemo, useState } from 'react';
import type { AppStore } from '../../state/AppStore';
import { topicOf, topicsOf } from '../../state/treeHelpers';
import type { SectionRow } from '../../state/types';
import { useAppSelector } from '../../state/useAppState';
import { displayTitle } from '../displayTitle';
import { dropClass } from '../dnd/dropClass';
import { treeHeadDrop } from '../dnd/dropRules';
import { useDropTarget } from '../dnd/useDropTarget';
import { Icon } from '../Icon';
import { useOpenMenu } from '../menu/MenuHost';
import { askNewSection, sectionMenu } from '../menus/sectionMenu';
import { sectionColor } from '../sectionColors';
import { matchesFilter } from './topicFilter';
import { TopicRow } from './TopicRow';
import { useGrowingCount } from './useGrowingCount';
import './TreePanel.css';

/** The topics of the current section: head, filter, rows, empty states and foot. */
export function TreePanel({ store }: { store: AppStore }) {
  const section = useAppSelector(store, (s) => s.sections.find((x) => x.id === s.sectionId) ?? null);
  // The filter belongs to one section: another section starts unfiltered.
  return <TreePanelOf key={section?.id ?? ''} store={store} section={section} />;
}

function TreePanelOf({ store, section }: { store: AppStore; section: SectionRow | null }) {
  const pages = useAppSelector(store, (s) => s.pages);
  const sections = useAppSelector(store, (s) => s.sections);
  const activePageId = useAppSelector(store, (s) => s.activePageId);
  const [filter, setFilter] = useState('');
  const closed = section?.lock === 'closed';
  const topics = useMemo(() => (section ? topicsOf({ sections, pages }, section.id) : []), [sections, pages, section]);
  const childCounts = useMemo(() => {
    const counts = new Map<string, number>();
    for (const p of pages) if (p.parentId) counts.set(p.parentId, (counts.get(p.parentId) ?? 0) + 1);
    return counts;
  }, [pages]);
  const filtered = filter.trim() !== '';
  const shown = filtered ? topics.filter((p) => matchesFilter(displayTitle(p.title), filter)) : topics;
  const drawn = useGrowingCount(shown.length);
  const rowIds = useMemo(() => topics.map((p) => p.id), [topics]);
  const currentTopic = activePageId ? topicOf({ sections, pages }, activePageId) : null;

  return (
    <aside className="tree-panel" aria-label={section ? `${section.name} bölümünün konuları` : 'Konular'}>
      <TreeHead store={store} section={section} filtered={filtered} />
      {section && !closed && (
        <div className="tree-filter">
          <input
            className="field"
            type="search"
            aria-label="Bu bölümün konularında süz"
            placeholder="Bu bölümün konularında süz"
            value={filter}
            onChange={(event) => setFilter(event.currentTarget.value)}
          />
        </div>
      )}
      <div className="tree-body">
        {!section ? (
          <div className="tree-empty">
            <p>Bu defterde henüz bölüm yok.</p>
            <button type="button" className="btn" onClick={() => void askNewSection(store)}>
              Bölüm ekle
            </button>
          </div>
        ) : closed ? (
          <p className="tree-empty">Bu bölüm kilitli. Konuları, şifre girilince burada görünür.</p>
        ) : topics.length === 0 ? (
          <div className="tree-empty">
            <p>Bu bölümde henüz konu yok. Konular burada alt alta durur; her konunun sayfaları üstte sekme olarak açılır.</p>
            <button type="button" className="btn" onClick={() => void store.createPage(section.id)}>
              Konu ekle
            </button>
          </div>
        ) : shown.length === 0 ? (
          <p className="tree-empty">Bu bölümde eşleşen konu yok.</p>
        ) : (
          <ul className="topic-list">
            {shown.slice(0, drawn).map((page) => (
              <TopicRow
                key={page.id}
                store={store}
                page={page}
                childCount={childCounts.get(page.id) ?? 0}
                current={page.id === currentTopic}
                rows={rowIds}
                filtered={filtered}
              />
            ))}
          </ul>
        )}
      </div>
      <div className="tree-foot">
        <button type="button" className="icon-button" onClick={() => store.openDialog({ type: 'trash' })}>
          <Icon name="trash" size={15} />
          Çöp kutusu
        </button>
        {section && !closed && <span className="topic-count">{topics.length} konu</span>}
      </div>
    </aside>
  );
}

function TreeHead({ store, section, filtered }: { store: AppStore; section: SectionRow | null; filtered: boolean }) {
  const openMenu = useOpenMenu();
  const { mark, handlers } = useDropTarget(store, (item) => (section ? treeHeadDrop(item, section.id, filtered) : null));
  if (!section) {
    return (
      <div className="tree-head">
        <span className="tree-head-name">Bölüm yok</span>
      </div>
    );
  }
  const closed = section.lock === 'closed';
  return (
    <div className={'tree-head' + dropClass(mark)} {...handlers}>
      <span className="tree-head-chip" aria-hidden="true" style={{ background: sectionColor(section.color) }} />
      <span className="tree-head-name">{section.name}</span>
      {section.lock && (
        <span className="tree-head-lock" title={closed ? 'Kilitli' : 'Şifreli bölüm, kilidi açık'}>
          <Icon name={closed ? 'lock' : 'unlock'} size={14} />
        </span>
      )}
      <button
        type="button"
        className="icon-button"
        aria-label={`Bölüm seçenekleri: ${section.name}`}
        title="Bölüm seçenekleri"
        aria-haspopup="menu"
        onClick={(event) => openMenu({ entries: sectionMenu(store, section), anchor: { kind: 'button', element: event.currentTarget } })}
      >
        <Icon name="more" />
      </button>
      {!closed && (
        <button
          type="button"
          className="icon-button"
          aria-label="Bu bölüme yeni konu"
          title="Bu bölüme yeni konu"
          onClick={() => void store.createPage(section.id)}
        >
          <Icon name="plus" />
        </button>
      )}
    </div>
  );
}
