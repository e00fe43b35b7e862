import type { ShellInvoke } from '../../storage/shellInvoke';
import { SyncError } from '../SyncError';
import { shellText } from './shellText';

/** The vault entry that holds the drive connection. */
const ENTRY = 'drive';

/**
 * The drive connection's entry in the shell's vault. A rejected call fails with a `SyncError`
 * carrying the shell's text (or `fallback` when it sent none), so callers can show it.
 */
export class DriveVault {
  constructor(private readonly invoke: ShellInvoke) {}

  /** The stored text, or null when there is none (or it could not be opened). */
  async read(): Promise<string | null> {
    const answer = await this.call('kasa_oku', { ad: ENTRY }, 'Bağlantı bilgisi okunamadı.');
    return typeof answer === 'string' ? answer : null;
  }

  async write(text: string): Promise<void> {
    await this.call('kasa_yaz', { ad: ENTRY, deger: text }, 'Bağlantı bilgisi kaydedilemedi.');
  }

  async clear(): Promise<void> {
    await this.call('kasa_sil', { ad: ENTRY }, 'Bağlantı bilgisi silinemedi.');
  }

  private async call(command: string, args: Record<string, unknown>, fallback: string): Promise<unknown> {
    try {
      return await this.invoke(command, args);
    } catch (reason) {
      throw new SyncError(shellText(reason, fallback), 'fatal');
    }
  }
}
