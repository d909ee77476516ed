import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chmodSync, existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { AppSession, makeProfile, startXvfb, waitFor, type AppProfile, type Display, runCommand } from './harness.mjs';

// Debian's xdg-open in its generic mode keeps the browser in the foreground: the fake one here
// runs until the test lets it go (a release file), so "still running" is a fact, not a guess
// about timing. The window must go on answering meanwhile.

describe('an address opener that takes its time', () => {
  let display: Display;
  let profile: AppProfile;
  let app: AppSession;
  let log: string;
  let release: string;

  beforeAll(async () => {
    display = await startXvfb();
    profile = makeProfile();
    log = join(profile.home, 'opener.log');
    release = join(profile.home, 'opener.release');
    const script = join(profile.binDir, 'xdg-open');
    // Waits for the release file (at most 120 s, so a lost test leaves no opener behind).
    writeFileSync(
      script,
      `#!/bin/sh\necho "start $1" >> '${log}'\n` +
        `n=0; while [ ! -e '${release}' ] && [ $n -lt 2400 ]; do sleep 0.05; n=$((n+1)); done\n` +
        `echo "end $1" >> '${log}'\n`,
    );
    chmodSync(script, 0o755);
    app = await AppSession.start(display, profile);
    await app.categoriesShown();
  });

  afterAll(async () => {
    if (release) writeFileSync(release, '');
    await app?.close();
    await display?.stop();
  });

  const lines = () => (existsSync(log) ? readFileSync(log, 'utf8').trim().split('\n') : []);

  it('answers store calls while open_external_url waits for the opener, and settles when it exits', async () => {
    rmSync(release, { force: true });
    await app.execute(
      `window.opened = window.glyphery.invoke('open_external_url', { url: 'https://example.com/release' })
        .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));`,
    );
    await waitFor(async () => lines().includes('start https://example.com/release'));
    // The opener is running and cannot end before the release file exists: store calls that
    // waited for it would never be answered, and the test would run out of time.
    const got = await app.executeAsync(`
      const rid = await window.glyphery.invoke('store_load', { path: 'glyphery-store.json' });
      await window.glyphery.invoke('store_set', { rid, key: 'probe', value: 1 });
      return await window.glyphery.invoke('store_get', { rid, key: 'probe' });`);
    expect(got).toEqual([1, true]);
    expect(lines()).toEqual(['start https://example.com/release']);
    expect(
      await app.executeAsync(
        `return await Promise.race([window.opened.then(() => 'settled'), new Promise((r) => setTimeout(() => r('pending'), 0))]);`,
      ),
    ).toBe('pending');

    writeFileSync(release, '');
    const opened = await app.executeAsync(`return await window.opened;`);
    expect(opened).toMatchObject({ ok: true, value: null });
    expect(lines()).toEqual(['start https://example.com/release', 'end https://example.com/release']);
  });

  it('keeps answering while a new window goes to the slow opener', async () => {
    rmSync(release, { force: true });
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
    // The opener holds until released: an answer now shows that the window did not wait for it.
    expect(await app.invoke('clipboard_write_text', { text: 'still here' })).toEqual({ ok: true, value: null });
    expect(lines()).not.toContain('end https://example.com/new-window');
    writeFileSync(release, '');
    await waitFor(async () => lines().includes('end https://example.com/new-window'), 10000);
    await app.execute(`document.getElementById('probe-link').remove()`);
  });
});
