import { describe, expect, it } from 'vitest';
import { TaskQueue } from './TaskQueue';

describe('TaskQueue', () => {
  it('runs tasks one after another; a failure reaches only its caller', async () => {
    const queue = new TaskQueue();
    const log: string[] = [];
    const slow = queue.run(async () => {
      log.push('a start');
      await new Promise((resolve) => setTimeout(resolve, 5));
      log.push('a end');
      return 'a';
    });
    const failing = queue.run(async () => {
      log.push('b');
      throw new Error('b failed');
    });
    const after = queue.run(async () => {
      log.push('c');
      return 'c';
    });
    await expect(slow).resolves.toBe('a');
    await expect(failing).rejects.toThrow('b failed');
    await expect(after).resolves.toBe('c');
    await queue.idle();
    expect(log).toEqual(['a start', 'a end', 'b', 'c']);
  });
});
