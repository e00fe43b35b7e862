import type { SealedImageResolver } from '../sealedImages';

/**
 * A resolver for tests: URLs under `/api/files/sealed-` are sealed; `answer(url, objectUrl)`
 * settles the pending `url()` requests for one URL, and `cache` holds what `cached()` reports.
 */
export class FakeSealedImages implements SealedImageResolver {
  readonly cache = new Map<string, string>();
  readonly requests: string[] = [];
  private readonly waiting = new Map<string, ((url: string | null) => void)[]>();

  sealed(url: string): boolean {
    return url.startsWith('/api/files/sealed-');
  }

  cached(url: string): string | null {
    return this.cache.get(url) ?? null;
  }

  url(url: string): Promise<string | null> {
    this.requests.push(url);
    return new Promise((resolve) => this.waiting.set(url, [...(this.waiting.get(url) ?? []), resolve]));
  }

  async blob(): Promise<Blob | null> {
    return null;
  }

  /** Settles every pending request for `url` and lets the answers reach their views. */
  async answer(url: string, objectUrl: string | null): Promise<void> {
    for (const resolve of this.waiting.get(url) ?? []) resolve(objectUrl);
    this.waiting.delete(url);
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
}
