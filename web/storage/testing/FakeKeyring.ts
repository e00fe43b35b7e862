import type { TreeKeyring } from '../TreeKeyring';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

/**
 * A key ring for tests: a lock is open while its id is in `open`; a sealed text has the real
 * `k1:<lock>:<box>` shape but its box is only the base64 of the text.
 */
export class FakeKeyring implements TreeKeyring {
  readonly open = new Set<string>();
  private readonly texts = new Map<string, string>();

  isOpen(lockId: string): boolean {
    return this.open.has(lockId);
  }

  readText(sealed: string): string | null {
    return this.texts.get(sealed) ?? null;
  }

  async sealText(lockId: string, text: string): Promise<string> {
    const sealed = `k1:${lockId}:${btoa(String.fromCharCode(...encoder.encode(text)))}`;
    if (this.isOpen(lockId)) this.texts.set(sealed, text);
    return sealed;
  }

  async warm(sealed: string[]): Promise<void> {
    for (const text of sealed) {
      const [, lock, box] = text.split(':');
      if (!this.isOpen(lock) || this.texts.has(text)) continue;
      this.texts.set(text, decoder.decode(Uint8Array.from(atob(box), (char) => char.charCodeAt(0))));
    }
  }

  /** Drops the key and what it opened. */
  close(lockId: string): void {
    this.open.delete(lockId);
    for (const sealed of [...this.texts.keys()]) if (sealed.startsWith(`k1:${lockId}:`)) this.texts.delete(sealed);
  }
}
