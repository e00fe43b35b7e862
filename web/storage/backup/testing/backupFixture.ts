import * as Y from 'yjs';
import { bytesToBase64 } from '../../base64';
import type { BackupDocument } from '../../backupExport';
import type { LocalBackend } from '../../LocalBackend';
import { addSticky, startBackend, writeParagraph } from '../../testing/backendHelpers';
import { LOCK } from '../../testing/ids';
import { MemoryFolderStorage } from '../../testing/MemoryFolderStorage';
import type { BuildBackupOptions } from '../buildBackup';
import type { RestoreBackupOptions } from '../restoreBackup';

/** A page's content holding one paragraph of `text`, as a backup document carries it (base64). */
export function paragraphContent(text: string): string {
  const doc = new Y.Doc();
  const paragraph = new Y.XmlElement('paragraph');
  doc.getXmlFragment('default').push([paragraph]);
  paragraph.insert(0, [new Y.XmlText(text)]);
  return bytesToBase64(Y.encodeStateAsUpdate(doc));
}

export const PNG = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 1, 2, 3);

/**
 * The notes of the backup tests, on a fresh service: the welcome notebook ("Defterim" with
 * "Genel", "İşler", "Fikirler"), a sub-section "Toplantı" of "Genel" holding "Plan" and "plan",
 * a page "a/b:c" in "İşler" with an image, two sticky notes and a sub-page "Alt", and a page
 * "Gizli" in "Fikirler", whose lock is closed.
 */
export async function backupFixture() {
  const backend = await startBackend(new MemoryFolderStorage('d1'), { appName: 'Velinto' });
  const [genel, isler, fikirler] = backend.tree.tree().sections;
  const meeting = await backend.tree.createSection({ parentId: genel.id, name: 'Toplantı' });
  const plan = await backend.tree.createPage({ sectionId: meeting.id, title: 'Plan' });
  await writeParagraph(backend, plan.id, 'büyük plan');
  await backend.tree.createPage({ sectionId: meeting.id, title: 'plan' });
  const slashed = await backend.tree.createPage({ sectionId: isler.id, title: 'a/b:c' });
  await backend.tree.createPage({ sectionId: isler.id, parentId: slashed.id, title: 'Alt' });
  const form = new FormData();
  form.append('file', new Blob([PNG]));
  const image = await backend.upload(form, slashed.id);
  await backend.withPage(slashed.id, async (page) => {
    const element = new Y.XmlElement('image');
    element.setAttribute('src', image.url);
    page.doc.getXmlFragment('default').push([element]);
    await page.flush();
  });
  await addSticky(backend, slashed.id, 'n2', 'alttaki');
  await addSticky(backend, slashed.id, 'n1', 'üstteki');
  await backend.withPage(slashed.id, async (page) => {
    const stickies = page.doc.getMap('stickies');
    stickies.set('n2', { ...(stickies.get('n2') as object), y: 300 });
    stickies.set('n1', { ...(stickies.get('n1') as object), y: 20 });
    await page.flush();
  });
  const hidden = await backend.tree.createPage({ sectionId: fikirler.id, title: 'Gizli' });
  await writeParagraph(backend, hidden.id, 'kilitli içerik');
  backend.tree.doc.transact(() => (backend.tree.maps.sections.get(fikirler.id) as Y.Map<unknown>).set('lockId', LOCK));
  return { backend, image, pages: { plan, slashed } };
}

/** The archive side wired to a service as the window wires it to the request client. */
export function backupWiring(backend: LocalBackend): Pick<BuildBackupOptions, 'load' | 'fetchImage'> & Required<Pick<RestoreBackupOptions, 'uploadImage' | 'send' | 'journal'>> {
  return {
    load: async () => (await backend.handle('GET', '/api/export')) as BackupDocument,
    fetchImage: (id) => backend.fileBytes(id),
    uploadImage: (blob) => {
      const form = new FormData();
      form.append('file', blob);
      return backend.upload(form);
    },
    send: (batch) => backend.importBatch(batch),
    journal: {
      begin: (plan) => backend.handle('POST', '/api/import?restore=begin', plan),
      end: () => backend.handle('POST', '/api/import?restore=end'),
    },
  };
}
