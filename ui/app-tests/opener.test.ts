import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chmodSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { AppSession, makeProfile, startXvfb, waitFor, type AppProfile, type Display, runCommand } from './harness.mjs';

// Debian's xdg-open in its generic mode keeps the browser in the foreground: the fake one here
// takes 5 s. The window must go on answering meanwhile.

describe('an address opener that takes its time', () => {
  let display: Display;
  let profile: AppProfile;
  let app: AppSession;
  let log: string;

  beforeAll(async () => {
    display = await startXvfb();
    profile = makeProfile();
    log = join(profile.home, 'opener.log');
    const script = join(profile.binDir, 'xdg-open');
    writeFileSync(script, `#!/bin/sh\necho "start $1" >> '${log}'\nsleep 5\necho "end $1" >> '${log}'\n`);
    chmodSync(script, 0o755);
    app = await AppSession.start(display, profile);
    await app.categoriesShown();
  });

  afterAll(async () => {
    await app?.close();
    await display?.stop();
  });

  const lines = () => (existsSync(log) ? readFileSync(log, 'utf8').trim().split('\n') : []);

  it('answers a store call at once and settles open_external_url when the opener exits', async () => {
    const storeAnswer = await app.executeAsync(`
      window.opened = window.glyphery.invoke('open_external_url', { url: 'https://example.com/release' })
        .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
      const started = performance.now();
      const rid = await window.glyphery.invoke('store_load', { path: 'glyphery-store.json' });
      await window.glyphery.invoke('store_set', { rid, key: 'probe', value: 1 });
      const got = await window.glyphery.invoke('store_get', { rid, key: 'probe' });
      return { ms: performance.now() - started, got };`);
    console.log(`store calls answered in ${Math.round(storeAnswer.ms)} ms while the opener ran`);
    expect(storeAnswer.got).toEqual([1, true]);
    // Answered while the opener was still running.
    expect(lines()).toEqual(['start https://example.com/release']);

    const opened = await app.executeAsync(`return await window.opened;`);
    expect(opened).toMatchObject({ ok: true, value: null });
    expect(lines()).toEqual(['start https://example.com/release', 'end https://example.com/release']);
  });

  it('keeps answering while a new window goes to the slow opener', async () => {
    await app.execute(
      `const a = document.createElement('a'); a.id = 'probe-link'; a.href = 'https://example.com/new-window'; a.target = '_blank';
       a.textContent = 'new window'; a.style.cssText = 'position:fixed;left:200px;top:200px;z-index:2147483647;background:#fff;padding:20px';
       document.body.append(a);`,
    );
    const box = await app.execute(
      `const r = document.getElementById('probe-link').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]`,
    );
    const rect = await app.windowRect();
    runCommand(
      'xdotool',
      [
        'mousemove',
        `${Math.round(rect.x + box[0])}`,
        `${Math.round(rect.y + box[1])}`,
        'sleep',
        '0.2',
        'mousedown',
        '1',
        'sleep',
        '0.1',
        'mouseup',
        '1',
      ],
      {
        env: { ...process.env, DISPLAY: display.display },
      },
    );
    await waitFor(async () => lines().includes('start https://example.com/new-window'), 10000);
    expect(await app.invoke('clipboard_write_text', { text: 'still here' })).toEqual({ ok: true, value: null });
    // The opener is still running: the window did not wait for it.
    expect(lines()).not.toContain('end https://example.com/new-window');
    await app.execute(`document.getElementById('probe-link').remove()`);
  });
});
