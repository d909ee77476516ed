import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createServer, type Socket } from 'node:net';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { dirname } from 'node:path';
import { AppSession, appExit, makeProfile, startXvfb, waitFor, type AppProfile, type Display } from './harness.mjs';
import { gifImageHostAddress, startTlsImageHost } from './servers';
import { listenOn } from '../testing/listen';

// Closing the window while three downloads hang and while the store saves: the process still ends,
// before any of the transfers could have given up by itself, with status 0, a whole store file,
// no temporary files and nothing in Downloads.

// The soonest a hung transfer ends by itself: the connection time limit (TCP and TLS); a held
// request waits longer still (60 s without a byte). An exit before then is the close's doing.
const SOONEST_TRANSFER_TIMEOUT_MS = 15_000;

interface HangingHost {
  /** The port it listens on, on the GIF image host's name (the host's check ignores the port). */
  port: number;
  /** Connections (or requests) the host has taken and never answered. */
  held(): number;
  caFile?: string;
  stop(): Promise<void>;
}

/** Takes connections on the GIF image host's address and never sends a byte: TLS never starts. */
async function startSilentHost(): Promise<HangingHost> {
  const sockets: Socket[] = [];
  const server = createServer((socket) => sockets.push(socket));
  const port = await listenOn(server, 0, gifImageHostAddress().hostname);
  return {
    port,
    held: () => sockets.length,
    stop: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
  };
}

/** Completes TLS, takes each request and never answers it. */
async function startHoldingHost(): Promise<HangingHost> {
  const host = await startTlsImageHost({}, '/hang/');
  return { port: host.port, held: () => host.held(), caFile: host.caFile, stop: () => host.stop() };
}

describe('closing the window', () => {
  let display: Display;
  let host: HangingHost | null = null;

  beforeAll(async () => {
    display = await startXvfb();
  });

  afterEach(async () => {
    await host?.stop();
    host = null;
  });

  afterAll(async () => {
    await display?.stop();
  });

  it.each([
    { hang: 'in the TLS handshake', start: startSilentHost },
    { hang: 'waiting for an answer to their requests', start: startHoldingHost },
  ])(
    'ends the process before a download times out while three downloads hang $hang and the store saves',
    async ({ start }) => {
      host = await start();
      const profile: AppProfile = makeProfile();
      const env: Record<string, string> = host.caFile ? { SSL_CERT_FILE: host.caFile } : {};
      const app = await AppSession.start(display, profile, env, { watchExit: true });
      let heldSince: number;
      try {
        await app.categoriesShown();
        const { hostname } = gifImageHostAddress();
        const port = host.port;
        // Taken before the transfers start, so none of them can time out sooner than 15 s after it.
        heldSince = Date.now();
        await app.execute(
          `window.hung = [0, 1, 2].map((i) => window.glyphery.invoke('download_https_file',
           { url: 'https://' + arguments[0] + ':' + arguments[1] + '/hang/' + i + '.gif', filename: 'hang-' + i + '.gif' })
           .then(() => 'saved', () => 'failed'));`,
          [hostname, port],
        );
        const hanging = host;
        await waitFor(async () => hanging.held() === 3, 20000);

        // A large value and a save loop that is still running when the window closes.
        await app.executeAsync(`
        const rid = await window.glyphery.invoke('store_load', { path: 'glyphery-store.json' });
        const big = Array.from({ length: 4000 }, (_, i) => 'entry-' + i);
        await window.glyphery.invoke('store_set', { rid, key: 'big', value: big });
        window.saveRounds = 0;
        window.saveLoop = (async () => {
          for (let round = 0; ; round++) {
            await window.glyphery.invoke('store_set', { rid, key: 'round', value: round });
            await window.glyphery.invoke('store_save', { rid });
            window.saveRounds = round + 1;
          }
        })();`);
        await waitFor(() => app.execute(`return window.saveRounds >= 3`));
      } catch (error) {
        await app.close();
        throw error;
      }

      const closedAt = Date.now();
      await app.closeWindow();

      // Waiting for the transfers' own time limits would end the process no sooner than this; the
      // window gives way long before, even on a loaded machine.
      const transfersGiveUp = heldSince + SOONEST_TRANSFER_TIMEOUT_MS;
      let exit;
      try {
        exit = await waitFor(async () => appExit(profile), Math.max(transfersGiveUp - Date.now(), 0), 20);
      } finally {
        await app.close();
      }
      console.log(
        `process exit ${exit.endedAt - closedAt} ms after the window was asked to close, with three hung downloads`,
      );
      expect(exit.status).toBe(0);

      const store = JSON.parse(readFileSync(profile.storeFile, 'utf8'));
      expect(store.big).toHaveLength(4000);
      expect(store.big[3999]).toBe('entry-3999');
      expect(typeof store.round).toBe('number');
      expect(readdirSync(dirname(profile.storeFile)).filter((name) => name.includes('.tmp-'))).toEqual([]);
      // Cancelled transfers write nothing, not even a temporary file.
      expect(existsSync(profile.downloads) ? readdirSync(profile.downloads) : []).toEqual([]);
      expect(readFileSync(`${profile.home}/app.log`, 'utf8')).not.toMatch(/AddressSanitizer|runtime error|CRITICAL/);
    },
    120000,
  );
});
