import { createHash, randomBytes } from 'node:crypto';
import { json, type Reply, type SeenRequest } from './FakeHttpServer';

interface PendingCode {
  clientId: string;
  redirectUri: string;
  challenge: string;
  scope: string;
}

/**
 * The authorisation server half of a cloud fake: a consent page that redirects at once, an
 * authorization-code exchange checked against the PKCE challenge (RFC 7636, S256 only), refresh
 * tokens and short-lived bearer tokens on the fake's clock.
 */
export class FakeOAuth {
  /** Seconds an access token lives; tokens are refused once `now()` passes their end. */
  tokenLifetime = 3600;
  /** The fake's clock (ms); tests move it with `advance`. */
  private offset = 0;
  /** When set, the consent page answers this `error` instead of a code. */
  denyWith: string | null = null;
  /** When set, the scope granted instead of the one asked for (a permission unticked by the user). */
  grantScope: string | null = null;
  /** When false, the code exchange gives no refresh token. */
  giveRefreshToken = true;
  /** How many refresh-token grants were served. */
  refreshCount = 0;
  private readonly codes = new Map<string, PendingCode>();
  private readonly refreshTokens = new Set<string>();
  private readonly accessTokens = new Map<string, number>();

  constructor(private readonly clientId: string, private readonly clientSecret: string | null) {}

  now(): number {
    return Date.now() + this.offset;
  }

  advance(ms: number): void {
    this.offset += ms;
  }

  /** Every access token issued so far stops working (as if they all expired). */
  expireAccessTokens(): void {
    this.accessTokens.clear();
  }

  /** The user revokes the application's access: refresh tokens stop working too. */
  revoke(): void {
    this.refreshTokens.clear();
    this.accessTokens.clear();
  }

  /** A refresh token as a finished sign-in would hold it. */
  grant(): string {
    const token = `rt-${randomBytes(12).toString('hex')}`;
    this.refreshTokens.add(token);
    return token;
  }

  /** The consent page: redirects to `redirect_uri` with a code (or an error) and the state. */
  consent(request: SeenRequest, scopeParameter = 'scope'): Reply {
    const query = request.query;
    const redirect = query.get('redirect_uri') ?? '';
    if (query.get('client_id') !== this.clientId || !redirect || query.get('response_type') !== 'code') {
      return { status: 400, body: 'bad authorization request' };
    }
    if (query.get('code_challenge_method') !== 'S256' || !query.get('code_challenge')) {
      return { status: 400, body: 'PKCE required' };
    }
    const answer = new URLSearchParams();
    if (this.denyWith) {
      answer.set('error', this.denyWith);
    } else {
      const code = `code-${randomBytes(8).toString('hex')}`;
      this.codes.set(code, {
        clientId: this.clientId,
        redirectUri: redirect,
        challenge: query.get('code_challenge') ?? '',
        scope: this.grantScope ?? query.get(scopeParameter) ?? '',
      });
      answer.set('code', code);
    }
    answer.set('state', query.get('state') ?? '');
    return { status: 302, headers: { Location: `${redirect}${redirect.includes('?') ? '&' : '?'}${answer}` } };
  }

  /** The token endpoint (form-encoded POST). */
  token(request: SeenRequest): Reply {
    if (request.method !== 'POST') return json(405, { error: 'invalid_request' });
    const form = new URLSearchParams(request.body.toString('utf8'));
    if (form.get('client_id') !== this.clientId) return json(401, { error: 'invalid_client' });
    if (this.clientSecret !== null && form.get('client_secret') !== this.clientSecret) {
      return json(401, { error: 'invalid_client' });
    }
    const grantType = form.get('grant_type');
    if (grantType === 'authorization_code') {
      const pending = this.codes.get(form.get('code') ?? '');
      this.codes.delete(form.get('code') ?? '');
      const verifier = form.get('code_verifier') ?? '';
      if (!pending || pending.redirectUri !== form.get('redirect_uri')) return json(400, { error: 'invalid_grant' });
      if (createHash('sha256').update(verifier).digest('base64url') !== pending.challenge) {
        return json(400, { error: 'invalid_grant', error_description: 'code_verifier mismatch' });
      }
      const answer: Record<string, unknown> = this.issue(pending.scope);
      if (this.giveRefreshToken) answer.refresh_token = this.grant();
      return json(200, answer);
    }
    if (grantType === 'refresh_token') {
      this.refreshCount++;
      if (!this.refreshTokens.has(form.get('refresh_token') ?? '')) return json(400, { error: 'invalid_grant' });
      return json(200, this.issue(null));
    }
    return json(400, { error: 'unsupported_grant_type' });
  }

  /** Whether the request carries a live bearer token. */
  authorized(request: SeenRequest): boolean {
    const match = /^Bearer (.+)$/.exec(String(request.headers.authorization ?? ''));
    const end = match ? this.accessTokens.get(match[1]) : undefined;
    return end !== undefined && end > this.now();
  }

  private issue(scope: string | null): Record<string, unknown> {
    const token = `at-${randomBytes(12).toString('hex')}`;
    this.accessTokens.set(token, this.now() + this.tokenLifetime * 1000);
    return { access_token: token, token_type: 'Bearer', expires_in: this.tokenLifetime, ...(scope === null ? {} : { scope }) };
  }
}
