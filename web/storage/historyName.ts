import { DOC_SUFFIX } from './folderLayout';

const HISTORY_STEM = /^(\d{10,16})-[A-Za-z0-9]{1,16}$/;

/** Whether `versionId` (a history file name without `.yjs`) has the `<time>-<device>` form. */
export function isVersionId(versionId: string): boolean {
  return HISTORY_STEM.test(versionId);
}

/**
 * The snapshot time in milliseconds that a history file name `<time>-<device>.yjs` carries, or 0
 * when the name is not of that form; history listings skip names of time 0.
 */
export function historyTime(name: string): number {
  if (!name.endsWith(DOC_SUFFIX)) return 0;
  const match = HISTORY_STEM.exec(name.slice(0, -DOC_SUFFIX.length));
  return match ? Number(match[1]) : 0;
}

/** The history file name of a snapshot taken at `time` by `device`. */
export function historyFileName(time: number, device: string): string {
  return `${time}-${device}${DOC_SUFFIX}`;
}
