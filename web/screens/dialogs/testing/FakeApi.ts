import type { ApiClient } from '../../../storage/ApiClient';
import { ApiError } from '../../../storage/ApiError';

type Handler = (body: unknown) => unknown;

/** One request the fake was asked. */
export interface FakeCall {
  method: string;
  path: string;
  body?: unknown;
}

/**
 * A request client answering from handlers set per "METHOD path", recording every call. Unknown
 * requests fail as the notes service would ("Bulunamadı."); a handler may throw or answer a
 * promise it settles itself.
 */
export class FakeApi implements ApiClient {
  readonly calls: FakeCall[] = [];
  private readonly handlers = new Map<string, Handler>();

  /** Answers `method path` with `answer` (copied on each call), or with what the function answers. */
  on(method: string, path: string, answer: unknown): this {
    this.handlers.set(`${method} ${path}`, typeof answer === 'function' ? (answer as Handler) : () => structuredClone(answer));
    return this;
  }

  /** Fails `method path` with a data failure carrying `message`. */
  fail(method: string, path: string, message: string): this {
    return this.on(method, path, () => {
      throw new ApiError(500, 'hata', message);
    });
  }

  reset(): void {
    this.calls.length = 0;
    this.handlers.clear();
  }

  /** The paths of the calls made with `method`. */
  paths(method: string): string[] {
    return this.calls.filter((c) => c.method === method).map((c) => c.path);
  }

  get = <T>(path: string) => this.answer('GET', path) as Promise<T>;
  post = <T>(path: string, body: unknown = {}) => this.answer('POST', path, body) as Promise<T>;
  patch = <T>(path: string, body: unknown) => this.answer('PATCH', path, body) as Promise<T>;
  del = <T>(path: string, body?: unknown) => this.answer('DELETE', path, body) as Promise<T>;

  uploadImage(_file: Blob, _pageId?: string | null): Promise<{ id: string; url: string }> {
    return Promise.reject(new Error('not used'));
  }

  fileBytes(): Promise<Uint8Array | null> {
    return Promise.resolve(null);
  }

  private async answer(method: string, path: string, body?: unknown): Promise<unknown> {
    this.calls.push({ method, path, body });
    const handler = this.handlers.get(`${method} ${path}`);
    if (!handler) throw new ApiError(404, 'bulunamadi', 'Bulunamadı.');
    return handler(body);
  }
}
