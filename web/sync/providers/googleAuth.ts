import type { SignInFlow } from '../CloudProvider';
import { SyncError } from '../SyncError';
import type { DriveSettings } from './driveSettings';
import { textOf, type HttpAnswer, type HttpSend } from './httpTypes';
import { createSignInSecrets } from './pkce';
import { codeFromAnswer } from './signInAnswer';
import { readGrant, readRefresh } from './tokenAnswer';
import type { IssuedToken, TokenEndpoints } from './TokenAuth';

/** Access to the files this application created or opened, and nothing else. */
export const DRIVE_FILE_SCOPE = 'https://www.googleapis.com/auth/drive.file';

/** Why a refresh or an API call lost its grant. */
export const GOOGLE_EXPIRED = 'Google bağlantısının süresi doldu ya da izin geri alındı.';

const FORM = 'application/x-www-form-urlencoded';

/** Google's OAuth 2.0 for installed applications: loopback redirect, PKCE and a client secret. */
export class GoogleTokenEndpoints implements TokenEndpoints {
  constructor(
    private readonly send: HttpSend,
    private readonly settings: DriveSettings,
  ) {}

  async signIn(flow: SignInFlow): Promise<{ refreshToken: string; token: IssuedToken }> {
    const secrets = await createSignInSecrets();
    const redirect = await flow.begin(undefined, secrets.state);
    const consent = new URL('/o/oauth2/v2/auth', this.settings.googleAccounts);
    consent.search = new URLSearchParams({
      client_id: this.settings.googleClientId,
      redirect_uri: redirect,
      response_type: 'code',
      scope: DRIVE_FILE_SCOPE,
      code_challenge: secrets.challenge,
      code_challenge_method: 'S256',
      state: secrets.state,
      access_type: 'offline',
      prompt: 'consent',
    }).toString();
    await flow.open(consent.toString());
    const code = codeFromAnswer(await flow.wait(), secrets.state, {
      denied: "Google'da izin verilmedi.",
      refused: (error) => `Google izin vermedi (${error}).`,
      mismatch: "Google'dan gelen yanıt doğrulanamadı.",
      noCode: "Google'dan izin kodu gelmedi.",
    });
    const answer = await this.post({
      grant_type: 'authorization_code',
      code,
      code_verifier: secrets.verifier,
      client_id: this.settings.googleClientId,
      ...this.secret(),
      redirect_uri: redirect,
    });
    return readGrant(answer, {
      incomplete: (reason) => `Google bağlantıyı tamamlamadı (${reason}).`,
      noRefreshToken: 'Google kalıcı bağlantı anahtarı vermedi; yeniden dene.',
      check: (body) => {
        if (!textOf(body.scope).split(' ').includes(DRIVE_FILE_SCOPE)) {
          throw new SyncError('Drive izni verilmedi. Yeniden bağlanırken Drive kutusunu işaretli bırak.', 'fatal');
        }
      },
    });
  }

  async refresh(refreshToken: string | null): Promise<IssuedToken> {
    if (!refreshToken) throw new SyncError('Drive bağlantısı yok.', 'auth');
    const answer = await this.post({
      grant_type: 'refresh_token',
      refresh_token: refreshToken,
      client_id: this.settings.googleClientId,
      ...this.secret(),
    });
    return readRefresh(answer, { revoked: GOOGLE_EXPIRED, unreachable: (status) => `Google'a ulaşılamıyor (${status}).` });
  }

  private secret(): Record<string, string> {
    return this.settings.googleClientSecret ? { client_secret: this.settings.googleClientSecret } : {};
  }

  private async post(form: Record<string, string>): Promise<HttpAnswer> {
    try {
      return await this.send({
        method: 'POST',
        url: new URL('/token', this.settings.googleOAuth).toString(),
        headers: { 'Content-Type': FORM },
        body: new URLSearchParams(form).toString(),
      });
    } catch {
      throw new SyncError("Google'a ulaşılamıyor. İnternet bağlantını denetle.", 'retry');
    }
  }
}
