import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { AppSession, appExit, makeProfile, startXvfb, waitFor, type AppProfile, type Display } from './harness.mjs';
import { gifImageHostAddress, startTlsImageHost, type TlsHost } from './servers';

// Three downloads whose requests the image host took over TLS and never answers: closing the
// window must not wait for them. The host keeps the requests open for as long as the test runs.

describe('closing the window while downloads wait for an answer', () => {
  let display: Display;
  let host: TlsHost;

  beforeAll(async () => {
    display = await startXvfb();
    host = await startTlsImageHost({}, '/hang/');
  });

  afterAll(async () => {
    await host?.stop();
    await display?.stop();
  });

  it('ends the process within 2 s, writing nothing, while the host holds all three requests', async () => {
    const profile: AppProfile = makeProfile();
    const app = await AppSession.start(display, profile, { SSL_CERT_FILE: host.caFile }, { watchExit: true });
    let closedAt = 0;
    try {
      await app.categoriesShown();
      const { hostname, port } = gifImageHostAddress();
      await app.execute(
        `window.hung = [0, 1, 2].map((i) => window.glyphery.invoke('download_https_file',
           { url: 'https://' + arguments[0] + ':' + arguments[1] + '/hang/' + i + '.gif', filename: 'hang-' + i + '.gif' })
           .then(() => 'saved', () => 'failed'));`,
        [hostname, port],
      );
      // Each transfer is past its TLS handshake and waits for a response that never comes.
      await waitFor(async () => host.held() === 3, 20000);
      closedAt = Date.now();
      await app.closeWindow();
    } catch (error) {
      await app.close();
      throw error;
    }

    const exit = await waitFor(async () => appExit(profile), 30000, 20);
    await app.close();
    const exitMs = exit.endedAt - closedAt;
    console.log(`process exit ${exitMs} ms after the window was asked to close, with three unanswered downloads`);
    expect(exit.status).toBe(0);
    // Exactly the three requests came, and the image host never answered them: the app ended
    // without waiting for any of them.
    expect(host.requests.filter((path) => path.startsWith('/hang/'))).toHaveLength(3);
    // The product's promise; the app needs a fraction of it even on a loaded machine.
    expect(exitMs).toBeLessThan(2000);
    // Cancelled transfers write nothing, not even a temporary file.
    expect(existsSync(profile.downloads) ? readdirSync(profile.downloads) : []).toEqual([]);
    expect(readFileSync(`${profile.home}/app.log`, 'utf8')).not.toMatch(/AddressSanitizer|runtime error|CRITICAL/);
  }, 120000);
});
