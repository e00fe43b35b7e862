import { Zip, ZipDeflate, ZipPassThrough } from 'fflate';
import type { EventLoopSlicer } from './EventLoopSlicer';

/** Bytes handed to the compressor in one step; small enough that a step stays well inside a slice. */
const CHUNK = 64 * 1024;
/** Written bytes gathered into one blob part, so that closing the archive joins few parts. */
const PART = 4 * 1024 * 1024;

const encoder = new TextEncoder();
const UNIX = 3;
/** Unix mode bits of a regular file readable by all, writable by its owner, in the upper half. */
const REGULAR_FILE = 0o100644 * 0x10000;

/**
 * A zip archive written entry by entry in small steps that yield to the event loop between them,
 * so that deflating a large backup never holds the window for long. Level 0 stores an entry as it
 * is; level 6 deflates it.
 */
export class SlicedZipWriter {
  private readonly parts: Blob[] = [];
  private pending: Uint8Array<ArrayBuffer>[] = [];
  private pendingBytes = 0;
  private failure: Error | null = null;
  private done = false;
  private readonly zip = new Zip((error, data, final) => {
    if (error) this.failure = error;
    else {
      this.pending.push(data as Uint8Array<ArrayBuffer>);
      this.pendingBytes += data.length;
    }
    if (final) this.done = true;
  });

  constructor(private readonly slicer: EventLoopSlicer) {}

  /** Adds an entry made of `pieces` in order; text pieces are written as UTF-8. */
  async add(name: string, pieces: Iterable<Uint8Array | string>, level: 0 | 6): Promise<void> {
    const entry = level === 0 ? new ZipPassThrough(name) : new ZipDeflate(name, { level });
    // Made on Unix as a plain rw-r--r-- file: Info-ZIP's unzip translates names of entries made
    // on FAT from the DOS code page even when they are flagged UTF-8, which garbles Turkish letters.
    entry.os = UNIX;
    entry.attrs = REGULAR_FILE;
    this.zip.add(entry);
    for (const piece of pieces) {
      const bytes = typeof piece === 'string' ? encoder.encode(piece) : piece;
      for (let at = 0; at < bytes.length; at += CHUNK) {
        entry.push(bytes.subarray(at, at + CHUNK));
        await this.step();
      }
    }
    entry.push(new Uint8Array(0), true);
    await this.step();
  }

  /** Closes the archive; answers it as a zip blob. */
  async finish(): Promise<Blob> {
    this.gather();
    await this.slicer.pause();
    this.zip.end();
    this.check();
    if (!this.done) throw new Error('zip not finished');
    this.gather();
    // A blob made of blobs refers to them; the archive is never copied as a whole.
    return new Blob(this.parts, { type: 'application/zip' });
  }

  private async step(): Promise<void> {
    this.check();
    if (this.pendingBytes >= PART) this.gather();
    await this.slicer.pause();
  }

  private gather(): void {
    if (this.pending.length === 0) return;
    // One copy into a plain array: building a blob from thousands of small pieces is slow in some engines.
    const joined = new Uint8Array(this.pendingBytes);
    let at = 0;
    for (const piece of this.pending) {
      joined.set(piece, at);
      at += piece.length;
    }
    this.parts.push(new Blob([joined]));
    this.pending = [];
    this.pendingBytes = 0;
  }

  private check(): void {
    if (this.failure) throw this.failure;
  }
}
