import { SyncError } from '../SyncError';

/** The kind and message an action fails with; a failure that is not a `SyncError` is rethrown, success fails the test. */
export async function syncFailure(action: Promise<unknown>): Promise<[string, string]> {
  try {
    await action;
  } catch (error) {
    if (!(error instanceof SyncError)) throw error;
    return [error.kind, error.message];
  }
  throw new Error('the action succeeded');
}
