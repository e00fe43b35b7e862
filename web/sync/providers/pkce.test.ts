import { describe, expect, it } from 'vitest';
import { base64Url, codeChallenge, createSignInSecrets } from './pkce';

describe('PKCE values', () => {
  // RFC 7636, appendix B.
  const octets = [
    116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187, 186, 22, 212, 37, 77, 105, 214, 191, 240, 91, 88,
    5, 88, 83, 132, 141, 121,
  ];
  const verifier = 'dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk';

  it('encodes the appendix B verifier and derives its S256 challenge', async () => {
    expect(base64Url(Uint8Array.from(octets))).toBe(verifier);
    expect(await codeChallenge(verifier)).toBe('E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM');
  });

  it('writes base64url without padding and with the URL-safe letters', () => {
    expect(base64Url(Uint8Array.from([0xfb, 0xff]))).toBe('-_8');
    expect(base64Url(Uint8Array.from([0xff]))).toBe('_w');
    expect(base64Url(new Uint8Array(0))).toBe('');
  });

  it('makes a fresh 43-character verifier and 22-character state each time', async () => {
    const first = await createSignInSecrets();
    const second = await createSignInSecrets();
    expect(first.verifier).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(first.state).toMatch(/^[A-Za-z0-9_-]{22}$/);
    expect(first.challenge).toBe(await codeChallenge(first.verifier));
    expect(second.verifier).not.toBe(first.verifier);
    expect(second.state).not.toBe(first.state);
  });
});
