import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import {
  AppSession,
  appExit,
  appPid,
  makeProfile,
  startXvfb,
  waitFor,
  type AppProfile,
  type Display,
  runCommand,
} from './harness.mjs';
import { webProcessesUnder } from './web-processes';
import { ownClipboard, readClipboard } from './probes';

// The web process dies (a crash, the OOM killer): the window loads the interface again and the
// host's store is untouched.

const sections = (app: AppSession) => app.execute(`return document.querySelectorAll('.emoji-category-section').length`);

// The web process's death also ends the WebDriver session (WebKit ties the automation session to
// it), so after the kill the window is checked through the X server, the clipboard and the store.
describe('when the web process dies', () => {
  let display: Display;
  let profile: AppProfile;
  let app: AppSession;

  beforeAll(async () => {
    display = await startXvfb();
    profile = makeProfile();
    app = await AppSession.start(display, profile, {}, { watchExit: true });
    await waitFor(async () => (await sections(app)) === 9, 20000);
  });

  afterAll(async () => {
    await app?.close();
    // The driver no longer manages the app once its session ended with the web process.
    const pid = profile && appPid(profile);
    if (pid && !appExit(profile)) process.kill(pid, 'SIGTERM');
    await waitFor(async () => !pid || appExit(profile), 10000).catch(() => undefined);
    await display?.stop();
  });

  it('loads the interface again, copies and keeps the favourites', async () => {
    const favorites = await app.executeAsync(`
      const rid = await window.glyphery.invoke('store_load', { path: 'glyphery-store.json' });
      await window.glyphery.invoke('store_set', { rid, key: 'favorites', value: ['1F44B', '2764-FE0F'] });
      await window.glyphery.invoke('store_save', { rid });
      return (await window.glyphery.invoke('store_get', { rid, key: 'favorites' }))[0];`);
    expect(favorites).toEqual(['1F44B', '2764-FE0F']);
    // Where the first cell (😀) of the freshly loaded interface is on the screen.
    const cell = await app.execute(`const c = document.querySelector('.emoji-section .emoji-cell');
      const r = c.getBoundingClientRect(); return [c.textContent, r.left + r.width / 2, r.top + r.height / 2]`);
    expect(cell[0]).toBe('😀');
    const rect = await app.windowRect();
    const [x, y] = [Math.round(rect.x + cell[1]), Math.round(rect.y + cell[2])];

    const pid = await waitFor(async () => appPid(profile));
    const victims = await waitFor(async () => {
      const found = webProcessesUnder(pid);
      return found.length ? found : undefined;
    });
    const env = { ...process.env, DISPLAY: display.display };
    // Something else on the clipboard first, so that the copy below is seen to happen. xclip ends
    // when the app takes the clipboard over.
    const stopXclip = await ownClipboard(env, 'before');
    for (const victim of victims) process.kill(victim, 'SIGKILL');

    // A new web process serves the interface again: a real click on 😀 copies it.
    await waitFor(async () => webProcessesUnder(pid).some((p) => !victims.includes(p)), 20000, 200);
    await waitFor(
      async () => {
        runCommand(
          'xdotool',
          ['mousemove', `${x}`, `${y}`, 'sleep', '0.1', 'mousedown', '1', 'sleep', '0.1', 'mouseup', '1'],
          { env },
        );
        await new Promise((r) => setTimeout(r, 500));
        return readClipboard(env) === '😀';
      },
      40000,
      500,
    );
    stopXclip();
    expect(appExit(profile)).toBeUndefined();

    // The interface's storage works again: the copy reaches the recent list in the store, and
    // the favourites kept there are untouched.
    await waitFor(
      async () => JSON.parse(readFileSync(profile.storeFile, 'utf8')).recentEmojis?.[0] === '1F600',
      10000,
      200,
    );
    expect(JSON.parse(readFileSync(profile.storeFile, 'utf8')).favorites).toEqual(['1F44B', '2764-FE0F']);
    expect(readFileSync(`${profile.home}/app.log`, 'utf8')).toMatch(/web process .*reloading the interface/);
  }, 120000);
});

// The page asks twice to close the window and its web process dies in the same moment: the
// requests after the first, and the death, reach the host in the loop's last moments, once the
// window is destroyed; they must find no window rather than the freed one (GTK says so with a
// CRITICAL when one is touched). The process ends normally.
describe('when the window closes as the web process dies', () => {
  let display: Display;

  beforeAll(async () => {
    display = await startXvfb();
  });

  afterAll(async () => {
    await display?.stop();
  });

  it('ends the process normally', async () => {
    const profile = makeProfile();
    const app = await AppSession.start(display, profile, {}, { watchExit: true });
    try {
      await waitFor(async () => (await sections(app)) === 9, 20000);
      const pid = await waitFor(async () => appPid(profile));
      const victims = await waitFor(async () => {
        const found = webProcessesUnder(pid);
        return found.length ? found : undefined;
      });
      // Both close requests leave the page at once; the kill follows as soon as the host has taken
      // the first (it asks the page to write what is pending), before the page's answer or the
      // second request is read. A kill before the first request left the web process would be a
      // crash of an open window, which reloads the interface instead.
      await app
        .executeAsync(
          `await new Promise((asked) => {
             window.addEventListener('glyphery-close-request', asked, { once: true });
             window.close();
             window.close();
           });`,
        )
        .catch(() => undefined); // the window may be gone before the answer leaves it
      for (const victim of victims) {
        try {
          process.kill(victim, 'SIGKILL');
        } catch {
          // already ended with the window
        }
      }
      const exit = await waitFor(async () => appExit(profile), 30000, 20);
      expect(exit.status).toBe(0);
    } finally {
      await app.close();
      const pid = appPid(profile);
      if (pid && !appExit(profile)) process.kill(pid, 'SIGKILL');
    }
    expect(readFileSync(`${profile.home}/app.log`, 'utf8')).not.toMatch(/AddressSanitizer|runtime error|CRITICAL/);
  }, 120000);
});
