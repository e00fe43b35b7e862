import * as Y from 'yjs';
import type { FolderStorage } from '../FolderStorage';
import { Keyring } from '../Keyring';
import { LocalBackend, type LocalBackendOptions } from '../LocalBackend';
import type { LivePage } from '../LivePage';
import type { PageView } from '../TreeCore';

/** Few PBKDF2 iterations: tests set and open many locks. */
export const TEST_LOCK_ITERATIONS = 1000;

/** A started service with sealing on Web Crypto and without polling (tests poll by hand). */
export async function startBackend(storage: FolderStorage, options: LocalBackendOptions = {}): Promise<LocalBackend> {
  const backend = new LocalBackend(storage, { pollMs: 0, lockIterations: TEST_LOCK_ITERATIONS, ...options }, (records) => new Keyring(records));
  await backend.ready;
  return backend;
}

/** Appends a paragraph to an open page. */
export function typeParagraph(page: LivePage, text: string): void {
  const paragraph = new Y.XmlElement('paragraph');
  const content = page.doc.getXmlFragment('default');
  content.insert(content.length, [paragraph]);
  paragraph.insert(0, [new Y.XmlText(text)]);
}

/** Types a paragraph into the page and saves it. */
export async function writeParagraph(backend: LocalBackend, pageId: string, text: string): Promise<void> {
  await backend.withPage(pageId, async (page) => {
    typeParagraph(page, text);
    await page.flush();
  });
}

/** Adds a sticky note to the page and saves it. */
export async function addSticky(backend: LocalBackend, pageId: string, id: string, text: string, kind = 'note'): Promise<void> {
  await backend.withPage(pageId, async (page) => {
    page.doc.getMap('stickies').set(id, { kind, text, color: 'pink' });
    await page.flush();
  });
}

/** The page's plain text as the service summarises it. */
export async function textOf(backend: LocalBackend, pageId: string): Promise<string> {
  return (await backend.summaries([pageId])).get(pageId)?.text ?? '';
}

/** Creates a page through the router. */
export async function postPage(backend: LocalBackend, body: Record<string, unknown>): Promise<PageView> {
  return (await backend.handle('POST', '/api/pages', body)) as PageView;
}
