import { describe, expect, it } from 'vitest';
import { createServer } from 'node:net';
import { appBinary, runCommand } from './harness.mjs';
import { startReferenceServices, startTlsImageHost, type Running } from './servers';
import { listenOn } from '../testing/listen';

// The app's peers in these tests listen on ports of their own choosing, and a port that is taken
// fails the start with words that name it, never an uncaught error or a wait until the time limit.

/** Holds a free port for the length of `body`. */
async function withBusyPort(body: (port: number) => Promise<void>): Promise<void> {
  const holder = createServer();
  const port = await listenOn(holder, 0);
  try {
    await body(port);
  } finally {
    await new Promise((resolve) => holder.close(resolve));
  }
}

describe('the test servers', () => {
  it('each copy of the reference services takes a free port of its own and answers there', async () => {
    const started = await Promise.all([startReferenceServices(), startReferenceServices()]);
    try {
      const [a, b] = started.map((s) => new URL(s.baseUrl));
      expect(a!.port).not.toBe(b!.port);
      for (const services of started) {
        const answer = await fetch(`${services.baseUrl}/desktop/app/update?version=0.1.1&platform=desktop`);
        expect(answer.ok).toBe(true);
        expect(await answer.json()).toHaveProperty('code');
        const webhook = await fetch(`${services.webhookUrl}?text=${encodeURIComponent('今天天气很好')}`);
        expect(webhook.ok).toBe(true);
      }
    } finally {
      await Promise.all(started.map((s) => s.stop()));
    }
  }, 30000);

  it.each([
    {
      server: 'the reference services',
      start: (port: number): Promise<Running> => startReferenceServices(undefined, port),
      words: (port: number) => [
        'glyphery-services exited (1)',
        `glyphery-services: cannot listen on 127.0.0.1:${port} (in use or not permitted)`,
      ],
    },
    {
      server: 'the TLS image host',
      start: (port: number): Promise<Running> => startTlsImageHost({}, undefined, port),
      words: (port: number) => [`cannot listen on 127.0.0.1:${port}: EADDRINUSE`],
    },
  ])(
    '$server on a busy port fails at once, naming the port',
    async ({ start, words }) => {
      await withBusyPort(async (port) => {
        let started: Running | undefined;
        try {
          started = await start(port);
        } catch (error) {
          for (const part of words(port)) expect(String(error)).toContain(part);
          return;
        } finally {
          await started?.stop();
        }
        throw new Error(`started on the busy port ${port}`);
      });
    },
    30000,
  );
});

// The replacement addresses are read only under automation; a malformed value stops the app before
// it opens anything, so a test cannot quietly reach the built-in addresses instead.
describe('GLYPHERY_TEST_ENDPOINTS', () => {
  /** Runs the app without a display: it ends at once, either way; its status and words come back. */
  function runWithout(env: Record<string, string>): { status: number; stderr: string } {
    const base = { PATH: process.env.PATH ?? '/usr/bin:/bin', HOME: process.env.HOME ?? '/tmp' };
    try {
      runCommand(appBinary, [], { env: { ...base, ...env }, stdio: ['ignore', 'ignore', 'pipe'], encoding: 'utf8' });
      return { status: 0, stderr: '' };
    } catch (error) {
      const failed = error as { status: number | null; stderr: string };
      return { status: failed.status ?? -1, stderr: failed.stderr };
    }
  }

  it('stops an automated run with a malformed value and is ignored without automation', () => {
    const automated = runWithout({
      GLYPHERY_AUTOMATION: '1',
      GLYPHERY_TEST_ENDPOINTS: '{"previewHost":"file:///etc"}',
    });
    expect(automated.status).toBe(101);
    expect(automated.stderr).toContain('glyphery: GLYPHERY_TEST_ENDPOINTS: previewHost must be an http(s) address');

    // Without automation the value is never read: the run goes on to look for a display.
    const plain = runWithout({ GLYPHERY_TEST_ENDPOINTS: '{"previewHost":"file:///etc"}' });
    expect(plain.stderr).not.toContain('GLYPHERY_TEST_ENDPOINTS');
    expect(plain.stderr).toContain('no display could be opened');
  });
});
