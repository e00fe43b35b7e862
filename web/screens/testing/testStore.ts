import { AppStore, type Api } from '../../state/AppStore';
import type { NotebookRow, PageRow, SectionRow } from '../../state/types';

/** A request the recording interface was asked. */
export interface Call {
  method: string;
  path: string;
  body?: unknown;
}

/** A data interface that records every call and answers `{}` (or what `answer` gives). */
export function recordingApi(answer: (call: Call) => unknown = () => ({})): Api & { calls: Call[] } {
  const calls: Call[] = [];
  // Answers whatever the test hands back, whatever type the route table gives the request.
  const call =
    (method: string) =>
    async <T>(path: string, body?: unknown): Promise<T> => {
      const made = { method, path, body };
      calls.push(made);
      return answer(made) as T;
    };
  return { calls, get: call('GET'), post: call('POST'), patch: call('PATCH'), del: call('DELETE') };
}

/** A store over the recording interface, with a signed-in user and the given tree loaded. */
export function storeWith(
  tree: { notebooks?: NotebookRow[]; sections?: SectionRow[]; pages?: PageRow[] },
  api = recordingApi(),
): { store: AppStore; api: ReturnType<typeof recordingApi> } {
  const store = new AppStore({ api, startLocal: async () => undefined });
  store.set({
    authReady: true,
    treeLoaded: true,
    user: { id: 'u', email: '', displayName: '' },
    notebooks: tree.notebooks ?? [],
    sections: tree.sections ?? [],
    pages: tree.pages ?? [],
    notebookId: tree.notebooks?.[0]?.id ?? null,
    sectionId: tree.sections?.find((s) => s.parentId === null)?.id ?? null,
  });
  return { store, api };
}
