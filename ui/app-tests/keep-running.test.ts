// "关闭窗口后保持后台运行" in the real window under openbox: a close hides the window and the process
// stays; `glyphery --toggle` shows that same process's window with the search box focused, a plain
// second start starts no second process, `glyphery --quit` ends it. With the setting off every start
// is its own process, as before.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  AppSession,
  appBinary,
  appEnvironment,
  appExit,
  appPid,
  makeProfile,
  runCommand,
  startWindowManager,
  startXvfb,
  waitFor,
  type AppProfile,
  type Display,
} from './harness.mjs';
import * as x from './x-windows';

describe('keeping the program running after its window closes', () => {
  let display: Display;
  let stopWindowManager: (() => Promise<void>) | null = null;
  let profile: AppProfile;
  let app: AppSession | null = null;
  const started: ChildProcess[] = [];

  const env = (): NodeJS.ProcessEnv => {
    const merged: NodeJS.ProcessEnv = { ...process.env, ...appEnvironment(profile, display.display) };
    delete merged.WAYLAND_DISPLAY;
    return merged;
  };
  const xdotool = (...args: string[]): string => x.xdotool(display, ...args);
  const visibleWindows = (): string[] => x.visibleWindows(display);
  /** Another start of the program with these arguments, run to its end (a copy that shows its own window never ends). */
  const glyphery = (...args: string[]): void => {
    runCommand(appBinary, args, { env: env(), stdio: 'ignore', timeout: 20000 });
  };
  const writeStore = (contents: object): void => {
    mkdirSync(dirname(profile.storeFile), { recursive: true });
    writeFileSync(profile.storeFile, JSON.stringify(contents));
  };

  beforeEach(async () => {
    display = await startXvfb();
    stopWindowManager = await startWindowManager(display);
    profile = makeProfile();
  });

  afterEach(async () => {
    for (const child of started.splice(0)) child.kill('SIGKILL');
    if (app) {
      // A hidden copy would outlive the session otherwise.
      if (!appExit(profile)) glyphery('--quit');
      await app.close().catch(() => {});
    }
    app = null;
    await stopWindowManager?.();
    await display?.stop();
  });

  async function open(): Promise<AppSession> {
    const session = await AppSession.start(display, profile, {}, { watchExit: true });
    app = session;
    await session.cellsShown();
    const window = await waitFor(async () => visibleWindows()[0]);
    xdotool('windowactivate', '--sync', window);
    await waitFor(() => session.execute('return document.hasFocus()'), 10000);
    return session;
  }

  const searchBoxFocused = (session: AppSession): Promise<boolean> =>
    session.execute(`const input = document.querySelector('.search-box input');
      return document.hasFocus() && document.activeElement === input
        && input.selectionStart === 0 && input.selectionEnd === input.value.length;`);

  it('hides on close and comes back in the same process, with the search box focused', async () => {
    writeStore({ keepRunning: true });
    const session = await open();
    const pid = appPid(profile);
    const window = visibleWindows()[0]!;
    /** The windows the window manager lists for taskbars and pagers (_NET_CLIENT_LIST), as numbers. */
    const listedWindows = (): number[] =>
      (
        runCommand('xprop', ['-root', '_NET_CLIENT_LIST'], {
          env: { ...process.env, DISPLAY: display.display },
          encoding: 'utf8',
        }).match(/0x[0-9a-f]+/g) ?? []
      ).map(Number);
    expect(listedWindows()).toContain(Number(window));
    await session.execute(`const input = document.querySelector('.search-box input'); input.value = 'xiao';
      input.dispatchEvent(new Event('input', { bubbles: true })); document.querySelector('.emoji-cell').focus();`);

    xdotool('key', 'alt+F4');
    await waitFor(async () => visibleWindows().length === 0, 20000);
    expect(appExit(profile)).toBeUndefined();
    // Nothing of it is left for a taskbar to show.
    await waitFor(async () => !listedWindows().includes(Number(window)), 10000);

    glyphery('--toggle');
    await waitFor(async () => visibleWindows().length === 1, 20000);
    // The same process, and the last search's text selected so that typing replaces it.
    expect(appPid(profile)).toBe(pid);
    await waitFor(() => searchBoxFocused(session), 10000);
    expect(await session.execute(`return document.querySelector('.search-box input').value`)).toBe('xiao');

    // A plain second start shows the running copy and ends: no second window, no second process.
    glyphery();
    expect(visibleWindows()).toHaveLength(1);
    expect(appExit(profile)).toBeUndefined();

    // --toggle on the shown window hides it; --quit ends the program, hidden or not.
    glyphery('--toggle');
    await waitFor(async () => visibleWindows().length === 0, 20000);
    glyphery('--quit');
    const exit = await waitFor(async () => appExit(profile), 20000);
    expect(exit.status).toBe(0);
  });

  it('hides on Escape in an empty search box', async () => {
    writeStore({ keepRunning: true });
    await open();
    xdotool('key', 'Escape');
    await waitFor(async () => visibleWindows().length === 0, 20000);
    expect(appExit(profile)).toBeUndefined();
  });

  it('starts a second process when the setting is off, and closes as before', async () => {
    await open();
    const second = spawn(appBinary, [], { env: env(), stdio: 'ignore' });
    started.push(second);
    await waitFor(async () => visibleWindows().length === 2, 60000);
    expect(second.exitCode).toBeNull();
    second.kill('SIGKILL');
    await waitFor(async () => visibleWindows().length === 1, 20000);

    // Escape in the empty search box leaves the window where it is; Alt+F4 ends the program.
    xdotool('key', 'Escape');
    xdotool('key', 'alt+F4');
    const exit = await waitFor(async () => appExit(profile), 20000);
    expect(exit.status).toBe(0);
  });
});
