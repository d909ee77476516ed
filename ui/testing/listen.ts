// Test servers listen through this: a busy or refused address rejects with a message that names
// it, where a bare listen() would throw an uncaught 'error' event or never settle.
import type { Server } from 'node:net';

/** Listens on `host`:`port` (0: any free port) and resolves to the port taken. */
export function listenOn(server: Server, port: number, host = '127.0.0.1'): Promise<number> {
  return new Promise((resolve, reject) => {
    const failed = (error: NodeJS.ErrnoException) =>
      reject(new Error(`cannot listen on ${host}:${port}: ${error.code ?? error.message}`));
    server.once('error', failed);
    server.listen(port, host, () => {
      server.off('error', failed);
      const address = server.address();
      if (address === null || typeof address === 'string') reject(new Error(`no port for ${host}:${port}`));
      else resolve(address.port);
    });
  });
}
