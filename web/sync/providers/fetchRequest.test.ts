import { describe, expect, it } from 'vitest';
import { OversizeError } from '../SyncError';
import { fetchRequest } from './fetchRequest';

/** A fetch whose answer streams `chunks` of `size` bytes, counting how many the reader pulled. */
function streamingFetch(chunks: number, size: number, headers: Record<string, string> = {}) {
  const pulled = { count: 0, cancelled: false };
  const fetchImpl = (async () => {
    const body = new ReadableStream<Uint8Array>({
      pull(controller) {
        if (pulled.count === chunks) return controller.close();
        pulled.count++;
        controller.enqueue(new Uint8Array(size).fill(pulled.count));
      },
      cancel() {
        pulled.cancelled = true;
      },
    });
    return new Response(body, { status: 200, headers });
  }) as typeof fetch;
  return { fetchImpl, pulled };
}

describe('a bounded download', () => {
  it('reads a body up to the limit whole', async () => {
    const { fetchImpl } = streamingFetch(3, 4);
    const answer = await fetchRequest(5000, fetchImpl)({ url: 'http://127.0.0.1/x', limit: 12 });
    expect(Array.from(answer.body)).toEqual([1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3]);
  });

  it('stops reading past the limit and fails, however much the server would send', async () => {
    const { fetchImpl, pulled } = streamingFetch(1000, 4);
    await expect(fetchRequest(5000, fetchImpl)({ url: 'http://127.0.0.1/x', limit: 10 })).rejects.toBeInstanceOf(OversizeError);
    expect(pulled.count).toBeLessThan(10);
    expect(pulled.cancelled).toBe(true);
  });

  it('fails before reading when the announced length is over the limit', async () => {
    const { fetchImpl, pulled } = streamingFetch(1, 4, { 'content-length': '4000' });
    await expect(fetchRequest(5000, fetchImpl)({ url: 'http://127.0.0.1/x', limit: 10 })).rejects.toBeInstanceOf(OversizeError);
    expect(pulled.count).toBeLessThanOrEqual(1);
  });
});
