import { describe, expect, it, vi } from 'vitest';
import { FakeDropbox } from '../../../tests/fakes/FakeDropbox';
import { FakeShell } from '../../../tests/fakes/FakeShell';
import { encodeRelayFrame } from '../../../tests/fakes/testRelay';
import { SyncError } from '../SyncError';
import { decodeRelayAnswer, relayRequest } from './relayRequest';

function frame(status: number, headerJson: string, body: string, declaredLength?: number): Uint8Array {
  const head = new TextEncoder().encode(headerJson);
  const tail = new TextEncoder().encode(body);
  const bytes = new Uint8Array(6 + head.length + tail.length);
  const view = new DataView(bytes.buffer);
  view.setUint16(0, status);
  view.setUint32(2, declaredLength ?? head.length);
  bytes.set(head, 6);
  bytes.set(tail, 6 + head.length);
  return bytes;
}

const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

describe('decodeRelayAnswer', () => {
  it.each([
    ['headers and body', frame(200, '{"content-type":"application/json"}', '{"a":1}'), 200, { 'content-type': 'application/json' }, '{"a":1}'],
    ['no headers (L = 2)', frame(401, '{}', 'nope'), 401, {}, 'nope'],
    ['empty body', frame(204, '{"retry-after":"5"}', ''), 204, { 'retry-after': '5' }, ''],
    ['status above 255 and big-endian', frame(0x01f7, '{}', ''), 503, {}, ''],
    ['header JSON that does not parse', frame(200, '{broken', 'body'), 200, {}, 'body'],
    ['header JSON that is not an object', frame(200, '[1,2]', 'b'), 200, {}, 'b'],
    ['header length 0', frame(200, '', 'rest'), 200, {}, 'rest'],
    ['header length past the end', frame(200, '{}', '', 1000), 200, {}, ''],
    ['non-text header values dropped', frame(200, '{"content-type":5,"retry-after":"1"}', ''), 200, { 'retry-after': '1' }, ''],
  ])('%s', (_name, bytes, status, headers, body) => {
    const answer = decodeRelayAnswer(bytes);
    expect(answer.status).toBe(status);
    expect(answer.headers).toEqual(headers);
    expect(text(answer.body)).toBe(body);
  });

  it('reads what the test relay frames, byte for byte', () => {
    const body = Uint8Array.from([0, 1, 2, 255]);
    const answer = decodeRelayAnswer(encodeRelayFrame(409, { 'content-type': 'application/json' }, body));
    expect(answer).toEqual({ status: 409, headers: { 'content-type': 'application/json' }, body });
  });

  it.each([[0], [1], [5]])('refuses an answer of %i bytes', (length) => {
    expect(() => decodeRelayAnswer(new Uint8Array(length))).toThrow(
      expect.objectContaining({ kind: 'retry', message: 'Sunucudan anlaşılır bir yanıt gelmedi.' }),
    );
  });
});

describe('relayRequest', () => {
  it('sends the body as bytes and method, address and headers as call headers', async () => {
    const invoke = vi.fn(async () => encodeRelayFrame(200, {}, new TextEncoder().encode('ok')));
    const send = relayRequest(invoke);
    const answer = await send({ method: 'POST', url: 'https://api.example/x', headers: { A: 'b' }, body: 'ğ' });
    expect(text(answer.body)).toBe('ok');
    expect(invoke).toHaveBeenCalledWith('ag_istek', new TextEncoder().encode('ğ'), {
      headers: { yontem: 'POST', adres: 'https://api.example/x', basliklar: '{"A":"b"}' },
    });
    await send({ url: 'https://api.example/y' });
    expect(invoke).toHaveBeenLastCalledWith('ag_istek', new Uint8Array(0), {
      headers: { yontem: 'GET', adres: 'https://api.example/y', basliklar: '{}' },
    });
  });

  it('accepts the raw answer as a buffer or an array of numbers', async () => {
    const bytes = encodeRelayFrame(200, {}, Uint8Array.from([7]));
    for (const raw of [bytes.buffer, Array.from(bytes)]) {
      const answer = await relayRequest(async () => raw)({ url: 'https://a.example/' });
      expect(Array.from(answer.body)).toEqual([7]);
    }
  });

  it.each([
    ['Sunucuya ulaşılamıyor: bağlantı kurulamadı', 'Sunucuya ulaşılamıyor: bağlantı kurulamadı'],
    ['', 'Sunucuya ulaşılamıyor. İnternet bağlantını denetle.'],
    [new Error('x'), 'Sunucuya ulaşılamıyor. İnternet bağlantını denetle.'],
  ])('turns the rejection %j into a retry', async (reason, message) => {
    const failure = relayRequest(async () => Promise.reject(reason))({ url: 'https://a.example/' });
    await expect(failure).rejects.toBeInstanceOf(SyncError);
    await expect(failure).rejects.toMatchObject({ kind: 'retry', message });
  });
});

describe('relayRequest through the test relay', () => {
  it('keeps only the content type and retry-after headers, and any status is an answer', async () => {
    const server = await new FakeDropbox().start();
    try {
      server.inject({ status: 429, headers: { 'Retry-After': '7', 'X-Extra': 'y' }, body: '{"error_summary":"too_many_requests/"}' });
      const shell = new FakeShell();
      const answer = await relayRequest(shell.invoke)({ method: 'POST', url: `${server.origin}/2/files/list_folder`, body: '{}' });
      expect(answer.status).toBe(429);
      expect(Object.keys(answer.headers)).toEqual(['content-type', 'retry-after']);
      expect(answer.headers['retry-after']).toBe('7');
      expect(text(answer.body)).toBe('{"error_summary":"too_many_requests/"}');
      await expect(relayRequest(shell.invoke)({ method: 'PATCH', url: server.origin })).rejects.toMatchObject({
        kind: 'retry',
        message: 'Bu istek türü desteklenmiyor.',
      });
    } finally {
      await server.close();
    }
  });
});
