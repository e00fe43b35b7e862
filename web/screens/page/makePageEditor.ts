import { Editor } from '@tiptap/core';
import { pageEditorOptions } from '../../editor';
import type { AppStore } from '../../state/AppStore';
import type { PageSource } from '../../state/PageSource';
import { api } from '../../storage/ApiClient';
import { errorText } from '../../storage/errorText';

/** A page view's editor over the loaded `source`, with drawings and image uploads going through `store`. */
export function makePageEditor(store: AppStore, source: PageSource): Editor {
  const pageId = source.pageId;
  return new Editor({
    // Built away from the document, then put in: the view renders the whole page while nothing
    // in it can ask the document for style or layout.
    element: document.createElement('div'),
    ...pageEditorOptions(source.doc, {
      onEditDrawing: (src) => store.openDialog({ type: 'drawing', pageId, src }),
      uploads: {
        upload: (file) => api.uploadImage(file, pageId),
        onError: (error) => store.toast(errorText(error), 'error'),
      },
    }),
  });
}
