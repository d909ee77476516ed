// Peers of the real app during tests: the reference services (update check, webhook) on the
// build-time port, and a local TLS image host trusted through SSL_CERT_FILE.
import { spawn, type ChildProcess } from 'node:child_process';
import { createServer, type Server } from 'node:https';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { repoRoot, waitFor, runCommand } from './harness.mjs';

const endpoints = JSON.parse(readFileSync(join(repoRoot, 'config', 'endpoints.json'), 'utf8')) as Record<
  string,
  string
>;

export interface Running {
  stop(): Promise<void>;
}

function stop(proc: ChildProcess): Promise<void> {
  return new Promise((resolve) => {
    if (proc.exitCode !== null || proc.signalCode !== null) return resolve();
    proc.once('exit', () => resolve());
    proc.kill('SIGTERM');
  });
}

/** Starts build/glyphery-services on the port the app was built to call; `releases` replaces its releases file. */
export async function startReferenceServices(releases?: unknown): Promise<Running> {
  const port = new URL(endpoints.updateServiceBaseUrl!).port;
  const args = ['--port', port];
  if (releases) {
    const file = join(mkdtempSync(join(tmpdir(), 'glyphery-releases-')), 'releases.json');
    writeFileSync(file, JSON.stringify(releases));
    args.push('--releases', file);
  }
  const proc = spawn(join(repoRoot, 'build', 'glyphery-services'), args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  proc.stderr!.on('data', (chunk) => (log += chunk));
  await waitFor(
    async () => {
      if (proc.exitCode !== null) throw new Error(`glyphery-services exited: ${log}`);
      return (await fetch(`${endpoints.updateServiceBaseUrl}/desktop/app/update?version=0.1.1&platform=desktop`)).ok;
    },
    15000,
    100,
  );
  return { stop: () => stop(proc) };
}

export interface TlsHost extends Running {
  /** PEM bundle of the test CA, for SSL_CERT_FILE. */
  caFile: string;
  requests: string[];
  /** Requests under `holdPrefix` that are open now: received, never answered, not yet closed by the client. */
  held(): number;
}

/**
 * A TLS server on the GIF image host's address answering `routes` by path (query ignored).
 * Requests whose path starts with `holdPrefix` get no answer at all until the server stops.
 */
export async function startTlsImageHost(routes: Record<string, Buffer>, holdPrefix?: string): Promise<TlsHost> {
  const dir = mkdtempSync(join(tmpdir(), 'glyphery-tls-'));
  const run = (...args: string[]) => runCommand('openssl', args, { cwd: dir, stdio: 'ignore' });
  run(
    'req',
    '-x509',
    '-newkey',
    'rsa:2048',
    '-nodes',
    '-keyout',
    'ca.key',
    '-out',
    'ca.pem',
    '-days',
    '2',
    '-subj',
    '/CN=Glyphery Test CA',
  );
  run('req', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'host.key', '-out', 'host.csr', '-subj', '/CN=127.0.0.1');
  writeFileSync(join(dir, 'ext.cnf'), 'subjectAltName=IP:127.0.0.1,DNS:localhost\n');
  run(
    'x509',
    '-req',
    '-in',
    'host.csr',
    '-CA',
    'ca.pem',
    '-CAkey',
    'ca.key',
    '-CAcreateserial',
    '-out',
    'host.pem',
    '-days',
    '2',
    '-extfile',
    'ext.cnf',
  );

  const requests: string[] = [];
  const holding = new Set<unknown>();
  const server: Server = createServer(
    { key: readFileSync(join(dir, 'host.key')), cert: readFileSync(join(dir, 'host.pem')) },
    (req, res) => {
      requests.push(req.url ?? '');
      if (holdPrefix && (req.url ?? '').startsWith(holdPrefix)) {
        holding.add(res);
        res.once('close', () => holding.delete(res));
        return;
      }
      const body = routes[(req.url ?? '').split('?')[0]!];
      if (!body) {
        res.writeHead(404).end('not found');
        return;
      }
      res.writeHead(200, { 'content-type': 'image/gif', 'access-control-allow-origin': '*' }).end(body);
    },
  );
  const url = new URL(endpoints.gifImageHost!);
  await new Promise<void>((resolve) => server.listen(Number(url.port), url.hostname, resolve));
  return {
    caFile: join(dir, 'ca.pem'),
    requests,
    held: () => holding.size,
    stop: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

/** The address (host name and port) of the GIF image host this build was made with. */
export function gifImageHostAddress(): { hostname: string; port: number } {
  const url = new URL(endpoints.gifImageHost!);
  return { hostname: url.hostname, port: Number(url.port) };
}
