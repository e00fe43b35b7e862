import { describe, expect, it, vi } from 'vitest';
import { SyncError } from '../SyncError';
import { TokenAuth, tokenLifetimeMs, type TokenEndpoints } from './TokenAuth';

function endpoints(expiresIn: unknown = 3600) {
  let issued = 0;
  let release: () => void = () => undefined;
  let gate: Promise<void> | null = null;
  const refresh = vi.fn(async (refreshToken: string | null) => {
    if (gate) await gate;
    if (refreshToken === null) throw new SyncError('yok', 'auth');
    return { accessToken: `t${++issued}`, expiresIn };
  });
  const api: TokenEndpoints = {
    refresh,
    signIn: async () => ({ refreshToken: 'new-grant', token: { accessToken: 'signed-in', expiresIn } }),
  };
  return {
    api,
    refresh,
    hold: () => {
      gate = new Promise((resolve) => (release = resolve));
    },
    release: () => {
      gate = null;
      release();
    },
  };
}

describe('tokenLifetimeMs', () => {
  it.each([
    [3600, 3540_000],
    [30, 30_000],
    [90, 30_000],
    [100, 40_000],
    ['3600', 3540_000],
    [undefined, 3540_000],
    [Number.NaN, 3540_000],
  ])('keeps a token stated to live %j seconds for %i ms', (expiresIn, ms) => {
    expect(tokenLifetimeMs(expiresIn)).toBe(ms);
  });
});

describe('TokenAuth', () => {
  it('serves the cached token until it expires, then refreshes', async () => {
    let now = 1_000_000;
    const fake = endpoints(30);
    const auth = new TokenAuth(fake.api, 'grant', () => now);
    expect(await auth.token()).toBe('t1');
    now += 29_999;
    expect(await auth.token()).toBe('t1');
    now += 1;
    expect(await auth.token()).toBe('t2');
    expect(await auth.token(true)).toBe('t3');
    expect(fake.refresh).toHaveBeenCalledTimes(3);
    expect(fake.refresh).toHaveBeenCalledWith('grant');
  });

  it('shares one refresh among concurrent callers, forced or not', async () => {
    const fake = endpoints();
    const auth = new TokenAuth(fake.api, 'grant');
    fake.hold();
    const callers = [auth.token(), auth.token(true), auth.token()];
    fake.release();
    expect(await Promise.all(callers)).toEqual(['t1', 't1', 't1']);
    expect(fake.refresh).toHaveBeenCalledTimes(1);
  });

  it('forgets the cached token when a refresh fails', async () => {
    let now = 0;
    const fake = endpoints(3600);
    const auth = new TokenAuth(fake.api, 'grant', () => now);
    expect(await auth.token()).toBe('t1');
    fake.refresh.mockRejectedValueOnce(new SyncError('geçici', 'retry'));
    await expect(auth.token(true)).rejects.toMatchObject({ kind: 'retry' });
    now += 1000;
    expect(await auth.token()).toBe('t2');
  });

  it('keeps the grant and the first token of a sign-in', async () => {
    const fake = endpoints();
    const auth = new TokenAuth(fake.api, null);
    await expect(auth.token()).rejects.toMatchObject({ kind: 'auth' });
    expect(await auth.authorize({} as never)).toBe('new-grant');
    expect(await auth.token()).toBe('signed-in');
    expect(await auth.token(true)).toBe('t1');
    expect(fake.refresh).toHaveBeenLastCalledWith('new-grant');
  });
});
