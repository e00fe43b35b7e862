// Notes folders for end-to-end tests, written by the storage core itself (over Node's file
// system) so that their files are exactly what the program reads and writes.
import * as Y from 'yjs';
import { NodeFolderStorage } from '../../web/storage/bench/NodeFolderStorage';
import { LocalBackend } from '../../web/storage/LocalBackend';
import type { PageView } from '../../web/storage/TreeCore';
import type { TreeView } from '../../web/storage/treeView';

/** The device that wrote the fixture's files. */
export const FIXTURE_DEVICE = 'hazirlik';

/**
 * Writes a notes folder at `root` holding the welcome notebook plus one topic per entry of
 * `pages` (title → one paragraph of text) in its first section; answers the page ids by title.
 */
export async function writeNotesFolder(root: string, pages: Record<string, string>): Promise<Record<string, string>> {
  const backend = new LocalBackend(new NodeFolderStorage(root, FIXTURE_DEVICE), { pollMs: 0 });
  await backend.ready;
  const tree = (await backend.handle('GET', '/api/tree')) as TreeView;
  const section = tree.sections.find((s) => s.parentId === null)!;
  const ids: Record<string, string> = {};
  for (const [title, text] of Object.entries(pages)) {
    const page = (await backend.handle('POST', '/api/pages', { sectionId: section.id, title })) as PageView;
    ids[title] = page.id;
    await backend.withPage(page.id, async (live) => {
      const paragraph = new Y.XmlElement('paragraph');
      paragraph.insert(0, [new Y.XmlText(text)]);
      live.doc.getXmlFragment('default').insert(0, [paragraph]);
      await live.flush();
    });
  }
  await backend.flushAll();
  backend.stop();
  return ids;
}

/** A page document holding one paragraph of `text`, as one update. */
export function pageUpdate(text: string): Uint8Array {
  const doc = new Y.Doc();
  const paragraph = new Y.XmlElement('paragraph');
  paragraph.insert(0, [new Y.XmlText(text)]);
  // An empty paragraph inserted and deleted again gives the update a delete set after its content.
  doc.getXmlFragment('default').insert(0, [new Y.XmlElement('paragraph'), paragraph]);
  doc.getXmlFragment('default').delete(0, 1);
  return Y.encodeStateAsUpdate(doc);
}
