// Where a process's memory lies, from /proc/<pid>/smaps: each mapping's proportional (PSS) and
// private share, grouped by what backs it (the program's own heaps, WebKit's and the other
// libraries, fonts, shared memory such as painted tiles), so a change can be aimed at the
// part that holds the most.
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';

export interface MappingUse {
  pssKiB: number;
  privateKiB: number;
}

/**
 * The group a mapping belongs to, from its smaps header line's path (empty for anonymous
 * memory). Libraries keep their own name, without the version, so WebKit's libraries stand apart.
 */
export function mappingKind(path: string): string {
  if (path === '' || path === '[anon]' || path.startsWith('[anon:')) return 'anonymous';
  if (path === '[heap]') return 'heap (brk)';
  if (path.startsWith('[stack')) return 'stacks';
  if (path.startsWith('[')) return path; // [vdso], [vvar] and the like
  if (path.startsWith('/memfd:') || path.startsWith('/dev/shm/')) return 'shared memory';
  if (/\.(ttf|otf|ttc|pfb|woff2?)$/i.test(path)) return 'font files';
  if (path.includes('/fontconfig/')) return 'fontconfig caches';
  const name = basename(path.replace(/ \(deleted\)$/, ''));
  const library = name.match(/^(lib[^.]+)\.so/);
  if (library) return library[1];
  return name;
}

/** The header line of a mapping: an address range, then permissions, offset, device, inode, path. */
const HEADER = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/;

/** PSS and private memory by mapping kind, from the text of an smaps file. */
export function parseSmaps(text: string): Map<string, MappingUse> {
  const kinds = new Map<string, MappingUse>();
  let current: MappingUse | undefined;
  for (const line of text.split('\n')) {
    const header = line.match(HEADER);
    if (header) {
      const kind = mappingKind(header[1].trim());
      current = kinds.get(kind) ?? { pssKiB: 0, privateKiB: 0 };
      kinds.set(kind, current);
      continue;
    }
    const field = line.match(/^(Pss|Private_Clean|Private_Dirty):\s+(\d+) kB/);
    if (!field || !current) continue;
    if (field[1] === 'Pss') current.pssKiB += Number(field[2]);
    else current.privateKiB += Number(field[2]);
  }
  return kinds;
}

/** The memory of a running process by mapping kind; empty when it has ended. */
export function processMemoryMap(pid: number): Map<string, MappingUse> {
  try {
    return parseSmaps(readFileSync(`/proc/${pid}/smaps`, 'utf8'));
  } catch {
    return new Map();
  }
}

/** The `count` largest kinds by PSS, the rest summed as "other", as lines of a report. */
export function describeMemoryMap(kinds: Map<string, MappingUse>, count = 8): string[] {
  const sorted = [...kinds].sort((a, b) => b[1].pssKiB - a[1].pssKiB);
  const mib = (kib: number) => (kib / 1024).toFixed(1);
  const rest = sorted.slice(count).reduce((sum, [, use]) => ({ pssKiB: sum.pssKiB + use.pssKiB, privateKiB: sum.privateKiB + use.privateKiB }), {
    pssKiB: 0,
    privateKiB: 0,
  });
  return [...sorted.slice(0, count), ['other', rest] as const].map(
    ([kind, use]) => `${kind}: PSS ${mib(use.pssKiB)} MiB, private ${mib(use.privateKiB)} MiB`,
  );
}
