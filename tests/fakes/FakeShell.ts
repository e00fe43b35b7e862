import type { ShellInvoke } from '../../web/storage/shellInvoke';
import { relayCall, type RelayOptions } from './testRelay';

/**
 * The shell's vault, relay and sign-in loopback commands for tests. The "browser" follows the
 * consent page's redirect itself (without following it further) and hands its query to
 * `oauth_bekle`, as the loopback listener would.
 */
export class FakeShell {
  /** Vault entries by name. */
  readonly vault = new Map<string, string>();
  /** Every command called, in order, with its arguments. */
  readonly calls: { command: string; args: unknown }[] = [];
  /** The port `oauth_baslat` binds: the first proposed one, else this. */
  freePort = 49152;
  /** Addresses opened in the "browser". */
  readonly opened: string[] = [];
  relayOptions: RelayOptions = {};
  private flow: { address: string; state?: string; query: Promise<string>; settle: (query: string | null) => void } | null = null;

  readonly invoke: ShellInvoke = async (command, args, options) => {
    this.calls.push({ command, args });
    switch (command) {
      case 'kasa_oku':
        return this.vault.get(entryName(args)) ?? null;
      case 'kasa_yaz':
        this.vault.set(entryName(args), String((args as { deger: unknown }).deger));
        return null;
      case 'kasa_sil':
        this.vault.delete(entryName(args));
        return null;
      case 'ag_istek':
        return relayCall(args instanceof Uint8Array ? args : new Uint8Array(0), options?.headers ?? {}, this.relayOptions);
      case 'oauth_baslat':
        return this.start(args);
      case 'oauth_ac':
        return this.openBrowser(String((args as { adres: unknown }).adres));
      case 'oauth_bekle':
        return this.waitForAnswer();
      case 'oauth_iptal':
        this.flow?.settle(null);
        this.flow = null;
        return null;
      default:
        throw `unknown command ${command}`;
    }
  };

  private start(args: unknown): { adres: string } {
    const { kapilar: ports, durum: state } = (args as { kapilar?: number[]; durum?: string } | undefined) ?? {};
    this.flow?.settle(null);
    let settle: (query: string | null) => void = () => undefined;
    const query = new Promise<string>((resolve, reject) => {
      settle = (answer) => (answer === null ? reject('iptal') : resolve(answer));
    });
    query.catch(() => undefined);
    const address = `http://127.0.0.1:${ports && ports.length > 0 ? ports[0] : this.freePort}`;
    this.flow = { address, state, query, settle };
    return { adres: address };
  }

  private async openBrowser(address: string): Promise<null> {
    this.opened.push(address);
    const flow = this.flow;
    const response = await fetch(address, { redirect: 'manual' });
    const location = response.headers.get('location');
    if (!flow || !location) return null;
    const target = new URL(location);
    // The listener answers only its own port on the loopback, under either host name.
    if (target.port !== new URL(flow.address).port || !['127.0.0.1', 'localhost'].includes(target.hostname)) return null;
    // Given the page's state, the listener lets no other answer end the wait.
    if (flow.state !== undefined && target.searchParams.get('state') !== flow.state) return null;
    flow.settle(target.search.slice(1));
    return null;
  }

  private async waitForAnswer(): Promise<string> {
    const flow = this.flow;
    if (!flow) throw 'İzin isteği başlatılmadı.';
    this.flow = null;
    return flow.query;
  }
}

function entryName(args: unknown): string {
  const name = (args as { ad?: unknown } | undefined)?.ad;
  if (typeof name !== 'string' || !/^[a-z0-9-]{1,32}$/.test(name)) throw 'Geçersiz kayıt adı.';
  return name;
}
