import { getBackend, localRequest } from './getBackend';
import type { LocalBackend } from './LocalBackend';

let serviceLoaded: Promise<unknown> | null = null;

/**
 * The local notes service, once its module is loaded (loading it registers how the service is
 * built); the first call loads it.
 */
export async function localService(): Promise<LocalBackend> {
  serviceLoaded ??= import('./LocalBackend');
  await serviceLoaded;
  return getBackend();
}

/**
 * Every request of the application: hands it to the local service's router, loading the
 * service's module on first use. The answer or the failure comes back unchanged.
 */
export async function request(method: string, path: string, body?: unknown, form?: FormData): Promise<unknown> {
  await localService();
  return localRequest(method, path, body, form);
}
