import type { ShellInvoke } from '../../storage/shellInvoke';

/** The vault entry that holds the drive connection. */
const ENTRY = 'drive';

/** The drive connection's entry in the shell's vault; failures reject with the shell's text. */
export class DriveVault {
  constructor(private readonly invoke: ShellInvoke) {}

  /** The stored text, or null when there is none (or it could not be opened). */
  async read(): Promise<string | null> {
    const answer = await this.invoke('kasa_oku', { ad: ENTRY });
    return typeof answer === 'string' ? answer : null;
  }

  async write(text: string): Promise<void> {
    await this.invoke('kasa_yaz', { ad: ENTRY, deger: text });
  }

  async clear(): Promise<void> {
    await this.invoke('kasa_sil', { ad: ENTRY });
  }
}
