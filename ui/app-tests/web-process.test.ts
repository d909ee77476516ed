import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { AppSession, appPid, makeProfile, startXvfb, waitFor, type AppProfile, type Display } from './harness.mjs';

// The web process dies (a crash, the OOM killer): the window loads the interface again and the
// host's store is untouched.

/** Process ids of the WebKitWebProcess descendants of `root`. */
function webProcessesUnder(root: number): number[] {
  const parentOf = new Map<number, number>();
  const nameOf = new Map<number, string>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      nameOf.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
      parentOf.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
    } catch {
      // ended meanwhile
    }
  }
  const isUnder = (pid: number): boolean => {
    for (let p = parentOf.get(pid); p !== undefined && p > 1; p = parentOf.get(p)) if (p === root) return true;
    return false;
  };
  return [...nameOf].filter(([pid, name]) => name.startsWith('WebKitWebProces') && isUnder(pid)).map(([pid]) => pid);
}

const sections = (app: AppSession) => app.execute(`return document.querySelectorAll('.emoji-category-section').length`);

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
    await display?.stop();
  });

  it('loads the interface again, copies and keeps the favourites', async () => {
    const favorites = await app.executeAsync(`
      const rid = await window.glyphery.invoke('store_load', { path: 'glyphery-store.json' });
      await window.glyphery.invoke('store_set', { rid, key: 'favorites', value: ['1F44B', '2764-FE0F'] });
      await window.glyphery.invoke('store_save', { rid });
      return (await window.glyphery.invoke('store_get', { rid, key: 'favorites' }))[0];`);
    expect(favorites).toEqual(['1F44B', '2764-FE0F']);
    await app.execute(`window.beforeCrash = true`);

    const pid = await waitFor(async () => appPid(profile));
    const victims = await waitFor(async () => {
      const found = webProcessesUnder(pid);
      return found.length ? found : undefined;
    });
    for (const victim of victims) process.kill(victim, 'SIGKILL');

    // A new document (the marker is gone) with the nine sections.
    await waitFor(async () => (await app.execute(`return window.beforeCrash === undefined`)) && (await sections(app)) === 9, 30000, 200);
    expect(webProcessesUnder(pid).some((p) => !victims.includes(p))).toBe(true);

    await app.click('.favorite-tab');
    await waitFor(async () => {
      const cells = await app.execute(`return [...document.querySelectorAll('.emoji-section .emoji-cell')].map((c) => c.textContent)`);
      return JSON.stringify(cells) === JSON.stringify(['👋', '❤️']);
    }, 10000);

    expect(await app.invoke('clipboard_write_text', { text: '恢复 😀' })).toEqual({ ok: true, value: null });
    const env = { ...process.env, DISPLAY: display.display };
    expect(execFileSync('xclip', ['-o', '-selection', 'clipboard'], { env, encoding: 'utf8' })).toBe('恢复 😀');
    expect(JSON.parse(readFileSync(profile.storeFile, 'utf8')).favorites).toEqual(['1F44B', '2764-FE0F']);
    expect(readFileSync(`${profile.home}/app.log`, 'utf8')).toMatch(/web process .*reloading the interface/);
  }, 120000);
});
