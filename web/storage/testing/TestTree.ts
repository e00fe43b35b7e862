import * as Y from 'yjs';
import { DeviceFileDoc } from '../DeviceFileDoc';
import { NotesTree } from '../NotesTree';
import type { PageView, TreeMaps } from '../TreeCore';
import { FakeKeyring } from './FakeKeyring';
import { MemoryFolderStorage } from './MemoryFolderStorage';

/** A valid lock record's boxes, as JSON text. */
export const LOCK_BOX = JSON.stringify({ salt: 'c2FsdA==', iv: 'aXY=', ct: 'Y3Q=' });

/**
 * A {@link NotesTree} over an in-memory folder with a {@link FakeKeyring}, and shortcuts that
 * build the usual fixtures through the tree's own operations (or, for locks and odd records, by
 * writing the document directly, as another device would).
 */
export class TestTree {
  readonly storage = new MemoryFolderStorage('d1');
  readonly keys = new FakeKeyring();
  readonly tree: NotesTree;

  constructor() {
    this.tree = new NotesTree(new DeviceFileDoc({ storage: this.storage, dir: 'agac', device: 'd1' }));
    this.tree.setKeyring(this.keys);
  }

  async notebook(name = 'Defter'): Promise<string> {
    return (await this.tree.createNotebook({ name })).id;
  }

  async section(notebookId: string, name = 'Bölüm', parentId?: string): Promise<string> {
    return (await this.tree.createSection(parentId ? { parentId, name } : { notebookId, name })).id;
  }

  async page(sectionId: string, title = 'Sayfa', parentId?: string): Promise<string> {
    return (await this.tree.createPage({ sectionId, title, parentId })).id;
  }

  /** A notebook with one top-level section: their ids. */
  async basic(): Promise<{ notebook: string; section: string }> {
    const notebook = await this.notebook();
    return { notebook, section: await this.section(notebook) };
  }

  /** Puts a lock record and sets it on the section, as a device that set the lock would; `open` keeps its key here. */
  lock(sectionId: string, lockId: string, open = false): void {
    this.tree.doc.transact(() => {
      this.tree.maps.locks.set(lockId, new Y.Map<unknown>(Object.entries({ pub: 'cHVi', pw: LOCK_BOX, rec: LOCK_BOX, createdAt: '2024-01-01T00:00:00.000Z' })));
      (this.tree.maps.sections.get(sectionId) as Y.Map<unknown>).set('lockId', lockId);
    });
    if (open) this.keys.open.add(lockId);
  }

  /** Writes one field of a record directly. */
  set(map: keyof TreeMaps, id: string, field: string, value: unknown): void {
    (this.tree.maps[map].get(id) as Y.Map<unknown>).set(field, value);
  }

  /** A field as stored. */
  get(map: keyof TreeMaps, id: string, field: string): unknown {
    return (this.tree.maps[map].get(id) as Y.Map<unknown> | undefined)?.get(field);
  }

  /** The page's public row, which must exist. */
  row(id: string): PageView {
    const row = this.tree.page(id);
    if (!row) throw new Error(`no page ${id}`);
    return row;
  }
}
