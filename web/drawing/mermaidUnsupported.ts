/** What the whiteboard's text-to-diagram dialog shows for any Mermaid text. */
export const MERMAID_UNSUPPORTED = 'Bu uygulamada Mermaid desteği yok.';

/**
 * Stands in for the whiteboard's Mermaid converter, which the bundle does not carry (the build
 * aliases the converter's module to this one). Refusing every text makes the dialog show the
 * message and insert nothing, and makes pasted diagram text land on the canvas as plain text.
 */
export async function parseMermaidToExcalidraw(_definition: string, _config?: unknown): Promise<never> {
  throw new Error(MERMAID_UNSUPPORTED);
}
