import { createHash } from 'node:crypto';
import type { CloudProvider, OpenedDrive, ProviderAuth, RemoteEntry, RemoteFolder, SignInFlow } from '../CloudProvider';

type Operation = 'list' | 'download' | 'upload' | 'remove' | 'erase';

interface DriveFile {
  id: string;
  name: string;
  bytes: Uint8Array;
  /** The size the listing claims, when it is not the content's. */
  listed?: number;
  /** Content it held before uploads over it, oldest first. */
  revisions: Uint8Array[];
}

/**
 * A drive folder in memory for sync tests, where the wire format does not matter: files keep
 * their creation order, tags are MD5 digests of the content, names may repeat, and `fail`
 * decides per request whether it fails (and with what). Like a real drive it keeps what it
 * was told to forget: overwritten content as revisions of the file, removed files (with their
 * revisions) in its trash, and with `keepsErased` (Dropbox) erased files too.
 */
export class MemoryDrive implements RemoteFolder {
  readonly files: DriveFile[] = [];
  readonly calls: Record<Operation, number> = { list: 0, download: 0, upload: 0, remove: 0, erase: 0 };
  /** Files removed, or erased while `keepsErased`, with their revisions. */
  readonly trash: DriveFile[] = [];
  /** Answers the error a request fails with, or null to let it through. */
  fail: (operation: Operation, name: string) => Error | null = () => null;
  /** While set, listings wait for it: a pass can be held in flight. */
  hold: Promise<void> | null = null;
  private nextId = 1;

  constructor(readonly keepsErased = false) {}

  private begin(operation: Operation, name: string): void {
    this.calls[operation]++;
    const failure = this.fail(operation, name);
    if (failure) throw failure;
  }

  private entry(file: DriveFile): RemoteEntry {
    return { id: file.id, name: file.name, size: file.listed ?? file.bytes.length, tag: md5(file.bytes) };
  }

  /** Adds a file as another client would, even under a name already taken (and listed with another size when given); answers its entry. */
  add(name: string, bytes: Uint8Array, listed?: number): RemoteEntry {
    const file: DriveFile = { id: `f${this.nextId++}`, name, bytes: bytes.slice(), listed, revisions: [] };
    this.files.push(file);
    return this.entry(file);
  }

  /** The content of the first file of the name, or undefined. */
  get(name: string): Uint8Array | undefined {
    return this.files.find((file) => file.name === name)?.bytes;
  }

  /** The names of all files, sorted (a repeated name appears repeatedly). */
  names(): string[] {
    return this.files.map((file) => file.name).sort();
  }

  async list(): Promise<RemoteEntry[]> {
    this.begin('list', '');
    if (this.hold) await this.hold;
    return this.files.map((file) => this.entry(file));
  }

  async download(entry: RemoteEntry): Promise<Uint8Array> {
    this.begin('download', entry.name);
    const file = this.files.find((candidate) => candidate.id === entry.id);
    if (!file) throw new Error(`no file ${entry.id}`);
    return file.bytes.slice();
  }

  async upload(name: string, bytes: Uint8Array, existing?: RemoteEntry): Promise<RemoteEntry> {
    this.begin('upload', name);
    const file = existing && this.files.find((candidate) => candidate.id === existing.id);
    if (file) {
      file.revisions.push(file.bytes);
      file.bytes = bytes.slice();
      return this.entry(file);
    }
    return this.add(name, bytes);
  }

  async remove(entry: RemoteEntry): Promise<void> {
    this.begin('remove', entry.name);
    this.drop(entry, true);
  }

  async erase(entry: RemoteEntry): Promise<void> {
    this.begin('erase', entry.name);
    this.drop(entry, this.keepsErased);
  }

  async replace(name: string, bytes: Uint8Array, existing: RemoteEntry): Promise<RemoteEntry> {
    if (this.keepsErased) return this.upload(name, bytes, existing);
    const fresh = await this.upload(name, bytes);
    await this.erase(existing);
    return fresh;
  }

  /** Every content the drive holds or keeps, with where: files, their revisions and the trash. */
  everything(): { where: string; bytes: Uint8Array }[] {
    const of = (file: DriveFile, place: string) => [
      { where: `${place} ${file.name}`, bytes: file.bytes },
      ...file.revisions.map((bytes) => ({ where: `revision of ${place} ${file.name}`, bytes })),
    ];
    return [...this.files.flatMap((file) => of(file, 'file')), ...this.trash.flatMap((file) => of(file, 'trashed file'))];
  }

  private drop(entry: RemoteEntry, keep: boolean): void {
    const index = this.files.findIndex((candidate) => candidate.id === entry.id);
    if (index < 0) return;
    const [file] = this.files.splice(index, 1);
    if (keep) this.trash.push(file);
  }
}

function md5(bytes: Uint8Array): string {
  return createHash('md5').update(bytes).digest('hex');
}

/** A provider over one {@link MemoryDrive}; its sign-in only asks the flow for an answer. */
export class MemoryProvider implements CloudProvider {
  readonly name: string;
  readonly keepsErased: boolean;
  constructor(
    readonly drive: MemoryDrive,
    readonly id: 'google' | 'dropbox' = 'google',
    readonly account = 'deneme@example.com',
  ) {
    this.name = id === 'google' ? 'Google Drive' : 'Dropbox';
    this.keepsErased = drive.keepsErased;
  }

  newAuth(refreshToken?: string | null): ProviderAuth {
    let grant = refreshToken ?? null;
    return {
      async authorize(flow: SignInFlow): Promise<string> {
        await flow.begin();
        const answer = await flow.wait();
        grant = answer.get('code') ?? 'rt-memory';
        return grant;
      },
      async token(): Promise<string> {
        if (!grant) throw new Error('no grant');
        return `at-${grant}`;
      },
    };
  }

  async open(): Promise<OpenedDrive> {
    return { account: this.account, folderId: 'klasor-1' };
  }

  remote(): RemoteFolder {
    return this.drive;
  }
}
