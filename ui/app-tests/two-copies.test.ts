// Two copies of the app at once on one data folder, the focus moved between their windows by
// clicks through the X server: neither copy loses the other's favourite, whichever closes last.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  AppSession,
  makeProfile,
  readStore,
  startWindowManager,
  startXvfb,
  waitFor,
  type AppProfile,
  type Display,
} from './harness.mjs';
import * as x from './x-windows';

// The first two cells of the first category.
const FIRST = { emoji: '😀', hexcode: '1F600', index: 0 };
const SECOND = { emoji: '😃', hexcode: '1F603', index: 1 };

describe('two copies of the app on one store file', () => {
  let display: Display;
  let stopWindowManager: (() => Promise<void>) | null = null;
  let profile: AppProfile;
  const running: AppSession[] = [];

  const xdotool = (...args: string[]): string => x.xdotool(display, ...args);
  const windowIds = (): string[] => x.visibleWindows(display);

  beforeEach(async () => {
    display = await startXvfb();
    stopWindowManager = await startWindowManager(display);
    profile = makeProfile();
  });

  afterEach(async () => {
    for (const app of running.splice(0)) await app.close().catch(() => {});
    await stopWindowManager?.();
    await display?.stop();
  });

  /** Starts a copy and yields it with its X window, put at `x` so that the windows do not overlap. */
  async function start(x: number): Promise<{ app: AppSession; window: string }> {
    const before = new Set(windowIds());
    const app = await AppSession.start(display, profile);
    running.push(app);
    await app.cellsShown();
    const window = await waitFor(async () => windowIds().find((id) => !before.has(id)));
    xdotool('windowsize', '--sync', window, '760', '900');
    xdotool('windowmove', '--sync', window, String(x), '40');
    return { app, window };
  }

  /** A click into the window's top bar, as a user's click gives it the focus. */
  async function clickInto({ app, window }: { app: AppSession; window: string }): Promise<void> {
    xdotool('mousemove', '--window', window, '380', '20');
    xdotool('click', '1');
    await waitFor(() => app.execute('return document.hasFocus()'), 10000);
  }

  async function favourite(app: AppSession, cell: { index: number; hexcode: string }): Promise<void> {
    await app.execute(`document.querySelectorAll('.emoji-section .emoji-cell')[arguments[0]].click()`, [cell.index]);
    await waitFor(() => app.execute(`return !!document.querySelector('.detail-icon-button[aria-label="收藏"]')`));
    await app.click('.detail-icon-button[aria-label="收藏"]');
    await waitFor(async () => readStore(profile)?.favorites?.includes(cell.hexcode), 10000);
  }

  async function favouritesShown(app: AppSession): Promise<string[]> {
    await app.click('.favorite-tab');
    return app.execute(`return [...document.querySelectorAll('.emoji-section .emoji-cell')].map((c) => c.textContent)`);
  }

  it.each([
    ['the first window closes first', [0, 1]],
    ['the second window closes first', [1, 0]],
  ])('keeps both favourites when %s', async (_, closing) => {
    const first = await start(0);
    const second = await start(800);

    await clickInto(first);
    await favourite(first.app, FIRST);
    await clickInto(second);
    await waitFor(async () => !(await first.app.execute('return document.hasFocus()')));
    await favourite(second.app, SECOND);
    expect(readStore(profile).favorites).toEqual([SECOND.hexcode, FIRST.hexcode]);

    // Coming back, the first window shows the second's favourite too.
    await clickInto(first);
    const shown = await waitFor(async () => {
      const cells = await favouritesShown(first.app);
      return cells.length === 2 ? cells : undefined;
    });
    expect(shown).toEqual([SECOND.emoji, FIRST.emoji]);

    const copies = [first, second];
    for (const index of closing) {
      const copy = copies[index]!;
      await copy.app.close();
      running.splice(running.indexOf(copy.app), 1);
      // The driver's end does not wait for the app: its window goes when the process does. The next
      // copy's window may get the same X id once the old client has left, so it must be gone first.
      await waitFor(async () => !windowIds().includes(copy.window), 20000);
    }
    expect(readStore(profile).favorites).toEqual([SECOND.hexcode, FIRST.hexcode]);

    const next = await start(0);
    const atNextStart = await waitFor(async () => {
      const cells = await favouritesShown(next.app);
      return cells.length === 2 ? cells : undefined;
    });
    expect(atNextStart).toEqual([SECOND.emoji, FIRST.emoji]);
  });
});
