// A copy or a size change made just before the user closes the window is still written: the
// window is closed through the window manager (Alt+F4 under openbox, the close request a user's
// title-bar button sends) well inside the recent list's and the size's debounce. So is a copy made
// just before the session's end or a terminal's signal ends the program.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  AppSession,
  appExit,
  appPid,
  makeProfile,
  readStore,
  startWindowManager,
  startXvfb,
  waitFor,
  type AppProfile,
  type Display,
} from './harness.mjs';
import * as x from './x-windows';

describe('closing the window right after a change', () => {
  let display: Display;
  let stopWindowManager: (() => Promise<void>) | null = null;
  let profile: AppProfile;
  let app: AppSession | null = null;

  const xdotool = (...args: string[]): string => x.xdotool(display, ...args);
  const visibleWindows = (): string[] => x.visibleWindows(display);

  beforeAll(async () => {
    display = await startXvfb();
    stopWindowManager = await startWindowManager(display);
  });

  beforeEach(() => {
    profile = makeProfile();
  });

  afterEach(async () => {
    await app?.close().catch(() => {});
    app = null;
    // The next test activates its own window, not this one's on its way out.
    await waitFor(async () => visibleWindows().length === 0, 20000);
  });

  afterAll(async () => {
    await stopWindowManager?.();
    await display?.stop();
  });

  /** Starts the app with its window active, as a user's window is when they press a key. */
  async function open(): Promise<AppSession> {
    const session = await AppSession.start(display, profile, {}, { watchExit: true });
    app = session;
    await session.cellsShown();
    const window = await waitFor(async () => visibleWindows()[0]);
    xdotool('windowactivate', '--sync', window.split('\n')[0]!);
    await waitFor(() => session.execute('return document.hasFocus()'), 10000);
    return session;
  }

  /** Alt+F4 at once: the window manager asks the window to close; the process then ends. */
  async function closeByWindowManager(session: AppSession): Promise<void> {
    xdotool('key', 'alt+F4');
    const exit = await waitFor(async () => appExit(profile), 20000, 20);
    expect(exit.status).toBe(0);
    await session.close();
    app = null;
  }

  it('keeps an emoji copied just before the window closed in the recent list', async () => {
    let session = await open();
    await session.execute(`document.querySelectorAll('.emoji-cell')[0].click()`);
    await waitFor(() => session.execute(`return document.querySelector('.toast')?.textContent === '已复制 😀'`));
    await closeByWindowManager(session);
    expect(readStore(profile)?.recentEmojis).toEqual(['1F600']);

    session = await open();
    await session.click('.recent-tab');
    const shown = await waitFor(async () => {
      const cells: string[] = await session.execute(
        `return [...document.querySelectorAll('.emoji-section .emoji-cell')].map((c) => c.textContent)`,
      );
      return cells.length > 0 ? cells : undefined;
    });
    expect(shown).toEqual(['😀']);
  });

  it('closes all the same when the page never answers', async () => {
    const session = await open();
    // Taken before the interface's own listener sees it: the close request is never answered.
    await session.execute(
      `window.addEventListener('glyphery-close-request', (event) => event.stopImmediatePropagation(), { capture: true });`,
    );
    await closeByWindowManager(session);
  });

  it('keeps an emoji size set just before the window closed', async () => {
    const session = await open();
    await session.click('.settings-fab');
    await waitFor(() => session.execute(`return !!document.querySelector('.settings-page input[type=range]')`));
    // A slider movement only: no release, which would write at once.
    await session.execute(
      `const slider = document.querySelector('.settings-page input[type=range]'); slider.value = '40';
       slider.dispatchEvent(new Event('input', { bubbles: true }));`,
    );
    await waitFor(
      async () =>
        (await session.execute(
          `return getComputedStyle(document.querySelector('.app-shell')).getPropertyValue('--emoji-size')`,
        )) === '40px',
    );
    await closeByWindowManager(session);
    // The store's copy: the size's local copy, which a start reads, lives in web storage, which
    // WebKit keeps in memory only while automation drives the window.
    expect(readStore(profile)?.emojiSize).toBe(40);
  });

  // SIGTERM: the session's end (logout, shutdown) or `kill`; SIGHUP: the terminal it ran in closed.
  // (SIGINT is handled alike, but the harness's shell starts the app with it ignored, as shells
  // start background jobs, and an ignored signal stays ignored.)
  it.each(['SIGTERM', 'SIGHUP'] as const)(
    'ends on %s as on a quit, keeping an emoji copied just before',
    async (signal) => {
      const session = await open();
      await session.execute(`document.querySelectorAll('.emoji-cell')[0].click()`);
      await waitFor(() => session.execute(`return document.querySelector('.toast')?.textContent === '已复制 😀'`));
      process.kill(appPid(profile)!, signal);
      const exit = await waitFor(async () => appExit(profile), 20000, 20);
      expect(exit.status).toBe(0);
      await session.close();
      app = null;
      expect(readStore(profile)?.recentEmojis).toEqual(['1F600']);
    },
  );
});
