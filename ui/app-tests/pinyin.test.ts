import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { existsSync, readFileSync } from 'node:fs';
import { AppSession, makeProfile, startXvfb, waitFor, type AppProfile, type Display } from './harness.mjs';

type Cell = string;

const storeOf = (profile: AppProfile) => JSON.parse(readFileSync(profile.storeFile, 'utf8'));

/**
 * Types the query into the search box and yields the result cells once the count in the head is
 * drawn. A long list draws only the rows near view, so the list is scrolled through to read them all.
 */
async function search(app: AppSession, query: string): Promise<Cell[]> {
  await app.execute(
    `const input = document.querySelector('.search-box input'); input.value = arguments[0];
     input.dispatchEvent(new InputEvent('input', { bubbles: true, data: arguments[0], inputType: 'insertText' }));`,
    [query],
  );
  return waitFor(async () => {
    const shown = await app.executeAsync(
      `const head = document.querySelector('.section-head span')?.textContent ?? '';
       const empty = !!document.querySelector('.empty-state');
       const list = document.querySelector('.emoji-list-simple');
       if (!list) return { head, cells: [], empty };
       const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
       const texts = new Map();
       for (let top = 0; ; top += list.clientHeight) {
         list.scrollTo({ top, behavior: 'instant' });
         await frame();
         await frame();
         for (const cell of list.querySelectorAll('.emoji-cell')) {
           texts.set(Number(cell.dataset.index), cell.querySelector('.emoji-symbol')?.textContent ?? cell.textContent);
         }
         if (top + list.clientHeight >= list.scrollHeight) break;
       }
       list.scrollTo({ top: 0, behavior: 'instant' });
       const cells = [...texts.keys()].sort((a, b) => a - b).map((index) => texts.get(index));
       return { head, cells, empty };`,
    );
    const settled = shown.head === `${shown.cells.length} 个` && (shown.cells.length > 0 || shown.empty);
    return settled ? (shown.cells as Cell[]) : undefined;
  });
}

async function clearSearch(app: AppSession): Promise<void> {
  await app.execute(
    `const input = document.querySelector('.search-box input'); input.value = '';
     input.dispatchEvent(new InputEvent('input', { bubbles: true }));`,
  );
  await waitFor(() => app.execute(`return !document.querySelector('.emoji-list-simple')`));
}

async function openSettings(app: AppSession): Promise<void> {
  await app.click('.settings-fab');
  await waitFor(() => app.execute(`return !!document.querySelector('.search-toggle-list input')`));
}

const pinyinToggleChecked = (app: AppSession): Promise<boolean> =>
  app.execute(`return document.querySelector('.search-toggle-list input').checked`);

describe('pinyin search in the real window', () => {
  let display: Display;
  let profile: AppProfile;

  beforeAll(async () => {
    display = await startXvfb();
    profile = makeProfile();
  });

  afterAll(async () => {
    await display?.stop();
  });

  async function open(): Promise<AppSession> {
    const app = await AppSession.start(display, profile);
    await app.cellsShown();
    return app;
  }

  it('finds 笑 by "xiao" after the plain results, and the switch survives a restart', async () => {
    let app = await open();
    let plainXiao: Cell[];
    try {
      // Pinyin switched off in the settings gives the plain results only.
      await openSettings(app);
      expect(await pinyinToggleChecked(app)).toBe(true);
      await app.execute(`document.querySelector('.search-toggle-list input').click()`);
      await waitFor(async () => existsSync(profile.storeFile) && storeOf(profile).pinyinSearch === false);
      await app.execute(`document.querySelector('.settings-titlebar button').click()`);
      await waitFor(() => app.execute(`return !!document.querySelector('.search-box input')`));
      plainXiao = await search(app, 'xiao');
      await clearSearch(app);

      await openSettings(app);
      await app.execute(`document.querySelector('.search-toggle-list input').click()`);
      await waitFor(async () => storeOf(profile).pinyinSearch === true);
      await app.execute(`document.querySelector('.settings-titlebar button').click()`);
      await waitFor(() => app.execute(`return !!document.querySelector('.search-box input')`));

      const found = await search(app, 'xiao');
      expect(found.slice(0, plainXiao.length)).toEqual(plainXiao);
      expect(found.length).toBeGreaterThan(plainXiao.length);
      // The plain search for 笑 finds exactly the records that carry it in their Chinese name or tags.
      const withXiao = await search(app, '笑');
      expect(withXiao).toContain(found[plainXiao.length]);

      // Switched off for good.
      await clearSearch(app);
      await openSettings(app);
      await app.execute(`document.querySelector('.search-toggle-list input').click()`);
      await waitFor(async () => storeOf(profile).pinyinSearch === false);
    } finally {
      await app.close();
    }

    app = await open();
    try {
      // The first search reads the stored setting.
      await search(app, 'x');
      await waitFor(async () => JSON.stringify(await search(app, 'xiao')) === JSON.stringify(plainXiao));
      await clearSearch(app);
      await openSettings(app);
      expect(await pinyinToggleChecked(app)).toBe(false);
    } finally {
      await app.close();
    }
    // Two launches of the window on a busy machine.
  }, 180_000);
});
