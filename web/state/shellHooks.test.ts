// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../storage/ApiError';
import { installShellHooks } from './shellHooks';

const { readyToClose } = vi.hoisted(() => ({ readyToClose: vi.fn(async () => undefined) }));
vi.mock('./shellCommands', () => ({ readyToClose }));

afterEach(() => {
  vi.restoreAllMocks();
  readyToClose.mockClear();
  delete window.__kavrakKapat;
});

describe('the quit hook', () => {
  it.each([
    ['everything was written', null, null],
    ['edits are held by a blocked save', new ApiError(409, 'kaydedilmedi', 'Kaydedilemeyen değişiklikler var (1 sayfa).'), 'Kaydedilemeyen değişiklikler var (1 sayfa).'],
  ])('sends renames, flushes and tells the shell it may close when %s, saying what stayed unsaved', async (_case, failure, logged) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const order: string[] = [];
    installShellHooks(
      {
        flushAll: async () => {
          order.push('flush');
          if (failure) throw failure;
        },
      },
      async () => {
        order.push('renames');
        throw new Error('ağ yok');
      },
    );
    readyToClose.mockImplementation(async () => void order.push('ready'));
    await window.__kavrakKapat!();
    expect(order).toEqual(['renames', 'flush', 'ready']);
    expect(errors.mock.calls).toEqual(logged ? [['[yerel] kapanırken kaydedilemeyen değişiklikler kaldı:', logged]] : []);
  });
});
