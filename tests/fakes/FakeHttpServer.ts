import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { Socket } from 'node:net';

/** One request as the fake saw it. */
export interface SeenRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  headers: Record<string, string | string[] | undefined>;
  body: Buffer;
}

/** A failure the next matching requests get instead of their answer. */
export interface Fault {
  /** Which requests: path prefix (default: all). */
  path?: string;
  /** Answer with this status (and `body`, default a small JSON error), or never answer ("hang"). */
  status?: number | 'hang';
  body?: string;
  headers?: Record<string, string>;
  /** How many requests get it (default 1). */
  times?: number;
}

/** An answer of a route. */
export interface Reply {
  status: number;
  headers?: Record<string, string>;
  body?: string | Uint8Array;
}

/**
 * A small HTTP server on 127.0.0.1 for the cloud fakes: it logs every request, injects faults
 * ahead of the routes and never leaves a hung connection behind on `close()`.
 */
export abstract class FakeHttpServer {
  /** Every request, oldest first. */
  readonly requests: SeenRequest[] = [];
  private readonly faults: Fault[] = [];
  private readonly sockets = new Set<Socket>();
  private server: Server | null = null;
  origin = '';

  async start(): Promise<this> {
    const server = createServer((request, response) => void this.serve(request, response));
    server.on('connection', (socket) => {
      this.sockets.add(socket);
      socket.on('close', () => this.sockets.delete(socket));
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const address = server.address();
    if (typeof address !== 'object' || address === null) throw new Error('no address');
    this.origin = `http://127.0.0.1:${address.port}`;
    this.server = server;
    return this;
  }

  async close(): Promise<void> {
    for (const socket of this.sockets) socket.destroy();
    await new Promise<void>((resolve) => (this.server ? this.server.close(() => resolve()) : resolve()));
    this.server = null;
  }

  /** Makes the next matching requests fail. */
  inject(fault: Fault): void {
    this.faults.push({ path: '', status: 500, times: 1, ...fault });
  }

  /** The logged requests whose path starts with `prefix`. */
  seen(prefix: string): SeenRequest[] {
    return this.requests.filter((request) => request.path.startsWith(prefix));
  }

  /** Answers one request. */
  protected abstract route(request: SeenRequest): Promise<Reply> | Reply;

  private async serve(incoming: IncomingMessage, response: ServerResponse): Promise<void> {
    // A page calls the fakes from its own origin, as it calls the real services, which allow
    // that: preflights are answered here, before the log and the faults, and every answer
    // names the caller's origin.
    const origin = incoming.headers.origin;
    const cors: Record<string, string> = origin ? { 'Access-Control-Allow-Origin': origin, 'Access-Control-Expose-Headers': 'Location' } : {};
    const preflight = incoming.headers['access-control-request-method'];
    if (incoming.method === 'OPTIONS' && preflight) {
      response.writeHead(204, {
        ...cors,
        'Access-Control-Allow-Methods': String(preflight),
        'Access-Control-Allow-Headers': String(incoming.headers['access-control-request-headers'] ?? ''),
        'Access-Control-Max-Age': '600',
      });
      response.end();
      return;
    }
    const chunks: Buffer[] = [];
    for await (const chunk of incoming) chunks.push(chunk as Buffer);
    const url = new URL(incoming.url ?? '/', this.origin);
    const request: SeenRequest = {
      method: incoming.method ?? 'GET',
      path: url.pathname,
      query: url.searchParams,
      headers: incoming.headers,
      body: Buffer.concat(chunks),
    };
    this.requests.push(request);
    const fault = this.faults.find((candidate) => request.path.startsWith(candidate.path ?? ''));
    let reply: Reply;
    if (fault) {
      fault.times = (fault.times ?? 1) - 1;
      if (fault.times <= 0) this.faults.splice(this.faults.indexOf(fault), 1);
      if (fault.status === 'hang') return;
      reply = {
        status: fault.status ?? 500,
        headers: { 'Content-Type': 'application/json', ...fault.headers },
        body: fault.body ?? JSON.stringify({ error: 'injected' }),
      };
    } else {
      try {
        reply = await this.route(request);
      } catch (error) {
        reply = { status: 500, body: String(error) };
      }
    }
    response.writeHead(reply.status, { ...cors, ...reply.headers });
    response.end(reply.body === undefined ? undefined : Buffer.from(reply.body));
  }
}

/** A JSON answer. */
export function json(status: number, value: unknown, headers: Record<string, string> = {}): Reply {
  return { status, headers: { 'Content-Type': 'application/json', ...headers }, body: JSON.stringify(value) };
}

/** The request's body as a JSON value, or undefined when it is not JSON. */
export function bodyJson(request: SeenRequest): unknown {
  try {
    return JSON.parse(request.body.toString('utf8'));
  } catch {
    return undefined;
  }
}

/** A request header as one text ("" when absent). */
export function header(request: SeenRequest, name: string): string {
  const value = request.headers[name.toLowerCase()];
  return Array.isArray(value) ? value.join(', ') : (value ?? '');
}
