import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createServer, type Server, type Socket } from 'node:net';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname } from 'node:path';
import { AppSession, appExit, makeProfile, startXvfb, waitFor, type AppProfile, type Display } from './harness.mjs';
import { gifImageHostAddress } from './servers';

// Closing the window while downloads hang on a server that never answers and while the store
// saves: the process still ends at once, with status 0, a whole store file and no temporary files.

describe('closing the window', () => {
  let display: Display;
  let silent: Server;
  const sockets: Socket[] = [];

  beforeAll(async () => {
    display = await startXvfb();
    // Takes connections on the GIF image host's address and never sends a byte.
    const { hostname, port } = gifImageHostAddress();
    silent = createServer((socket) => sockets.push(socket));
    await new Promise<void>((resolve) => silent.listen(port, hostname, resolve));
  });

  afterAll(async () => {
    for (const socket of sockets) socket.destroy();
    await new Promise((resolve) => silent?.close(resolve));
    await display?.stop();
  });

  it('ends the process within a moment while three downloads hang and the store saves', async () => {
    const profile: AppProfile = makeProfile();
    const app = await AppSession.start(display, profile, {}, { watchExit: true });
    try {
      await app.categoriesShown();
      const { hostname, port } = gifImageHostAddress();
      await app.execute(
        `window.hung = [0, 1, 2].map((i) => window.glyphery.invoke('download_https_file',
           { url: 'https://' + arguments[0] + ':' + arguments[1] + '/hang/' + i + '.gif', filename: 'hang-' + i + '.gif' })
           .then(() => 'saved', () => 'failed'));`,
        [hostname, port],
      );
      await waitFor(async () => sockets.length >= 3, 15000);

      // A large value and a save loop that is still running when the window closes.
      await app.executeAsync(`
        const rid = await window.glyphery.invoke('store_load', { path: 'glyphery-store.json' });
        const big = Array.from({ length: 4000 }, (_, i) => 'entry-' + i);
        await window.glyphery.invoke('store_set', { rid, key: 'big', value: big });
        window.saveLoop = (async () => {
          for (let round = 0; ; round++) {
            await window.glyphery.invoke('store_set', { rid, key: 'round', value: round });
            await window.glyphery.invoke('store_save', { rid });
          }
        })();
        await new Promise((r) => setTimeout(r, 300));`);
    } catch (error) {
      await app.close();
      throw error;
    }

    const closedAt = Date.now();
    await app.closeWindow();
    const exit = await waitFor(async () => appExit(profile), 30000, 20);
    await app.close();
    const exitMs = exit.endedAt - closedAt;
    console.log(`process exit ${exitMs} ms after the window was asked to close, with three hung downloads`);
    expect(exit.status).toBe(0);
    // The hung transfers would hold it for a minute or more; the bound leaves room for a busy machine.
    expect(exitMs).toBeLessThan(5000);

    const store = JSON.parse(readFileSync(profile.storeFile, 'utf8'));
    expect(store.big).toHaveLength(4000);
    expect(store.big[3999]).toBe('entry-3999');
    expect(typeof store.round).toBe('number');
    expect(readdirSync(dirname(profile.storeFile)).filter((name) => name.includes('.tmp-'))).toEqual([]);
    expect(readFileSync(`${profile.home}/app.log`, 'utf8')).not.toMatch(/AddressSanitizer|runtime error|CRITICAL/);
  }, 120000);
});
