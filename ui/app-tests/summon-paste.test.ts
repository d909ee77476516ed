// The typing flow in the real window under openbox: a text window of the test's own (zenity) has
// the focus; the summon shortcut pressed through the X server brings Glyphery up with the search box
// focused (pressed again, it hides the window); typing "xiao" and Enter hide Glyphery, give the
// focus back to the text window and paste the first result's emoji into it; with
// "粘贴后恢复剪贴板" the clipboard then holds its earlier text again.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  AppSession,
  appBinary,
  appEnvironment,
  appExit,
  makeProfile,
  runCommand,
  startWindowManager,
  startXvfb,
  waitFor,
  type AppProfile,
  type Display,
} from './harness.mjs';
import * as x from './x-windows';
import { ownClipboard, readClipboard } from './probes';

const TARGET_TITLE = 'Typing target';

describe('summon, type, Enter: the emoji lands in the window the summon came from', () => {
  let display: Display;
  let stopWindowManager: (() => Promise<void>) | null = null;
  let profile: AppProfile;
  let app: AppSession | null = null;
  let target: ChildProcess | null = null;
  let stopClipboardOwner: (() => void) | null = null;

  const xenv = (): NodeJS.ProcessEnv => ({ ...process.env, DISPLAY: display.display });
  const xdotool = (...args: string[]): string => x.xdotool(display, ...args);
  const glypheryShown = (): boolean => x.visibleWindows(display, '^Glyphery$').length > 0;
  const activeTitle = (): string => {
    try {
      return xdotool('getactivewindow', 'getwindowname').trim();
    } catch {
      return '';
    }
  };

  beforeEach(async () => {
    display = await startXvfb();
    stopWindowManager = await startWindowManager(display);
    profile = makeProfile();
  });

  afterEach(async () => {
    stopClipboardOwner?.();
    target?.kill('SIGKILL');
    target = null;
    if (app) {
      if (!appExit(profile)) {
        const env: NodeJS.ProcessEnv = { ...process.env, ...appEnvironment(profile, display.display) };
        delete env.WAYLAND_DISPLAY;
        runCommand(appBinary, ['--quit'], { env, stdio: 'ignore', timeout: 20000 });
      }
      await app.close().catch(() => {});
    }
    app = null;
    await stopWindowManager?.();
    await display?.stop();
  });

  /** Glyphery started, then closed: it waits hidden for the shortcut. */
  async function startHidden(restoreClipboard: boolean): Promise<AppSession> {
    mkdirSync(dirname(profile.storeFile), { recursive: true });
    writeFileSync(profile.storeFile, JSON.stringify({ keepRunning: true, pasteBack: true, restoreClipboard }));
    const session = await AppSession.start(display, profile, {}, { watchExit: true });
    app = session;
    await session.cellsShown();
    await waitFor(async () => glypheryShown());
    xdotool('windowactivate', '--sync', x.visibleWindows(display, '^Glyphery$')[0]!);
    await waitFor(() => session.execute('return document.hasFocus()'), 10000);
    xdotool('key', 'alt+F4');
    await waitFor(async () => !glypheryShown(), 20000);
    return session;
  }

  /** The test's text window, active, with what it will print when its OK is pressed. */
  async function openTextWindow(): Promise<{ printed: Promise<string> }> {
    const child = spawn('zenity', ['--entry', `--title=${TARGET_TITLE}`, '--text=Type here'], {
      env: xenv(),
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    target = child;
    let printed = '';
    child.stdout!.on('data', (chunk) => (printed += chunk));
    const ended = new Promise<string>((resolve) => child.once('exit', () => resolve(printed.trim())));
    await waitFor(async () => activeTitle() === TARGET_TITLE, 30000);
    return { printed: ended };
  }

  const searchBoxFocused = (session: AppSession): Promise<boolean> =>
    session.execute(
      `return document.hasFocus() && document.activeElement === document.querySelector('.search-box input')`,
    );

  async function summon(session: AppSession): Promise<void> {
    xdotool('key', 'super+alt+e');
    await waitFor(async () => glypheryShown() && (await searchBoxFocused(session)), 20000);
  }

  it.each([
    ['keeps the emoji on the clipboard', false],
    ['puts the earlier text back on the clipboard', true],
  ])('pastes the first result of "xiao" and %s', async (_, restore) => {
    const session = await startHidden(restore);
    stopClipboardOwner = await ownClipboard(xenv(), 'earlier text');
    const { printed } = await openTextWindow();

    // The shortcut shows the window; pressed again while it is shown, it hides it.
    await summon(session);
    xdotool('key', 'super+alt+e');
    await waitFor(async () => !glypheryShown() && activeTitle() === TARGET_TITLE, 20000);
    await summon(session);

    xdotool('type', '--delay', '60', 'xiao');
    const first: string = await waitFor(async () => {
      const query = await session.execute(`return document.querySelector('.search-box input').value`);
      return (
        query === 'xiao' && session.execute(`return document.querySelector('.emoji-section .emoji-cell')?.textContent`)
      );
    });
    xdotool('key', 'Return');
    await waitFor(async () => !glypheryShown() && activeTitle() === TARGET_TITLE, 20000);

    const clipboard = restore ? 'earlier text' : first;
    await waitFor(async () => readClipboard(xenv()) === clipboard, 10000);
    // The text window's OK prints what its entry holds.
    xdotool('key', 'Return');
    expect(await printed).toBe(first);
    expect(first).toBe('😀');
  });
});
