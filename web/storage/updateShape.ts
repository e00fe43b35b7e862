/**
 * Whether a Yjs update (the first encoding, as `Y.encodeStateAsUpdate` writes it) reads whole:
 * its structs and then its delete set, every one ending within the bytes. Nothing is built while
 * reading, so checking a large update costs little next to decoding it.
 *
 * Only the layout is checked: the texts, JSON and type references inside structs are left to Yjs,
 * which reads all structs before it changes a document, so such faults never half-apply. What
 * Yjs reads only after changing the document, the delete set, must be there whole.
 */
export function readsWhole(update: Uint8Array): boolean {
  try {
    const reader = new ShapeReader(update);
    reader.structs();
    reader.deleteSet();
    return true;
  } catch {
    return false;
  }
}

// The struct info byte: the low five bits name the content, the high three what follows.
const CONTENT_BITS = 0b11111;
const HAS_ORIGIN = 0x80;
const HAS_RIGHT_ORIGIN = 0x40;
const HAS_PARENT_SUB = 0x20;
const SKIP = 10;

// Content kinds with their own layout; the rest read nothing beyond their struct.
const CONTENT_DELETED = 1;
const CONTENT_JSON = 2;
const CONTENT_BINARY = 3;
const CONTENT_STRING = 4;
const CONTENT_EMBED = 5;
const CONTENT_FORMAT = 6;
const CONTENT_TYPE = 7;
const CONTENT_ANY = 8;
const CONTENT_DOC = 9;
// Shared types named by a key: XML elements and hooks.
const KEYED_TYPES = new Set([3, 5]);

class ShapeFault extends Error {}

class ShapeReader {
  private pos = 0;

  constructor(private readonly bytes: Uint8Array) {}

  structs(): void {
    for (let clients = this.uint(); clients > 0; clients--) {
      let count = this.uint();
      this.uint(); // client
      this.uint(); // first clock
      for (; count > 0; count--) this.struct();
    }
  }

  deleteSet(): void {
    for (let clients = this.uint(); clients > 0; clients--) {
      this.uint(); // client
      for (let ranges = this.uint(); ranges > 0; ranges--) {
        this.uint(); // clock
        this.uint(); // length
      }
    }
  }

  private struct(): void {
    const info = this.byte();
    const content = info & CONTENT_BITS;
    if (info === SKIP || content === 0) {
      this.uint(); // length skipped or garbage-collected
      return;
    }
    if (info & HAS_ORIGIN) this.id();
    if (info & HAS_RIGHT_ORIGIN) this.id();
    if ((info & (HAS_ORIGIN | HAS_RIGHT_ORIGIN)) === 0) {
      // The parent: a root type's name, or the id of the item holding the type.
      if (this.uint() === 1) this.text();
      else this.id();
      if (info & HAS_PARENT_SUB) this.text();
    }
    this.content(content);
  }

  private content(kind: number): void {
    switch (kind) {
      case CONTENT_DELETED:
        this.uint();
        return;
      case CONTENT_JSON:
        for (let n = this.uint(); n > 0; n--) this.text();
        return;
      case CONTENT_BINARY:
      case CONTENT_STRING:
      case CONTENT_EMBED:
        this.text();
        return;
      case CONTENT_FORMAT:
        this.text();
        this.text();
        return;
      case CONTENT_TYPE:
        if (KEYED_TYPES.has(this.uint())) this.text();
        return;
      case CONTENT_ANY:
        for (let n = this.uint(); n > 0; n--) this.any();
        return;
      case CONTENT_DOC:
        this.text();
        this.any();
        return;
      default:
        throw new ShapeFault(`unknown content ${kind}`);
    }
  }

  /** A value of lib0's `writeAny`: its tag, then what that kind of value holds. */
  private any(): void {
    const tag = this.byte();
    switch (tag) {
      case 127: // undefined
      case 126: // null
      case 121: // false
      case 120: // true
        return;
      case 125: // integer, with the sign in its first byte
        this.uint();
        return;
      case 124:
        this.skip(4);
        return;
      case 123:
      case 122:
        this.skip(8);
        return;
      case 119: // text
      case 116: // bytes
        this.text();
        return;
      case 118:
        for (let n = this.uint(); n > 0; n--) {
          this.text();
          this.any();
        }
        return;
      case 117:
        for (let n = this.uint(); n > 0; n--) this.any();
        return;
      default:
        throw new ShapeFault(`unknown value ${tag}`);
    }
  }

  private id(): void {
    this.uint();
    this.uint();
  }

  /** Length-prefixed bytes: a text, a key, JSON or a binary. */
  private text(): void {
    this.skip(this.uint());
  }

  private skip(length: number): void {
    if (length > this.bytes.length - this.pos) throw new ShapeFault('cut off');
    this.pos += length;
  }

  private byte(): number {
    if (this.pos >= this.bytes.length) throw new ShapeFault('cut off');
    return this.bytes[this.pos++];
  }

  /** A variable-length unsigned integer, seven bits a byte, low bits first. */
  private uint(): number {
    let value = 0;
    let scale = 1;
    for (;;) {
      const byte = this.byte();
      value += (byte & 0x7f) * scale;
      if (byte < 0x80) return value;
      scale *= 128;
      if (value > Number.MAX_SAFE_INTEGER) throw new ShapeFault('number too large');
    }
  }
}
