// A real HTTP server on 127.0.0.1 for tests of remote requests: each path has its own behaviour
// (answer, hang, stream without end), and the server notes when a client went away.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import { listenOn } from '../../testing/listen';

export type Route = (request: IncomingMessage, response: ServerResponse) => void;

export const CORS = { 'access-control-allow-origin': '*', 'access-control-allow-headers': 'Content-Type' };

/** Answers with the JSON of `body`. */
export const json =
  (body: unknown, status = 200): Route =>
  (_, response) =>
    response.writeHead(status, { 'content-type': 'application/json', ...CORS }).end(JSON.stringify(body));

/** Never answers. */
export const hang: Route = () => {};

/** Sends the head and `prefix`, then nothing more. */
export const stall =
  (prefix: string): Route =>
  (_, response) => {
    response.writeHead(200, { 'content-type': 'application/json', ...CORS });
    response.write(prefix);
  };

/** Sends 16 KiB chunks for as long as the client reads them: a body without end. */
export const endless: Route = (_, response) => {
  response.writeHead(200, { 'content-type': 'application/json', ...CORS });
  const chunk = Buffer.alloc(16 * 1024, 0x20);
  const pump = () => {
    while (!response.destroyed && response.write(chunk));
    if (!response.destroyed) response.once('drain', pump);
  };
  pump();
};

export async function startLocalServer(routes: Record<string, Route>) {
  /** Paths whose client closed the connection before the answer ended. */
  const abandoned: string[] = [];
  const server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://x').pathname;
    response.on('close', () => {
      if (!response.writableEnded) abandoned.push(path);
    });
    if (request.method === 'OPTIONS') {
      response.writeHead(204, CORS).end();
      return;
    }
    (routes[path] ?? json({ error: 'no route' }, 404))(request, response);
  });
  const port = await listenOn(server, 0);
  return {
    url: `http://127.0.0.1:${port}`,
    abandoned,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
