/**
 * Runs tasks strictly one after another. A failed task does not stop the ones behind it; its
 * failure reaches only its own caller.
 */
export class TaskQueue {
  private tail: Promise<unknown> = Promise.resolve();

  /** Runs `task` after every task queued before it; answers the task's own result or failure. */
  run<T>(task: () => Promise<T>): Promise<T> {
    const result = this.tail.then(task);
    this.tail = result.catch(() => undefined);
    return result;
  }

  /** Settles once every task queued so far has ended, whatever their outcome. */
  async idle(): Promise<void> {
    await this.tail;
  }
}
