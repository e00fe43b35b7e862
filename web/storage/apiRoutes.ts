import type { BackupDocument } from './backupExport';
import type { BoardPage, LocalInfo, TrashListing } from './LocalBackend';
import type { NotebookView } from './notebookOperations';
import type { PageVersion } from './PageHistory';
import type { ImportCounts } from './planImport';
import type { RestorePlan } from './restoreJournal';
import type { SearchAnswer } from './searchPages';
import type { SectionView } from './sectionOperations';
import type { PageView } from './TreeCore';
import type { TreeView } from './treeView';

/** Methods of the request vocabulary. */
export type ApiMethod = 'GET' | 'POST' | 'PATCH' | 'DELETE';

/** What most changes answer. */
export interface Ok {
  ok: true;
}

/** The signed-in user and the features of the notes service. */
export interface AuthMe {
  user: { id: string; email: string; displayName: string };
  features: { signup: boolean; google: boolean; password: boolean; local: boolean; locks: boolean };
}

/** One way of calling a route: the body it takes and what it answers for it. */
export interface Call<Body, Answer> {
  body: Body;
  answer: Answer;
}

/** The first step of setting a lock: the password; answers the recovery key, shown once. */
export interface LockSetPassword {
  password: string;
}
/** The second step of setting a lock, after the recovery key was shown. */
export interface LockSetConfirm {
  confirm: true;
}
/** Opening a lock with its password. */
export interface UnlockWithPassword {
  password: string;
}
/** Opening a lock with the recovery key, which sets a new password. */
export interface UnlockWithRecoveryKey {
  recoveryKey: string;
  newPassword: string;
}
/** Changing a lock's password. */
export interface ChangeLockPassword {
  password: string;
  newPassword: string;
}
/** Removing a lock. */
export interface RemoveLock {
  password: string;
}

/** A batch of a restored backup (its records are checked by the service). */
export interface ImportBatch {
  notebooks?: unknown[];
  sections?: unknown[];
  pages?: unknown[];
}

/**
 * The whole request vocabulary of the notes service: each route's method and path pattern
 * (`:name` is one path part; a pattern with `?name=value` also needs that query) with the bodies
 * it takes and what it answers. The router serves exactly these rows, in this order, and the
 * request client accepts only paths that one of them matches, so a request for a route that
 * does not exist, or with a body it does not take, fails the type check.
 */
export interface ApiRoutes {
  'GET /api/auth/me': Call<void, AuthMe>;
  'POST /api/auth/logout': Call<void, Ok>;
  'GET /api/local': Call<void, LocalInfo>;
  'GET /api/tree': Call<void, TreeView>;
  'POST /api/locks/close': Call<void, Ok & { closed: number }>;
  'POST /api/notebooks': Call<{ id?: string; name: string }, NotebookView>;
  'PATCH /api/notebooks/:id': Call<{ name?: string; position?: number }, NotebookView>;
  'DELETE /api/notebooks/:id': Call<void, Ok>;
  'POST /api/sections': Call<{ id?: string; notebookId?: string; parentId?: string | null; name: string; color?: string }, SectionView>;
  'POST /api/sections/:id/lock': Call<LockSetPassword, { recoveryKey: string }> | Call<LockSetConfirm, Ok>;
  'POST /api/sections/:id/unlock': Call<UnlockWithPassword | UnlockWithRecoveryKey, Ok>;
  'POST /api/sections/:id/close': Call<void, Ok>;
  'POST /api/sections/:id/password': Call<ChangeLockPassword, Ok>;
  'PATCH /api/sections/:id': Call<{ name?: string; color?: string; position?: number; parentId?: string | null }, SectionView>;
  'DELETE /api/sections/:id/lock': Call<RemoveLock, Ok>;
  'DELETE /api/sections/:id': Call<void, Ok>;
  'GET /api/pages/:id/versions': Call<void, { versions: PageVersion[] }>;
  'POST /api/pages': Call<{ id?: string; sectionId: string; parentId?: string | null; title?: string }, PageView>;
  'POST /api/pages/:id/restore': Call<void, Ok>;
  'POST /api/pages/:id/versions/:version/restore': Call<void, Ok>;
  'PATCH /api/pages/:id': Call<{ title?: string; position?: number; sectionId?: string; parentId?: string | null }, PageView>;
  'DELETE /api/pages/:id?permanent=1': Call<void, Ok>;
  'DELETE /api/pages/:id': Call<void, Ok & { deleted: string[] }>;
  'GET /api/trash': Call<void, { pages: TrashListing[] }>;
  'DELETE /api/trash': Call<void, Ok & { deleted: number }>;
  'GET /api/search': Call<void, SearchAnswer>;
  'GET /api/board': Call<void, { pages: BoardPage[] }>;
  'GET /api/export': Call<void, BackupDocument>;
  'POST /api/import?restore=begin': Call<RestorePlan, Ok>;
  'POST /api/import?restore=end': Call<void, Ok>;
  'POST /api/import': Call<ImportBatch, Ok & ImportCounts>;
  'POST /api/files': Call<FormData, { id: string; url: string }>;
}

/** A route's name: its method and path pattern. */
export type RouteName = keyof ApiRoutes;

/** The paths a pattern stands for: every `:name` part is any text. */
type PatternPath<S extends string> = S extends `:${string}/${infer Rest}`
  ? `${string}/${PatternPath<Rest>}`
  : S extends `:${string}?${infer Query}`
    ? `${string}?${Query}`
    : S extends `:${string}`
      ? string
      : S extends `${infer Head}/${infer Rest}`
        ? `${Head}/${PatternPath<Rest>}`
        : S;

/** The paths a route serves; a route without a query condition takes (and ignores) any query. */
export type RoutePath<K extends RouteName> = K extends `${ApiMethod} ${infer Pattern}`
  ? Pattern extends `${string}?${string}`
    ? PatternPath<Pattern>
    : PatternPath<Pattern> | `${PatternPath<Pattern>}?${string}`
  : never;

type RoutesOf<M extends ApiMethod> = Extract<RouteName, `${M} ${string}`>;

/** Every path some route of the method serves. */
export type ApiPath<M extends ApiMethod> = RoutePath<RoutesOf<M>>;

type Matching<M extends ApiMethod, P extends string> = { [K in RoutesOf<M>]: P extends RoutePath<K> ? K : never }[RoutesOf<M>];

/** Of the routes matching a path, the most specific: `/pages/:id?permanent=1` before `/pages/:id`, `/sections/:id/lock` before `/sections/:id`. */
type MostSpecific<Ks extends RouteName> = {
  [K in Ks]: { [J in Ks]: [RoutePath<K>] extends [RoutePath<J>] ? true : false }[Ks] extends true ? K : never;
}[Ks];

/** The route that serves a path of the method. */
export type RouteFor<M extends ApiMethod, P extends string> = MostSpecific<Matching<M, P>>;

/** The bodies the route serving the path takes. */
export type ApiBody<M extends ApiMethod, P extends string> = ApiRoutes[RouteFor<M, P>]['body'];

type AnswerFor<C, B> = C extends Call<infer Body, infer Answer> ? ([B] extends [Body] ? Answer : never) : never;

/** What the route serving the path answers for the body given (for any of its bodies when that is not known). */
export type ApiAnswer<M extends ApiMethod, P extends string, B = ApiBody<M, P>> = [AnswerFor<ApiRoutes[RouteFor<M, P>], B>] extends [never]
  ? ApiRoutes[RouteFor<M, P>]['answer']
  : AnswerFor<ApiRoutes[RouteFor<M, P>], B>;
