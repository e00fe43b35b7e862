import type { BackupDocument } from '../backupExport';

/**
 * The text of `yedek.json` in pieces: together exactly `JSON.stringify(doc, null, 1)` and a line
 * feed, but produced one list element at a time, so that a large backup is never serialised (and
 * held) in one long step.
 */
export function* backupJsonPieces(doc: BackupDocument): Generator<string> {
  const entries = Object.entries(doc).filter(([, value]) => value !== undefined && typeof value !== 'function');
  yield '{';
  for (const [i, [key, value]] of entries.entries()) {
    const head = `${i === 0 ? '' : ','}\n ${JSON.stringify(key)}: `;
    if (!Array.isArray(value) || value.length === 0) {
      yield head + indent(JSON.stringify(value, null, 1), ' ');
      continue;
    }
    yield `${head}[`;
    for (const [n, element] of value.entries()) yield `${n === 0 ? '' : ','}\n  ${indent(JSON.stringify(element, null, 1) ?? 'null', '  ')}`;
    yield '\n ]';
  }
  yield '\n}\n';
}

/** `text` with every line after the first indented by `by`; JSON text has no line feed inside its strings. */
function indent(text: string, by: string): string {
  return text.replaceAll('\n', `\n${by}`);
}
