// Peers of the real app during tests: the reference services (update check, webhook) and a local
// TLS image host trusted through SSL_CERT_FILE. Each listens on a port of its own choosing (any
// free one unless a test names one); `testEndpoints` points the app's page at them.
import { spawn, type ChildProcess } from 'node:child_process';
import { createServer, type Server } from 'node:https';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { repoRoot, runCommand } from './harness.mjs';
import { readEndpoints } from '../scripts/endpoints.mjs';
import { listenOn } from '../testing/listen';

const endpoints = readEndpoints() as Record<string, string>;

export interface Running {
  stop(): Promise<void>;
}

function stop(proc: ChildProcess): Promise<void> {
  return new Promise((resolve) => {
    // Never started (no pid), or already ended: nothing to wait for.
    if (proc.pid === undefined || proc.exitCode !== null || proc.signalCode !== null) return resolve();
    proc.once('exit', () => resolve());
    proc.kill('SIGTERM');
  });
}

export interface ReferenceServices extends Running {
  /** The update service's base address, on the port this copy listens on. */
  baseUrl: string;
  /** The optimizer webhook: the built-in path on this copy's address. */
  webhookUrl: string;
}

/**
 * Starts build/glyphery-services on `port` (default: any free one) and resolves once it listens,
 * with the address it reports; `releases` replaces its releases file. When it cannot listen, the
 * promise rejects with the services' own words (a busy port names the port).
 */
export async function startReferenceServices(releases?: unknown, port = 0): Promise<ReferenceServices> {
  const webhookPath = new URL(endpoints.optimizerWebhookUrl!).pathname;
  const args = ['--port', String(port)];
  const uuid = /^\/webhook\/([^/]+)$/.exec(webhookPath)?.[1];
  if (uuid) args.push('--webhook-uuid', uuid);
  if (releases) {
    const file = join(mkdtempSync(join(tmpdir(), 'glyphery-releases-')), 'releases.json');
    writeFileSync(file, JSON.stringify(releases));
    args.push('--releases', file);
  }
  const proc = spawn(join(repoRoot, 'build', 'glyphery-services'), args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  // Its own line says where it listens: nothing else that answers on some port is taken for it.
  const listening = new Promise<string>((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new Error(`glyphery-services did not listen within 15 s: ${log.trim()}`)),
      15000,
    );
    proc.stderr!.on('data', (chunk) => {
      log += chunk;
      // The whole line: output may arrive cut anywhere, even inside the address.
      const address = /listening on (http:\/\/\S+) .*\n/.exec(log)?.[1];
      if (address) {
        clearTimeout(timer);
        resolve(address);
      }
    });
    // 'close' comes after the last of its output, so the message holds its last words.
    proc.once('close', (code) => {
      clearTimeout(timer);
      reject(new Error(`glyphery-services exited (${code}): ${log.trim()}`));
    });
    proc.once('error', (error) => {
      clearTimeout(timer);
      reject(new Error(`glyphery-services could not start: ${error.message}`));
    });
  });
  try {
    const baseUrl = await listening;
    return { baseUrl, webhookUrl: `${baseUrl}${webhookPath}`, stop: () => stop(proc) };
  } catch (error) {
    await stop(proc);
    throw error;
  }
}

export interface TlsHost extends Running {
  /** The host's address, as the page's GIF image host: "https://127.0.0.1:<port>". */
  url: string;
  port: number;
  /** PEM bundle of the test CA, for SSL_CERT_FILE. */
  caFile: string;
  requests: string[];
  /** Requests under `holdPrefix` that are open now: received, never answered, not yet closed by the client. */
  held(): number;
}

/**
 * A TLS server on the GIF image host's address answering `routes` by path (query ignored).
 * Requests whose path starts with `holdPrefix` get no answer at all until the server stops.
 * It listens on `port` (default: any free one); a busy port rejects with a message naming it.
 */
export async function startTlsImageHost(
  routes: Record<string, Buffer>,
  holdPrefix?: string,
  port = 0,
): Promise<TlsHost> {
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
  const taken = await listenOn(server, port);
  return {
    url: `https://127.0.0.1:${taken}`,
    port: taken,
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

/**
 * The environment that points the app's page at these servers for one run (honoured under
 * GLYPHERY_AUTOMATION=1 only, which AppSession sets): the update service and the webhook of
 * `services`, the GIF image host `imageHost`.
 */
export function testEndpoints(peers: { services?: ReferenceServices; imageHost?: TlsHost }): Record<string, string> {
  const replaced: Record<string, string> = {};
  if (peers.services) {
    replaced.updateServiceBaseUrl = peers.services.baseUrl;
    replaced.optimizerWebhookUrl = peers.services.webhookUrl;
  }
  if (peers.imageHost) replaced.gifImageHost = peers.imageHost.url;
  return { GLYPHERY_TEST_ENDPOINTS: JSON.stringify(replaced) };
}
