import type { ProviderAuth, SignInFlow } from '../CloudProvider';

/** A provider's token answer: the access token and its lifetime as the provider stated it. */
export interface IssuedToken {
  accessToken: string;
  expiresIn: unknown;
}

/** What differs between providers: the sign-in and the refresh request. */
export interface TokenEndpoints {
  /** Runs the sign-in; answers the new refresh token and the first access token. */
  signIn(flow: SignInFlow): Promise<{ refreshToken: string; token: IssuedToken }>;
  /** Turns the refresh token (null when there is none) into an access token; fails with a `SyncError`. */
  refresh(refreshToken: string | null): Promise<IssuedToken>;
}

/**
 * Milliseconds a token may be served: its stated lifetime (3600 s when not a number) less a
 * 60 s margin, but never under 30 s.
 */
export function tokenLifetimeMs(expiresIn: unknown): number {
  const seconds = typeof expiresIn === 'number' && Number.isFinite(expiresIn) ? expiresIn : 3600;
  return Math.max(30, seconds - 60) * 1000;
}

/**
 * {@link ProviderAuth} with the access-token cache shared by both providers. A failed refresh
 * clears the cache; one refresh at a time, and callers that ask meanwhile share its result.
 */
export class TokenAuth implements ProviderAuth {
  private cached: { token: string; expiresAt: number } | null = null;
  private refreshing: Promise<string> | null = null;

  constructor(
    private readonly endpoints: TokenEndpoints,
    private refreshToken: string | null,
    private readonly now: () => number = Date.now,
  ) {}

  async authorize(flow: SignInFlow): Promise<string> {
    const { refreshToken, token } = await this.endpoints.signIn(flow);
    this.refreshToken = refreshToken;
    this.keep(token);
    return refreshToken;
  }

  token(force = false): Promise<string> {
    if (this.refreshing) return this.refreshing;
    if (!force && this.cached && this.cached.expiresAt > this.now()) return Promise.resolve(this.cached.token);
    const refreshing = this.refresh();
    this.refreshing = refreshing;
    const clear = (): void => {
      if (this.refreshing === refreshing) this.refreshing = null;
    };
    refreshing.then(clear, clear);
    return refreshing;
  }

  private async refresh(): Promise<string> {
    try {
      const token = await this.endpoints.refresh(this.refreshToken);
      this.keep(token);
      return token.accessToken;
    } catch (error) {
      this.cached = null;
      throw error;
    }
  }

  private keep(token: IssuedToken): void {
    this.cached = { token: token.accessToken, expiresAt: this.now() + tokenLifetimeMs(token.expiresIn) };
  }
}
