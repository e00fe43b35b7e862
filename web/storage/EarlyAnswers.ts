/** Where the page's early script (web/static/public/early.js) leaves its calls, keyed "<command> <path>". */
const GLOBAL_NAME = '__velintoEarlyAnswers';

/**
 * Answers of bridge calls started before the main script ran, so the first calls of the notes
 * storage need not wait for them. Each answer stands for one call only, and all are forgotten
 * once the folder was changed from here: a later call then asks the shell again.
 */
export class EarlyAnswers {
  private answers: Map<string, Promise<unknown>> | null;

  constructor(answers: Record<string, Promise<unknown>> = {}) {
    this.answers = new Map(Object.entries(answers));
  }

  /** The answer for `command` on `subject`, once; undefined when there is none (left). */
  take(command: string, subject: string): Promise<unknown> | undefined {
    const key = `${command} ${subject}`;
    const answer = this.answers?.get(key);
    if (answer) this.answers!.delete(key);
    return answer;
  }

  /** Forgets every answer not yet taken. */
  drop(): void {
    this.answers = null;
  }
}

/** What the early script read of the kept tree listings: the notes folder's record as stored, if it could read one. */
export interface EarlyKeptTree {
  folder: string;
  value: unknown;
}

const KEPT_TREE_NAME = '__velintoKeptTree';

/**
 * The early script's read of the tree listing kept for the notes folder, handed out to the first
 * caller only; null outside the shell (nothing was read early).
 */
export function takeEarlyKeptTree(): Promise<EarlyKeptTree | null> | null {
  const holder = globalThis as Record<string, unknown>;
  const kept = holder[KEPT_TREE_NAME];
  if (!(kept instanceof Promise)) return null;
  delete holder[KEPT_TREE_NAME];
  return kept.catch(() => null) as Promise<EarlyKeptTree | null>;
}

/** The early script's answers, handed out to the first caller only (none outside the shell). */
export function takeEarlyAnswers(): EarlyAnswers {
  const holder = globalThis as Record<string, unknown>;
  const answers = holder[GLOBAL_NAME];
  if (!answers || typeof answers !== 'object') return new EarlyAnswers();
  delete holder[GLOBAL_NAME];
  return new EarlyAnswers(answers as Record<string, Promise<unknown>>);
}
