import { resetBackend } from './getBackend';
import type { LocalBackend } from './LocalBackend';
import { localService } from './request';
import { shellInvoke } from './shellInvoke';

/**
 * Starts the local notes service when the page runs inside the shell, and answers it once its
 * start-up is done; outside the shell answers null. A failed start-up forgets the service, so
 * that the next attempt builds a fresh one, and fails with the start-up's failure.
 */
export async function startLocalService(): Promise<LocalBackend | null> {
  if (!shellInvoke()) return null;
  const backend = await localService();
  try {
    await backend.ready;
  } catch (error) {
    resetBackend();
    throw error;
  }
  return backend;
}
