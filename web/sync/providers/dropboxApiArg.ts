/**
 * The JSON of a `Dropbox-API-Arg` header, kept ASCII: every character from U+007F to U+FFFF is
 * written as a \u escape with four lower-case hex digits (an astral character becomes its two
 * surrogate escapes), as Dropbox documents for HTTP headers.
 */
export function dropboxApiArg(value: unknown): string {
  return JSON.stringify(value).replace(/[\u007f-\uffff]/g, (char) => `\\u${char.charCodeAt(0).toString(16).padStart(4, '0')}`);
}
