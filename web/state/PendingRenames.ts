/** How long a page title waits after its last change before it is sent. */
export const RENAME_DELAY_MS = 450;

/**
 * Page renames waiting to be sent: each page's last title goes out once, 450 ms after its last
 * change, or at once on {@link flush}. The timer and an explicit flush share one send.
 */
export class PendingRenames {
  private readonly waiting = new Map<string, { title: string; timer: ReturnType<typeof setTimeout> }>();

  constructor(private readonly send: (pageId: string, title: string) => Promise<void>) {}

  /** Records a title; a new rename of the same page restarts its wait. */
  schedule(pageId: string, title: string): void {
    const previous = this.waiting.get(pageId);
    if (previous) clearTimeout(previous.timer);
    const timer = setTimeout(() => void this.sendOne(pageId), RENAME_DELAY_MS);
    this.waiting.set(pageId, { title, timer });
  }

  /** The title typed for a page whose rename has not been sent yet. */
  titleOf(pageId: string): string | undefined {
    return this.waiting.get(pageId)?.title;
  }

  get size(): number {
    return this.waiting.size;
  }

  /** Sends every waiting rename now and waits for all answers; failures are the sender's to report. */
  async flush(): Promise<void> {
    await Promise.all([...this.waiting.keys()].map((id) => this.sendOne(id)));
  }

  private async sendOne(pageId: string): Promise<void> {
    const entry = this.waiting.get(pageId);
    if (!entry) return;
    clearTimeout(entry.timer);
    this.waiting.delete(pageId);
    await this.send(pageId, entry.title);
  }
}
