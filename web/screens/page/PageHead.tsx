import type { Editor } from '@tiptap/core';
import { forwardRef } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { PageRow } from '../../state/types';
import { pageDate, pageDateSource } from './pageDate';

/** The longest title the field takes. */
export const TITLE_MAX = 300;

/** The page's title field and date. Enter or Down moves to the start of the body. */
export const PageHead = forwardRef<HTMLInputElement, { store: AppStore; page: PageRow; editor: Editor | null; localEdit: number | null }>(
  function PageHead({ store, page, editor, localEdit }, ref) {
    return (
      <div className="page-head">
        <input
          ref={ref}
          className="page-title"
          type="text"
          aria-label="Sayfa başlığı"
          placeholder="Adsız sayfa"
          maxLength={TITLE_MAX}
          spellCheck={false}
          autoComplete="off"
          value={page.title}
          onChange={(event) => store.renamePage(page.id, event.currentTarget.value)}
          onKeyDown={(event) => {
            if ((event.key === 'Enter' || event.key === 'ArrowDown') && editor) {
              event.preventDefault();
              editor.commands.focus('start');
            }
          }}
        />
        <div className="page-date">{pageDate(pageDateSource(localEdit, page.contentUpdatedAt, page.updatedAt))}</div>
      </div>
    );
  },
);
