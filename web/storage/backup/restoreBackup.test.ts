import { strToU8, zipSync } from 'fflate';
import { describe, expect, it, vi } from 'vitest';
import * as Y from 'yjs';
import { base64ToBytes, bytesToBase64 } from '../base64';
import type { LocalBackend } from '../LocalBackend';
import { rejection } from '../testing/rejection';
import { textOf } from '../testing/backendHelpers';
import { backupLabel } from './backupLabel';
import { buildBackup } from './buildBackup';
import { PARTIAL_RESTORE_NOTE, PartialRestoreError, restoreBackup, type RestoreBackupOptions } from './restoreBackup';
import { backupFixture, backupWiring, paragraphContent } from './testing/backupFixture';

const id = (n: number) => `bbbbbbbb-0000-4000-8000-${n.toString().padStart(12, '0')}`;

/** A backup document with one notebook, one section and `pages` small pages. */
function jsonBackup(pages: number, notebookName = 'Arşiv') {
  return {
    format: 'kavrak-yedek',
    version: 1,
    app: 'Velinto',
    exportedAt: '2026-05-03T10:00:00.000Z',
    user: { email: '' },
    notebooks: [{ id: id(0), name: notebookName, position: 1 }],
    sections: [{ id: id(1), notebookId: id(0), parentId: null, name: 'Bölüm', color: 'red', position: 1 }],
    pages: Array.from({ length: pages }, (_, i) => ({ id: id(100 + i), sectionId: id(1), parentId: null, title: `S${i}`, position: i + 1, createdAt: null, contentUpdatedAt: null, ydoc: paragraphContent(`metin ${i}`) })),
    files: [],
    lockedSections: 0,
  };
}

const asFile = (value: unknown) => new Blob([JSON.stringify(value)], { type: 'application/json' });

function restoreInto(backend: LocalBackend, file: Blob, options: Partial<RestoreBackupOptions> = {}) {
  const { uploadImage, send } = backupWiring(backend);
  return restoreBackup({ file, label: backupLabel, uploadImage, send, ...options });
}

describe('restoreBackup', () => {
  it('adds the backup’s notebooks as new labelled copies each time, with their sections, pages, content and images', async () => {
    const { backend } = await backupFixture();
    const { blob } = await buildBackup(backupWiring(backend));
    const before = backend.tree.tree();
    const label = backupLabel(new Date().toISOString());

    const first = await restoreInto(backend, blob);
    const second = await restoreInto(backend, blob);

    expect(first).toMatchObject({ notebooks: 1, sections: 4, pages: 5, images: 1, missingImages: 0, skippedPages: 0, notebookNames: [`Defterim (${label})`] });
    expect(second.firstNotebookId).not.toBe(first.firstNotebookId);
    const view = backend.tree.tree();
    expect(view.notebooks.map((notebook) => notebook.name)).toEqual(['Defterim', `Defterim (${label})`, `Defterim (${label})`]);
    expect(view.pages.filter((page) => before.pages.some((old) => old.id === page.id))).toEqual(before.pages);
    for (const copy of [first, second]) {
      const sections = view.sections.filter((section) => section.notebookId === copy.firstNotebookId);
      // The closed section is listed without its pages: its copy is an empty, unlocked section.
      expect(new Set(sections.map((section) => `${section.name}${section.parentId === null ? '' : ' (konu)'}:${section.lock ?? 'açık'}`))).toEqual(
        new Set(['Genel:açık', 'İşler:açık', 'Fikirler:açık', 'Toplantı (konu):açık']),
      );
      const pages = view.pages.filter((page) => sections.some((section) => section.id === page.sectionId));
      const plan = pages.find((page) => page.title === 'Plan')!;
      expect(await textOf(backend, plan.id)).toBe('büyük plan');
      const alt = pages.find((page) => page.title === 'Alt')!;
      expect(pages.find((page) => page.id === alt.parentId)?.title).toBe('a/b:c');
      expect(pages.find((page) => page.title === 'a/b:c')?.stickyCount).toBe(2);
    }
    expect(view.pages.filter((page) => page.title === 'Gizli')).toEqual([]);
  });

  it('restores a bare JSON document, names a 120-character notebook within the limit, and sends 201 pages as 200 and 1', async () => {
    const { backend } = await backupFixture();
    const send = vi.fn(backupWiring(backend).send);
    const progress: string[] = [];
    const result = await restoreInto(backend, asFile(jsonBackup(201, 'N'.repeat(120))), { send, onProgress: (text) => progress.push(text) });

    expect(send.mock.calls.map(([batch]) => [batch.notebooks?.length, batch.sections?.length, batch.pages.length])).toEqual([
      [1, 1, 200],
      [undefined, undefined, 1],
    ]);
    expect(progress).toEqual(['Yedek okunuyor…', 'Sayfalar yükleniyor… 0 / 201', 'Sayfalar yükleniyor… 200 / 201']);
    const name = result.notebookNames[0];
    expect(name).toHaveLength(120);
    expect(name).toBe(`${'N'.repeat(120 - ' (yedek 3 May)'.length)} (yedek 3 May)`);
    expect(result).toMatchObject({ notebooks: 1, sections: 1, pages: 201, images: 0 });
    expect(backend.tree.tree().notebooks.find((notebook) => notebook.id === result.firstNotebookId)?.name).toBe(name);
  });

  it('spreads more notebooks than one request takes over several batches, before their sections and pages', async () => {
    const { backend } = await backupFixture();
    const send = vi.fn(backupWiring(backend).send);
    const notebooks = Array.from({ length: 51 }, (_, i) => ({ id: id(1000 + i), name: `Defter ${i}`, position: i + 1 }));
    const sections = notebooks.map((notebook, i) => ({ id: id(2000 + i), notebookId: notebook.id, parentId: null, name: `Bölüm ${i}`, color: 'red', position: 1 }));
    const pages = sections.map((section, i) => ({ id: id(3000 + i), sectionId: section.id, parentId: null, title: `S${i}`, position: 1, createdAt: null, contentUpdatedAt: null, ydoc: paragraphContent(`metin ${i}`) }));
    const result = await restoreInto(backend, asFile({ ...jsonBackup(0), notebooks, sections, pages }), { send });

    expect(send.mock.calls.map(([batch]) => [batch.notebooks?.length, batch.sections?.length, batch.pages.length])).toEqual([
      [50, 0, 0],
      [1, 51, 51],
    ]);
    expect(result).toMatchObject({ notebooks: 51, sections: 51, pages: 51 });
    const view = backend.tree.tree();
    const last = view.notebooks.find((notebook) => notebook.name === 'Defter 50 (yedek 3 May)')!;
    const section = view.sections.find((candidate) => candidate.notebookId === last.id)!;
    const page = view.pages.find((candidate) => candidate.sectionId === section.id)!;
    expect([section.name, page.title, await textOf(backend, page.id)]).toEqual(['Bölüm 50', 'S50', 'metin 50']);
  });

  it('leaves the batches already stored when a later one fails, and says that part was added', async () => {
    const { backend } = await backupFixture();
    const { send } = backupWiring(backend);
    let calls = 0;
    const failing: RestoreBackupOptions['send'] = (batch) => (++calls === 2 ? Promise.reject(new Error('disk dolu')) : send(batch));
    const error = await restoreInto(backend, asFile(jsonBackup(201)), { send: failing }).catch((e: unknown) => e);

    expect(error).toBeInstanceOf(PartialRestoreError);
    expect((error as PartialRestoreError).reason).toEqual(new Error('disk dolu'));
    expect((error as PartialRestoreError).batchesSent).toBe(1);
    expect(PARTIAL_RESTORE_NOTE).toBe(' Yükleme yarıda kaldı: eklenen "(yedek …)" defterini silip yeniden deneyebilirsin.');
    const partial = backend.tree.tree().notebooks.find((notebook) => notebook.name === 'Arşiv (yedek 3 May)')!;
    const sections = backend.tree.tree().sections.filter((section) => section.notebookId === partial.id).map((section) => section.id);
    expect(backend.tree.tree().pages.filter((page) => sections.includes(page.sectionId))).toHaveLength(200);
  });

  it('refuses files that are no restorable backup before anything is sent', async () => {
    const send = vi.fn();
    const zipWithout = new Blob([zipSync({ 'BENIOKU.txt': strToU8('x') })]);
    const noNotebooks = { ...jsonBackup(0), notebooks: [] };
    const cases: [string, Blob, string][] = [
      ['not JSON', new Blob(['{yedek']), 'Yedek dosyası okunamadı (bozuk olabilir).'],
      ['a broken zip', new Blob([Uint8Array.of(0x50, 0x4b, 3, 4, 0, 0)]), 'Yedek dosyası okunamadı (bozuk olabilir).'],
      ['a zip without the document', zipWithout, 'Bu zip dosyasında yedek bulunamadı (yedek.json yok).'],
      ['another format', asFile({ ...jsonBackup(0), format: 'baska' }), 'Bu dosya bir yedek değil.'],
      ['pages that are no list', asFile({ ...jsonBackup(0), pages: {} }), 'Bu dosya bir yedek değil.'],
      ['a newer version', asFile({ ...jsonBackup(0), version: 2 }), 'Bu yedek daha yeni bir sürümle alınmış; önce uygulamayı güncelle.'],
      ['no notebook', asFile(noNotebooks), 'Yedekte geri yüklenecek defter yok.'],
    ];
    for (const [name, file, message] of cases) {
      const failure = await rejection(restoreBackup({ file, label: backupLabel, uploadImage: vi.fn(), send }));
      expect([name, failure[2]]).toEqual([name, message]);
    }
    expect(send).not.toHaveBeenCalled();
  });

  it('points pages at the uploaded images and counts the ones that fail', async () => {
    const oldA = 'aaaaaaaa-1111-4111-8111-aaaaaaaaaaaa';
    const oldB = 'aaaaaaaa-2222-4222-8222-bbbbbbbbbbbb';
    const doc = new Y.Doc();
    for (const src of [`/api/files/${oldA.toUpperCase()}`, `/api/files/${oldB}`, 'https://example.com/x.png']) {
      const image = new Y.XmlElement('image');
      image.setAttribute('src', src);
      doc.getXmlFragment('default').push([image]);
    }
    const backup = jsonBackup(1);
    backup.pages[0].ydoc = bytesToBase64(Y.encodeStateAsUpdate(doc));
    const zip = zipSync({ 'yedek.json': strToU8(JSON.stringify(backup)), [`resimler/${oldA.toUpperCase()}.JPG`]: Uint8Array.of(1), [`resimler/${oldB}`]: Uint8Array.of(2), 'resimler/kedi.png': Uint8Array.of(3) });
    const uploaded: string[] = [];
    const uploadImage = vi.fn(async (blob: Blob) => {
      uploaded.push(blob.type);
      if (blob.type === 'image/png') throw new Error('bozuk resim');
      return { id: 'yeni', url: '/api/files/yeni-a' };
    });
    const send = vi.fn(async (batch: { pages: unknown[] }) => ({ notebooks: 1, sections: 1, pages: batch.pages.length }));
    const result = await restoreBackup({ file: new Blob([zip]), label: () => 'yedek', uploadImage, send });

    expect(uploaded).toEqual(['image/jpeg', 'image/png']);
    expect(result).toMatchObject({ images: 1, missingImages: 1 });
    const sent = new Y.Doc();
    Y.applyUpdate(sent, base64ToBytes((send.mock.calls[0][0].pages[0] as { ydoc: string }).ydoc));
    const sources = sent.getXmlFragment('default').toArray().map((node) => (node as Y.XmlElement).getAttribute('src'));
    expect(sources).toEqual(['/api/files/yeni-a', `/api/files/${oldB}`, 'https://example.com/x.png']);
  });
});
