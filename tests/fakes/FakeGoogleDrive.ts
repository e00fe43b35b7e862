import { createHash } from 'node:crypto';
import { bodyJson, FakeHttpServer, header, json, type Reply, type SeenRequest } from './FakeHttpServer';
import { FakeOAuth } from './FakeOAuth';

/** A file or folder of the fake drive. */
export interface DriveFile {
  id: string;
  name: string;
  mimeType: string;
  parents: string[];
  appProperties: Record<string, string>;
  trashed: boolean;
  /** Creation order, standing in for `createdTime`. */
  created: number;
  content: Uint8Array | null;
}

const FOLDER = 'application/vnd.google-apps.folder';
const DRIVE_FILE_SCOPE = 'https://www.googleapis.com/auth/drive.file';

/**
 * Google Drive API v3 and Google's OAuth 2.0 endpoints on 127.0.0.1, for the calls the provider
 * makes: about, files list (the `q` forms of parent and application-property search, paging by
 * `pageToken`), create, metadata patch (trash), permanent delete, media download, multipart, resumable and media
 * uploads, with `md5Checksum`, `size` as text and the quota error `storageQuotaExceeded`.
 */
export class FakeGoogleDrive extends FakeHttpServer {
  static readonly CLIENT_ID = 'velinto-test.apps.googleusercontent.com';
  static readonly CLIENT_SECRET = 'test-secret';
  readonly oauth: FakeOAuth;
  readonly files = new Map<string, DriveFile>();
  /** Bytes of content the account may hold. */
  quota = Number.MAX_SAFE_INTEGER;
  user: { emailAddress?: string; displayName?: string } = { emailAddress: 'deneme@example.com', displayName: 'Deneme' };
  private nextId = 1;
  private readonly sessions = new Map<string, Record<string, unknown>>();

  /** The registration the fake accepts; the program under test must use the same (see `registration`). */
  constructor(
    readonly clientId = FakeGoogleDrive.CLIENT_ID,
    readonly clientSecret = FakeGoogleDrive.CLIENT_SECRET,
  ) {
    super();
    this.oauth = new FakeOAuth(clientId, clientSecret);
  }

  /** The drive settings that send a program's Google sign-in and requests here (once started). */
  registration(): Record<string, string> {
    return {
      googleClientId: this.clientId,
      googleClientSecret: this.clientSecret,
      googleAccounts: this.origin,
      googleOAuth: this.origin,
      googleApi: this.origin,
    };
  }

  /** How many listings of a folder's files were asked for (one per sync pass). */
  listings(): number {
    return this.requests.filter(
      (request) => request.method === 'GET' && request.path === '/drive/v3/files' && (request.query.get('q') ?? '').includes(' in parents'),
    ).length;
  }

  /** Adds a file or folder as if another client had made it; answers it. */
  add(file: Partial<DriveFile> & { name: string }): DriveFile {
    const made: DriveFile = {
      id: `f${this.nextId}x${Math.random().toString(36).slice(2, 8)}`,
      mimeType: 'application/octet-stream',
      parents: [],
      appProperties: {},
      trashed: false,
      created: this.nextId,
      content: null,
      ...file,
    };
    this.nextId++;
    this.files.set(made.id, made);
    return made;
  }

  /** The live (untrashed) files under a folder, by name. */
  contents(folderId: string): Map<string, DriveFile> {
    const found = new Map<string, DriveFile>();
    for (const file of this.files.values()) if (!file.trashed && file.parents.includes(folderId)) found.set(file.name, file);
    return found;
  }

  protected route(request: SeenRequest): Reply {
    const { method, path } = request;
    if (path === '/o/oauth2/v2/auth' && method === 'GET') return this.oauth.consent(request);
    if (path === '/token') return this.oauth.token(request);
    if (!path.startsWith('/drive/v3/') && !path.startsWith('/upload/drive/v3/')) return json(404, { error: 'not found' });
    if (!this.oauth.authorized(request)) {
      return json(401, { error: { code: 401, message: 'Request had invalid authentication credentials.', status: 'UNAUTHENTICATED' } });
    }
    if (path === '/drive/v3/about' && method === 'GET') return json(200, { user: this.user });
    if (path === '/drive/v3/files' && method === 'GET') return this.list(request);
    if (path === '/drive/v3/files' && method === 'POST') return this.create(request);
    if (path === '/upload/drive/v3/files' && method === 'POST') return this.startUpload(request);
    if (path === '/upload/drive/v3/files' && method === 'PUT') return this.finishResumable(request);
    const fileMatch = /^\/(upload\/)?drive\/v3\/files\/([^/]+)$/.exec(path);
    const file = fileMatch ? this.files.get(decodeURIComponent(fileMatch[2])) : undefined;
    if (!fileMatch) return json(404, { error: { code: 404, message: 'Not Found' } });
    if (!file) return json(404, { error: { code: 404, message: `File not found: ${fileMatch[2]}.` } });
    if (fileMatch[1] && method === 'PATCH') return this.replace(request, file);
    if (!fileMatch[1] && method === 'GET' && request.query.get('alt') === 'media') {
      return { status: 200, headers: { 'Content-Type': 'application/octet-stream' }, body: file.content ?? new Uint8Array() };
    }
    if (!fileMatch[1] && method === 'DELETE') {
      // Deletion skips the trash and takes the file's revisions with it.
      this.files.delete(file.id);
      return { status: 204, headers: {}, body: new Uint8Array() };
    }
    if (!fileMatch[1] && method === 'PATCH') {
      const patch = bodyJson(request) as { trashed?: unknown } | undefined;
      if (typeof patch?.trashed === 'boolean') file.trashed = patch.trashed;
      return json(200, { id: file.id });
    }
    return json(400, { error: { code: 400, message: 'Unsupported call' } });
  }

  private list(request: SeenRequest): Reply {
    const match = parseQuery(request.query.get('q') ?? '');
    if (!match) return json(400, { error: { code: 400, message: 'Invalid Value', errors: [{ reason: 'invalid' }] } });
    const pageSize = Math.min(1000, Number(request.query.get('pageSize') ?? '100'));
    const start = Number(request.query.get('pageToken') ?? '0');
    const all = [...this.files.values()].filter(match).sort((a, b) => a.created - b.created);
    const page = all.slice(start, start + pageSize);
    const answer: Record<string, unknown> = { files: page.map((file) => this.resource(file)) };
    if (start + pageSize < all.length) answer.nextPageToken = String(start + pageSize);
    return json(200, answer);
  }

  private create(request: SeenRequest): Reply {
    const metadata = bodyJson(request) as Partial<DriveFile> | undefined;
    if (!metadata || typeof metadata.name !== 'string') return json(400, { error: { code: 400, message: 'Bad metadata' } });
    return json(200, this.resource(this.add({ ...pickMetadata(metadata) })));
  }

  private startUpload(request: SeenRequest): Reply {
    const type = request.query.get('uploadType');
    if (type === 'multipart') {
      const parts = parseMultipart(request);
      if (!parts) return json(400, { error: { code: 400, message: 'Malformed multipart body' } });
      return this.store(parts.metadata, parts.content);
    }
    if (type === 'resumable') {
      const metadata = bodyJson(request);
      if (typeof metadata !== 'object' || metadata === null || !header(request, 'x-upload-content-type')) {
        return json(400, { error: { code: 400, message: 'Bad resumable request' } });
      }
      const id = `s${this.sessions.size + 1}`;
      this.sessions.set(id, metadata as Record<string, unknown>);
      return { status: 200, headers: { Location: `${this.origin}/upload/drive/v3/files?uploadType=resumable&upload_id=${id}` } };
    }
    return json(400, { error: { code: 400, message: 'Unknown uploadType' } });
  }

  private finishResumable(request: SeenRequest): Reply {
    const id = request.query.get('upload_id') ?? '';
    const metadata = this.sessions.get(id);
    if (!metadata) return json(404, { error: { code: 404, message: 'No such upload session' } });
    this.sessions.delete(id);
    return this.store(metadata, new Uint8Array(request.body));
  }

  private replace(request: SeenRequest, file: DriveFile): Reply {
    if (request.query.get('uploadType') !== 'media') return json(400, { error: { code: 400, message: 'Unknown uploadType' } });
    const content = new Uint8Array(request.body);
    if (this.used() - (file.content?.length ?? 0) + content.length > this.quota) return quotaExceeded();
    file.content = content;
    return json(200, this.resource(file));
  }

  private store(metadata: Record<string, unknown>, content: Uint8Array): Reply {
    if (typeof metadata.name !== 'string') return json(400, { error: { code: 400, message: 'Bad metadata' } });
    if (this.used() + content.length > this.quota) return quotaExceeded();
    return json(200, this.resource(this.add({ ...pickMetadata(metadata as Partial<DriveFile>), content })));
  }

  private used(): number {
    let total = 0;
    for (const file of this.files.values()) total += file.content?.length ?? 0;
    return total;
  }

  private resource(file: DriveFile): Record<string, unknown> {
    const base: Record<string, unknown> = { id: file.id, name: file.name };
    if (file.mimeType === FOLDER || file.content === null) return base;
    return { ...base, size: String(file.content.length), md5Checksum: createHash('md5').update(file.content).digest('hex') };
  }
}

function quotaExceeded(): Reply {
  return json(403, {
    error: {
      code: 403,
      message: "The user's Drive storage quota has been exceeded.",
      errors: [{ domain: 'usageLimits', reason: 'storageQuotaExceeded', message: "The user's Drive storage quota has been exceeded." }],
    },
  });
}

function pickMetadata(metadata: Partial<DriveFile>): Partial<DriveFile> & { name: string } {
  return {
    name: String(metadata.name),
    ...(typeof metadata.mimeType === 'string' ? { mimeType: metadata.mimeType } : {}),
    ...(Array.isArray(metadata.parents) ? { parents: metadata.parents.map(String) } : {}),
    ...(typeof metadata.appProperties === 'object' && metadata.appProperties ? { appProperties: metadata.appProperties } : {}),
  };
}

/**
 * The file filter of a Drive search, for the terms the provider uses joined by "and": parent,
 * `trashed`, `mimeType` and an application property. Anything else is refused (null).
 */
function parseQuery(q: string): ((file: DriveFile) => boolean) | null {
  const tests: ((file: DriveFile) => boolean)[] = [];
  const terms: [RegExp, (m: RegExpExecArray) => (file: DriveFile) => boolean][] = [
    [/'([^']*)' in parents/, (m) => (file) => file.parents.includes(m[1])],
    [/trashed = (true|false)/, (m) => (file) => file.trashed === (m[1] === 'true')],
    [/mimeType = '([^']*)'/, (m) => (file) => file.mimeType === m[1]],
    [/appProperties has \{ key='([^']*)' and value='([^']*)' \}/, (m) => (file) => file.appProperties[m[1]] === m[2]],
  ];
  let rest = q;
  for (const [pattern, make] of terms) {
    const match = pattern.exec(rest);
    if (!match) continue;
    tests.push(make(match));
    rest = rest.replace(match[0], '');
  }
  if (tests.length === 0 || rest.replace(/\band\b/g, '').trim() !== '') return null;
  return (file) => tests.every((test) => test(file));
}

/** The metadata and content of a multipart/related upload, or null when the body breaks the format. */
function parseMultipart(request: SeenRequest): { metadata: Record<string, unknown>; content: Uint8Array } | null {
  const boundary = /^multipart\/related; boundary=(.+)$/.exec(header(request, 'content-type'))?.[1];
  if (!boundary) return null;
  const body = request.body;
  const metaHead = Buffer.from(`--${boundary}\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n`);
  const dataHead = Buffer.from(`\r\n--${boundary}\r\nContent-Type: application/octet-stream\r\n\r\n`);
  const tail = Buffer.from(`\r\n--${boundary}--`);
  if (!body.subarray(0, metaHead.length).equals(metaHead)) return null;
  const split = body.indexOf(dataHead, metaHead.length);
  if (split < 0 || !body.subarray(body.length - tail.length).equals(tail)) return null;
  try {
    const metadata = JSON.parse(body.subarray(metaHead.length, split).toString('utf8')) as Record<string, unknown>;
    return { metadata, content: new Uint8Array(body.subarray(split + dataHead.length, body.length - tail.length)) };
  } catch {
    return null;
  }
}

export { DRIVE_FILE_SCOPE, FOLDER as DRIVE_FOLDER_TYPE };
