import { afterEach, beforeAll, afterAll, describe, expect, it } from 'vitest';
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
import { readClipboard } from './probes';
import { hasDrawnEmoji, webProcessesUnder } from './web-processes';
import { accessibleNames, startSessionBus, type SessionBus } from './accessibility';

// The web process dies again and again (a page that crashes it at every start): the window loads
// the interface again three times within a minute, and after the fourth death shows a notice in
// place of the web view. The first death ends the WebDriver session (WebKit ties it to the web
// process), so what follows is read from the X server, the clipboard and the window's GTK
// accessibility tree.

const NOTICE = '界面意外停止了多次。请关闭窗口后重新打开 Glyphery。';

describe('when the web process dies again and again', () => {
  let display: Display;
  let bus: SessionBus;
  let profile: AppProfile | undefined;
  let app: AppSession | undefined;

  beforeAll(async () => {
    display = await startXvfb();
    bus = await startSessionBus({ DISPLAY: display.display });
  });

  afterEach(async () => {
    await app?.close();
    // The driver no longer manages the app once its session ended with the web process.
    const pid = profile && appPid(profile);
    if (profile && pid && !appExit(profile)) process.kill(pid, 'SIGTERM');
    await waitFor(async () => !profile || !pid || appExit(profile), 10000).catch(() => undefined);
    app = undefined;
    profile = undefined;
  });

  afterAll(async () => {
    await bus?.stop();
    await display?.stop();
  });

  /** Starts the app on the private bus; resolves once its interface has started, with its pid. */
  async function start(): Promise<{ app: AppSession; profile: AppProfile; pid: number }> {
    profile = makeProfile();
    app = await AppSession.start(display, profile, { DBUS_SESSION_BUS_ADDRESS: bus.address }, { watchExit: true });
    await app.categoriesShown();
    const run = profile;
    return { app, profile, pid: await waitFor(async () => appPid(run)) };
  }

  /**
   * Kills the app's web process `times` times, each time once a web process has drawn the
   * interface: the first one, then each successor the host started in its place.
   */
  async function crash(pid: number, times: number, run: AppProfile): Promise<void> {
    for (let i = 0; i < times; i++) {
      const victims = await waitFor(async () => {
        const found = webProcessesUnder(pid);
        return found.length && found.every(hasDrawnEmoji) ? found : undefined;
      }, 30000).catch((error: Error) => {
        throw new Error(`no web process drew the interface after ${i} deaths: ${error.message}\n${log(run)}`);
      });
      for (const victim of victims) process.kill(victim, 'SIGKILL');
      await waitFor(async () => webProcessesUnder(pid).every((p) => !victims.includes(p)), 10000);
    }
  }

  const log = (run: AppProfile) => readFileSync(`${run.home}/app.log`, 'utf8');
  const count = (text: string, pattern: RegExp) => text.match(new RegExp(pattern, 'g'))?.length ?? 0;

  it('after three deaths within a minute the interface is loaded again and answers a click', async () => {
    const run = await start();
    // Where the first cell (😀) of the interface is on the screen.
    const cell = await run.app.execute(`const c = document.querySelector('.emoji-section .emoji-cell');
      const r = c.getBoundingClientRect(); return [c.textContent, r.left + r.width / 2, r.top + r.height / 2]`);
    expect(cell[0]).toBe('😀');
    const rect = await run.app.windowRect();
    const [x, y] = [Math.round(rect.x + cell[1]), Math.round(rect.y + cell[2])];

    await crash(run.pid, 3, run.profile);

    // A fourth web process draws the interface, and a real click on 😀 copies it.
    await waitFor(async () => webProcessesUnder(run.pid).some(hasDrawnEmoji), 30000, 200);
    const env = { ...process.env, DISPLAY: display.display };
    const clipboard = () => readClipboard(env);
    await waitFor(
      async () => {
        runCommand(
          'xdotool',
          ['mousemove', `${x}`, `${y}`, 'sleep', '0.1', 'mousedown', '1', 'sleep', '0.1', 'mouseup', '1'],
          { env },
        );
        await new Promise((r) => setTimeout(r, 500));
        return clipboard() === '😀';
      },
      40000,
      500,
    );
    expect(appExit(run.profile)).toBeUndefined();
    expect(count(log(run.profile), /web process .*; reloading the interface/)).toBe(3);
    expect(log(run.profile)).not.toMatch(/not reloaded again/);
    expect(accessibleNames(bus)).not.toContain(NOTICE);
  }, 150000);

  it('after the fourth death within a minute the window shows the notice and loads nothing more', async () => {
    const run = await start();
    expect(accessibleNames(bus)).not.toContain(NOTICE);

    await crash(run.pid, 4, run.profile);

    // The notice is the window's content now, read as GTK exposes it.
    await waitFor(async () => accessibleNames(bus).includes(NOTICE), 20000, 500);
    expect(log(run.profile)).toMatch(/web process .* 4 times within a minute; the interface is not reloaded again/);
    expect(count(log(run.profile), /; reloading the interface/)).toBe(3);
    // No fifth web process was started for the interface, and the window stays open.
    expect(webProcessesUnder(run.pid)).toEqual([]);
    expect(appExit(run.profile)).toBeUndefined();
    const windows = runCommand('xdotool', ['search', '--name', '^Glyphery$'], {
      env: { ...process.env, DISPLAY: display.display },
      encoding: 'utf8',
    });
    expect(windows.trim()).not.toBe('');
  }, 150000);
});
