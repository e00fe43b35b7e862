/** One HTTP request of a provider. */
export interface HttpRequest {
  method?: string;
  url: string;
  headers?: Record<string, string>;
  body?: string | Uint8Array;
  /** The most answer-body bytes to read; a longer body fails the exchange with an `OversizeError`. */
  limit?: number;
}

/** The answer: status, the headers with lower-case names, and the body. */
export interface HttpAnswer {
  status: number;
  headers: Record<string, string>;
  body: Uint8Array;
}

/**
 * Sends a request. Any HTTP status is an answer; only a request that could not be sent fails
 * (a relayed one with a `SyncError`, a direct one with whatever the transport throws).
 */
export type HttpSend = (request: HttpRequest) => Promise<HttpAnswer>;

const decoder = new TextDecoder();

/** The body parsed as a JSON object; an empty object when it is not one. */
export function jsonBody(answer: HttpAnswer): Record<string, unknown> {
  try {
    const value: unknown = JSON.parse(decoder.decode(answer.body));
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

/** The body as text. */
export function textBody(answer: HttpAnswer): string {
  return decoder.decode(answer.body);
}

/** The value when it is a text, else "". */
export function textOf(value: unknown): string {
  return typeof value === 'string' ? value : '';
}
