import { randomBytes } from 'node:crypto';
import { dropboxContentHash } from './dropboxContentHash';
import { bodyJson, FakeHttpServer, header, json, type Reply, type SeenRequest } from './FakeHttpServer';
import { FakeOAuth } from './FakeOAuth';

/** A file of the fake app folder. */
export interface DropboxFile {
  id: string;
  pathDisplay: string;
  rev: string;
  content: Uint8Array;
  contentHash: string;
}

/**
 * Dropbox API v2 and its OAuth 2 endpoints on 127.0.0.1 (one server stands for the web, API and
 * content hosts): the app folder's files with ids, revisions and content hashes, recursive
 * listing paged by `limit` with `has_more`/cursor, download and upload with `Dropbox-API-Arg`
 * (ASCII only, as Dropbox requires), delete, and the 409 errors `path_lookup/not_found`,
 * `path/not_found` and `path/insufficient_space`.
 */
export class FakeDropbox extends FakeHttpServer {
  static readonly APP_KEY = 'velinto-test-key';
  readonly oauth: FakeOAuth;
  /** Files by lower-case path. */
  readonly files = new Map<string, DropboxFile>();
  /** Bytes the account may hold. */
  quota = Number.MAX_SAFE_INTEGER;
  /** The largest page `list_folder` answers, whatever the caller's `limit`. */
  pageLimit = 2000;
  email = 'deneme@example.com';
  private revision = 1;

  /** The app key the fake accepts; the program under test must be built with the same. */
  constructor(appKey = FakeDropbox.APP_KEY) {
    super();
    this.oauth = new FakeOAuth(appKey, null);
  }

  /** Adds or replaces a file as if another client had written it; answers it. */
  put(path: string, content: Uint8Array): DropboxFile {
    const key = path.toLowerCase();
    const existing = this.files.get(key);
    const file: DropboxFile = {
      id: existing?.id ?? `id:${randomBytes(9).toString('base64url')}`,
      pathDisplay: path,
      rev: `${(this.revision++).toString(16).padStart(9, '0')}`,
      content,
      contentHash: dropboxContentHash(content),
    };
    this.files.set(key, file);
    return file;
  }

  protected route(request: SeenRequest): Reply {
    const { method, path } = request;
    if (path === '/oauth2/authorize' && method === 'GET') return this.oauth.consent(request);
    if (path === '/oauth2/token') return this.oauth.token(request);
    if (method !== 'POST' || !path.startsWith('/2/')) return json(404, { error_summary: 'not_found' });
    if (!this.oauth.authorized(request)) {
      return json(401, { error_summary: 'expired_access_token/', error: { '.tag': 'expired_access_token' } });
    }
    switch (path) {
      case '/2/users/get_current_account':
        if (request.body.toString() !== 'null') return badRequest('request body: could not decode input as JSON');
        return json(200, { account_id: 'dbid:test', email: this.email, name: { display_name: 'Deneme' } });
      case '/2/files/list_folder':
        return this.listFolder(request);
      case '/2/files/list_folder/continue':
        return this.listContinue(request);
      case '/2/files/download':
        return this.download(request);
      case '/2/files/upload':
        return this.upload(request);
      case '/2/files/delete_v2':
        return this.remove(request);
      default:
        return json(404, { error_summary: 'not_found' });
    }
  }

  private listFolder(request: SeenRequest): Reply {
    const argument = rpcArgument(request) as { path?: unknown; recursive?: unknown; limit?: unknown } | null;
    if (!argument || argument.path !== '') return badRequest('bad list_folder argument');
    const limit = typeof argument.limit === 'number' ? argument.limit : 2000;
    return this.page(0, Math.min(limit, this.pageLimit), argument.recursive === true);
  }

  private listContinue(request: SeenRequest): Reply {
    const argument = rpcArgument(request) as { cursor?: unknown } | null;
    const cursor = typeof argument?.cursor === 'string' ? decodeCursor(argument.cursor) : null;
    if (!cursor) return json(409, { error_summary: 'reset/', error: { '.tag': 'reset' } });
    return this.page(cursor.offset, cursor.limit, cursor.recursive);
  }

  /** Files and the folders their paths imply, in path order, one page of them. */
  private page(offset: number, limit: number, recursive: boolean): Reply {
    const folders = new Set<string>();
    for (const file of this.files.values()) {
      const parts = file.pathDisplay.split('/').slice(1, -1);
      for (let i = 1; i <= parts.length; i++) folders.add(`/${parts.slice(0, i).join('/')}`);
    }
    const all = [
      ...[...folders].map((folder) => ({ '.tag': 'folder', name: folder.split('/').pop(), path_lower: folder.toLowerCase(), path_display: folder, id: `id:dir${folder}` })),
      ...[...this.files.values()].map((file) => this.metadata(file, true)),
    ]
      .filter((entry) => recursive || String(entry.path_display).split('/').length === 2)
      .sort((a, b) => (String(a.path_lower) < String(b.path_lower) ? -1 : 1));
    const end = offset + limit;
    const cursor = Buffer.from(JSON.stringify({ offset: end, limit, recursive })).toString('base64url');
    return json(200, { entries: all.slice(offset, end), cursor, has_more: end < all.length });
  }

  private download(request: SeenRequest): Reply {
    const argument = apiArg(request);
    if (!argument.ok) return badRequest(argument.error);
    const file = this.find(argument.value.path);
    if (!file) return json(409, { error_summary: 'path/not_found/..', error: { '.tag': 'path', path: { '.tag': 'not_found' } } });
    return {
      status: 200,
      headers: { 'Content-Type': 'application/octet-stream', 'Dropbox-API-Result': asciiJson(this.metadata(file, false)) },
      body: file.content,
    };
  }

  private upload(request: SeenRequest): Reply {
    const argument = apiArg(request);
    if (!argument.ok) return badRequest(argument.error);
    if (header(request, 'content-type') !== 'application/octet-stream') return badRequest('bad Content-Type');
    const path = argument.value.path;
    if (typeof path !== 'string' || !path.startsWith('/') || argument.value.mode !== 'overwrite') {
      return badRequest('bad upload argument');
    }
    const existing = this.files.get(path.toLowerCase());
    if (this.used() - (existing?.content.length ?? 0) + request.body.length > this.quota) {
      return json(409, {
        error_summary: 'path/insufficient_space/...',
        error: { '.tag': 'path', reason: { '.tag': 'insufficient_space' }, upload_session_id: 'x' },
      });
    }
    return json(200, this.metadata(this.put(path, new Uint8Array(request.body)), false));
  }

  private remove(request: SeenRequest): Reply {
    const argument = rpcArgument(request) as { path?: unknown } | null;
    const file = this.find(argument?.path);
    if (!file) {
      return json(409, {
        error_summary: 'path_lookup/not_found/',
        error: { '.tag': 'path_lookup', path_lookup: { '.tag': 'not_found' } },
      });
    }
    this.files.delete(file.pathDisplay.toLowerCase());
    return json(200, { metadata: this.metadata(file, true) });
  }

  /** A file by id ("id:…") or by path. */
  private find(path: unknown): DropboxFile | undefined {
    if (typeof path !== 'string') return undefined;
    if (path.startsWith('id:')) return [...this.files.values()].find((file) => file.id === path);
    return this.files.get(path.toLowerCase());
  }

  private used(): number {
    let total = 0;
    for (const file of this.files.values()) total += file.content.length;
    return total;
  }

  private metadata(file: DropboxFile, tagged: boolean): Record<string, unknown> {
    return {
      ...(tagged ? { '.tag': 'file' } : {}),
      name: file.pathDisplay.split('/').pop(),
      path_lower: file.pathDisplay.toLowerCase(),
      path_display: file.pathDisplay,
      id: file.id,
      rev: file.rev,
      size: file.content.length,
      content_hash: file.contentHash,
      is_downloadable: true,
    };
  }
}

function badRequest(message: string): Reply {
  return { status: 400, headers: { 'Content-Type': 'text/plain; charset=utf-8' }, body: `Error in call to API function: ${message}` };
}

/** The JSON body of an RPC call, which must declare itself as JSON. */
function rpcArgument(request: SeenRequest): unknown {
  if (header(request, 'content-type') !== 'application/json') return null;
  return bodyJson(request) ?? null;
}

/** The `Dropbox-API-Arg` header, which Dropbox refuses when it is not plain ASCII. */
function apiArg(request: SeenRequest): { ok: true; value: Record<string, unknown> } | { ok: false; error: string } {
  const raw = header(request, 'dropbox-api-arg');
  if (!raw) return { ok: false, error: 'missing Dropbox-API-Arg' };
  if (/[^\x20-\x7e]/.test(raw)) return { ok: false, error: 'Dropbox-API-Arg must be ASCII' };
  try {
    const value = JSON.parse(raw) as unknown;
    if (typeof value === 'object' && value !== null) return { ok: true, value: value as Record<string, unknown> };
  } catch {
    // answered below
  }
  return { ok: false, error: 'Dropbox-API-Arg is not JSON' };
}

function asciiJson(value: unknown): string {
  return JSON.stringify(value).replace(/[\u007f-\uffff]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
}

function decodeCursor(cursor: string): { offset: number; limit: number; recursive: boolean } | null {
  try {
    const value = JSON.parse(Buffer.from(cursor, 'base64url').toString('utf8')) as Record<string, unknown>;
    if (typeof value.offset === 'number' && typeof value.limit === 'number') {
      return { offset: value.offset, limit: value.limit, recursive: value.recursive === true };
    }
  } catch {
    // a cursor the fake did not make
  }
  return null;
}
