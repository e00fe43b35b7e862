import type { ShellInvoke } from '../../storage/shellInvoke';
import type { SignInFlow } from '../CloudProvider';
import { SyncError } from '../SyncError';
import { shellText } from './shellText';

/** The message of a sign-in the user cancelled; the sync service treats it as a quiet return. */
export const SIGN_IN_CANCELLED = 'Bağlanmaktan vazgeçildi.';

/** {@link SignInFlow} over the shell's loopback commands `oauth_baslat`, `oauth_ac`, `oauth_bekle`, `oauth_iptal`. */
export class ShellSignInFlow implements SignInFlow {
  constructor(private readonly invoke: ShellInvoke) {}

  async begin(ports?: number[], state?: string): Promise<string> {
    const args: { kapilar?: number[]; durum?: string } = {};
    if (ports && ports.length > 0) args.kapilar = ports;
    if (state !== undefined) args.durum = state;
    let answer: unknown;
    try {
      answer = await this.invoke('oauth_baslat', Object.keys(args).length > 0 ? args : undefined);
    } catch (reason) {
      throw shellFailure(reason);
    }
    const address = (answer as { adres?: unknown } | null)?.adres;
    if (typeof address !== 'string') throw new SyncError('İzin yanıtı alınamadı.', 'fatal');
    return address;
  }

  async open(url: string): Promise<void> {
    try {
      await this.invoke('oauth_ac', { adres: url });
    } catch (reason) {
      throw shellFailure(reason);
    }
  }

  async wait(): Promise<URLSearchParams> {
    let answer: unknown;
    try {
      answer = await this.invoke('oauth_bekle');
    } catch (reason) {
      throw new SyncError(waitFailure(reason), 'fatal');
    }
    if (typeof answer !== 'string') throw new SyncError('İzin yanıtı alınamadı.', 'fatal');
    return new URLSearchParams(answer);
  }

  async cancel(): Promise<void> {
    await this.invoke('oauth_iptal');
  }
}

function waitFailure(reason: unknown): string {
  if (reason === 'iptal') return SIGN_IN_CANCELLED;
  if (reason === 'zaman_asimi') return 'Tarayıcıdan yanıt gelmedi. Yeniden dene.';
  return shellText(reason, 'İzin yanıtı alınamadı.');
}

/** A rejected start or open ends the sign-in with the shell's text. */
function shellFailure(reason: unknown): SyncError {
  return new SyncError(shellText(reason, 'İzin yanıtı alınamadı.'), 'fatal');
}
