import type { SignInFlow } from '../CloudProvider';
import { SyncError } from '../SyncError';
import type { DriveSettings } from './driveSettings';
import type { HttpAnswer, HttpSend } from './httpTypes';
import { createSignInSecrets } from './pkce';
import { codeFromAnswer } from './signInAnswer';
import { readGrant, readRefresh } from './tokenAnswer';
import type { IssuedToken, TokenEndpoints } from './TokenAuth';

/** The loopback ports registered as redirect addresses for the Dropbox app. */
export const DROPBOX_PORTS = [53682, 53683, 53684];
const SCOPES = 'files.metadata.read files.content.read files.content.write account_info.read';

/** Dropbox registers its redirects under "localhost", so the listener's 127.0.0.1 is renamed. */
export function dropboxRedirect(address: string): string {
  return address.replace(/^http:\/\/127\.0\.0\.1(?=[:/]|$)/, 'http://localhost');
}

/** Dropbox's OAuth 2 with PKCE and no secret; every request goes through the relay. */
export class DropboxTokenEndpoints implements TokenEndpoints {
  constructor(
    private readonly send: HttpSend,
    private readonly settings: DriveSettings,
  ) {}

  async signIn(flow: SignInFlow): Promise<{ refreshToken: string; token: IssuedToken }> {
    const secrets = await createSignInSecrets();
    const redirect = dropboxRedirect(await flow.begin(DROPBOX_PORTS, secrets.state));
    const consent = new URL('/oauth2/authorize', this.settings.dropboxWeb);
    consent.search = new URLSearchParams({
      client_id: this.settings.dropboxAppKey,
      redirect_uri: redirect,
      response_type: 'code',
      code_challenge: secrets.challenge,
      code_challenge_method: 'S256',
      state: secrets.state,
      token_access_type: 'offline',
      scope: SCOPES,
    }).toString();
    await flow.open(consent.toString());
    const code = codeFromAnswer(await flow.wait(), secrets.state, {
      denied: "Dropbox'ta izin verilmedi.",
      refused: (error) => `Dropbox izin vermedi (${error}).`,
      mismatch: "Dropbox'tan gelen yanıt doğrulanamadı.",
      noCode: "Dropbox'tan izin kodu gelmedi.",
    });
    const answer = await this.post({
      grant_type: 'authorization_code',
      code,
      code_verifier: secrets.verifier,
      client_id: this.settings.dropboxAppKey,
      redirect_uri: redirect,
    });
    return readGrant(answer, {
      incomplete: (reason) => `Dropbox bağlantıyı tamamlamadı (${reason}).`,
      noRefreshToken: 'Dropbox kalıcı bağlantı anahtarı vermedi; yeniden dene.',
    });
  }

  async refresh(refreshToken: string | null): Promise<IssuedToken> {
    if (!refreshToken) throw new SyncError('Dropbox bağlantısı yok.', 'auth');
    const answer = await this.post({ grant_type: 'refresh_token', refresh_token: refreshToken, client_id: this.settings.dropboxAppKey });
    return readRefresh(answer, {
      revoked: 'Dropbox bağlantısı geçersiz ya da izin geri alındı.',
      unreachable: (status) => `Dropbox'a ulaşılamıyor (${status}).`,
    });
  }

  /** The relay's own failures are already `SyncError`s (retry). */
  private post(form: Record<string, string>): Promise<HttpAnswer> {
    return this.send({
      method: 'POST',
      url: new URL('/oauth2/token', this.settings.dropboxApi).toString(),
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams(form).toString(),
    });
  }
}
