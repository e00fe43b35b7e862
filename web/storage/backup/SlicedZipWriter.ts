import { Zip, ZipDeflate, ZipPassThrough } from 'fflate';
import type { EventLoopSlicer } from './EventLoopSlicer';

/** Bytes handed to the compressor in one step; small enough that a step stays well inside a slice. */
const CHUNK = 256 * 1024;

/**
 * A zip archive written entry by entry in small steps that yield to the event loop between them,
 * so that deflating a large backup never holds the window for long. Level 0 stores an entry as it
 * is; other levels deflate.
 */
export class SlicedZipWriter {
  private readonly parts: Uint8Array<ArrayBuffer>[] = [];
  private failure: Error | null = null;
  private done = false;
  private readonly zip = new Zip((error, data, final) => {
    if (error) this.failure = error;
    else this.parts.push(data as Uint8Array<ArrayBuffer>);
    if (final) this.done = true;
  });

  constructor(private readonly slicer: EventLoopSlicer) {}

  async add(name: string, bytes: Uint8Array, level: 0 | 6): Promise<void> {
    const entry = level === 0 ? new ZipPassThrough(name) : new ZipDeflate(name, { level });
    this.zip.add(entry);
    if (bytes.length === 0) entry.push(bytes, true);
    for (let at = 0; at < bytes.length; at += CHUNK) {
      entry.push(bytes.subarray(at, at + CHUNK), at + CHUNK >= bytes.length);
      await this.slicer.pause();
    }
    this.check();
  }

  /** Closes the archive; answers it as a zip blob. */
  finish(): Blob {
    this.zip.end();
    this.check();
    if (!this.done) throw new Error('zip not finished');
    return new Blob(this.parts, { type: 'application/zip' });
  }

  private check(): void {
    if (this.failure) throw this.failure;
  }
}
