// A long result list draws only the rows in or near view: scrolling never shows a blank row, a click
// anywhere copies the emoji under the pointer, and the keyboard reaches cells that were not drawn.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { wholeCatalogue as catalogue } from '../testing/whole-catalogue';
import { settle, useChromiumApp } from './harness';

const chromium = useChromiumApp();

// Smooth scrolling to a cell far away takes a while on a loaded machine.
const SLOW = { timeout: 10_000 };

const clipboard = (page: Page) => page.evaluate(() => (window as unknown as { __clipboard: string[] }).__clipboard);

/** Searches ":" (every emoji with a shortcode) and yields the result count from the head. */
async function searchEverything(page: Page): Promise<number> {
  await page.fill('.search-box input', ':');
  await expect.poll(() => page.locator('.section-head strong').textContent()).toBe('🔍 搜索结果');
  const count = Number.parseInt((await page.locator('.section-head span').textContent()) ?? '', 10);
  expect(count).toBeGreaterThan(1000);
  return count;
}

interface Focused {
  index: number | null;
  text: string;
  inView: boolean;
}

function focused(page: Page): Promise<Focused> {
  return page.evaluate(() => {
    const element = document.activeElement as HTMLElement;
    const list = document.querySelector('.emoji-list-simple')!.getBoundingClientRect();
    const rect = element.getBoundingClientRect();
    return {
      index: element.dataset.index === undefined ? null : Number(element.dataset.index),
      text: element.textContent ?? '',
      inView: rect.top >= list.top - 1 && rect.bottom <= list.bottom + 1,
    };
  });
}

describe('the windowed result list', () => {
  it('draws far fewer cells than results, and scrolling through every result shows no blank row', async () => {
    const page = await chromium.open({ width: 1120, height: 760 });
    const count = await searchEverything(page);
    const report = await page.evaluate(async (total) => {
      const list = document.querySelector<HTMLElement>('.emoji-list-simple')!;
      const grid = list.querySelector<HTMLElement>('.emoji-grid')!;
      const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
      const texts = new Map<number, string>();
      const problems: string[] = [];
      let mostCells = 0;
      // Steps of a wheel, of a dragged scroll bar and jumps, down to the end and back up.
      const steps = [...Array(60).fill(97), ...Array(12).fill(611), 4000, ...Array(30).fill(-240), -100_000, 100_000];
      for (const step of steps) {
        list.scrollTo({ top: list.scrollTop + step, behavior: 'instant' });
        await frame();
        const style = getComputedStyle(grid);
        const columns = style.gridTemplateColumns.split(' ').length;
        const gap = Number.parseFloat(style.rowGap);
        const listRect = list.getBoundingClientRect();
        const gridTop = grid.getBoundingClientRect().top + Number.parseFloat(style.paddingTop);
        const cells = [...grid.querySelectorAll<HTMLElement>('.emoji-cell')];
        mostCells = Math.max(mostCells, cells.length);
        const byIndex = new Map(cells.map((cell) => [Number(cell.dataset.index), cell]));
        const pitch = cells[0]!.getBoundingClientRect().height + gap;
        const firstDrawnRow = Math.floor(Number(cells[0]!.dataset.index) / columns);
        const rowsTop = gridTop - firstDrawnRow * pitch;
        // Every row overlapping the visible part of the list must be drawn, where the whole grid has it.
        const firstRow = Math.max(Math.floor((listRect.top - rowsTop) / pitch), 0);
        const lastRow = Math.floor((listRect.bottom - rowsTop) / pitch);
        for (let row = firstRow; row <= lastRow; row++) {
          for (let index = row * columns; index < Math.min((row + 1) * columns, total); index++) {
            const cell = byIndex.get(index);
            if (!cell) {
              problems.push(`scrollTop ${list.scrollTop}: cell ${index} missing`);
              continue;
            }
            const top = cell.getBoundingClientRect().top;
            if (Math.abs(top - (rowsTop + row * pitch)) > 1.5)
              problems.push(`cell ${index} at ${top}, not ${rowsTop + row * pitch}`);
          }
        }
        for (const [index, cell] of byIndex) texts.set(index, cell.textContent ?? '');
      }
      return { problems: problems.slice(0, 5), seen: texts.size, distinct: new Set(texts.values()).size, mostCells };
    }, count);
    expect(report.problems).toEqual([]);
    expect(report.seen).toBe(count);
    expect(report.distinct).toBe(count);
    expect(report.mostCells).toBeLessThan(count / 3);
  });

  it('copies the clicked emoji, in the results far down and in the category grids', async () => {
    const page = await chromium.open({ width: 1120, height: 760 });
    const categoryCell = page.locator('[data-group-id="smileys-emotion"] .emoji-cell[data-index="5"]');
    const categoryEmoji = await categoryCell.textContent();
    await categoryCell.click();
    await expect.poll(() => clipboard(page)).toEqual([categoryEmoji]);

    await searchEverything(page);
    await page.evaluate(() => {
      const list = document.querySelector<HTMLElement>('.emoji-list-simple')!;
      list.scrollTo({ top: list.scrollHeight / 2, behavior: 'instant' });
    });
    await settle(page);
    const cells = page.locator('.emoji-list-simple .emoji-cell');
    const middle = cells.nth(Math.floor((await cells.count()) / 2));
    const [index, emoji] = await middle.evaluate((cell) => [
      Number((cell as HTMLElement).dataset.index),
      cell.textContent,
    ]);
    expect(index).toBeGreaterThan(500);
    await middle.click();
    await expect.poll(() => clipboard(page)).toEqual([categoryEmoji, emoji]);
    expect(await page.locator('.detail-emoji').textContent()).toBe(emoji);
    await expect.poll(() => page.locator('.toast').textContent()).toBe(`已复制 ${emoji}`);
  });

  it('moves the keyboard focus past the drawn rows, and keeps the focused cell through a scroll away', async () => {
    const page = await chromium.open({ width: 1120, height: 760 });
    await searchEverything(page);
    await page.focus('.search-box input');
    await page.keyboard.press('ArrowDown');
    expect(await focused(page)).toMatchObject({ index: 0, inView: true });
    const columns = await page.evaluate(
      () =>
        getComputedStyle(document.querySelector('.emoji-list-simple .emoji-grid')!).gridTemplateColumns.split(' ')
          .length,
    );
    const drawnLast = await page.evaluate(() =>
      Math.max(
        ...[...document.querySelectorAll<HTMLElement>('.emoji-list-simple .emoji-cell')].map((cell) =>
          Number(cell.dataset.index),
        ),
      ),
    );
    // Row by row to beyond the last drawn row, then a few screens further.
    const rowsDown = Math.ceil((drawnLast + 1) / columns) + 2;
    for (let row = 0; row < rowsDown; row++) await page.keyboard.press('ArrowDown');
    await expect.poll(() => focused(page), SLOW).toMatchObject({ index: rowsDown * columns, inView: true });
    for (let screen = 0; screen < 3; screen++) {
      const before = (await focused(page)).index!;
      await page.keyboard.press('PageDown');
      await expect.poll(async () => (await focused(page)).index, SLOW).toBeGreaterThan(before);
    }
    await expect.poll(async () => (await focused(page)).inView, SLOW).toBe(true);
    const deep = await focused(page);
    expect(deep.index! % columns).toBe(0);

    // The list scrolled far away by other means: the focused cell stays drawn and focused.
    await page.evaluate(() => {
      const list = document.querySelector<HTMLElement>('.emoji-list-simple')!;
      list.scrollTo({ top: list.scrollHeight, behavior: 'instant' });
    });
    await settle(page);
    expect(await focused(page)).toMatchObject({ index: deep.index, text: deep.text, inView: false });
    // The next key brings it back into view.
    await page.keyboard.press('ArrowRight');
    await expect.poll(() => focused(page), SLOW).toMatchObject({ index: deep.index! + 1, inView: true });
    await page.keyboard.press('Enter');
    const copied = (await focused(page)).text;
    await expect.poll(() => clipboard(page)).toEqual([copied]);
  });
});

const FAVOURITES = catalogue
  .searchCatalogue(':')
  .slice(0, 1200)
  .map((record) => record.hexcode);

/** A long favourites list in local storage, where the storage layer looks when the host has no store. */
async function withFavourites(page: Page): Promise<void> {
  await page.addInitScript((list) => localStorage.setItem('favorites', JSON.stringify(list)), FAVOURITES);
}

const listScrollTop = (page: Page) =>
  page.evaluate(() => document.querySelector<HTMLElement>('.emoji-list-simple')!.scrollTop);

/**
 * The list stayed where it was, within a pixel: a late relayout of the page (fonts arriving after
 * the first grid) may move a fractional scroll position by one rounding step (seen once under
 * load: 1056 → 1057); the jumps these tests guard against are whole rows or the list's top.
 */
async function expectListStillAt(page: Page, top: number): Promise<void> {
  expect(Math.abs((await listScrollTop(page)) - top)).toBeLessThanOrEqual(1);
}

async function scrollListTo(page: Page, top: number): Promise<void> {
  await page.evaluate((y) => {
    document.querySelector<HTMLElement>('.emoji-list-simple')!.scrollTo({ top: y, behavior: 'instant' });
  }, top);
  await settle(page);
}

/** The first cell wholly inside the list, below its first screen. */
async function visibleCellBelowTop(page: Page): Promise<{ index: number; text: string }> {
  return page.evaluate(() => {
    const list = document.querySelector('.emoji-list-simple')!.getBoundingClientRect();
    const cell = [...document.querySelectorAll<HTMLElement>('.emoji-list-simple .emoji-cell')].find((element) => {
      const rect = element.getBoundingClientRect();
      return rect.top >= list.top + 40 && rect.bottom <= list.bottom;
    })!;
    return { index: Number(cell.dataset.index), text: cell.textContent ?? '' };
  });
}

describe('the result list through a copy and a new query', () => {
  const VIEWS = [
    { name: 'search results', show: (page: Page) => searchEverything(page) },
    {
      name: 'favourites',
      show: async (page: Page) => {
        await page.click('.favorite-tab');
        await expect.poll(() => page.locator('.section-head span').textContent()).toBe(`${FAVOURITES.length} 个`);
      },
    },
  ];

  it.each(VIEWS)(
    'a copy from $name keeps the clicked cell focused and a wheel scroll where it went',
    async ({ show }) => {
      const page = await chromium.open({ width: 1120, height: 760 }, withFavourites);
      await show(page);
      await scrollListTo(page, 1500);
      const target = await visibleCellBelowTop(page);
      const cell = page.locator(`.emoji-list-simple .emoji-cell[data-index="${target.index}"]`);
      await cell.click();
      await expect.poll(() => clipboard(page)).toEqual([target.text]);

      // Far enough down that the clicked row leaves the drawn rows.
      const before = await listScrollTop(page);
      await page.mouse.wheel(0, 2400);
      await expect.poll(() => listScrollTop(page), SLOW).toBeGreaterThan(before + 2000);
      await settle(page);
      const scrolled = await listScrollTop(page);
      // The toast going away is the next change of the view state.
      await expect.poll(() => page.locator('.toast').count(), SLOW).toBe(0);
      await settle(page, 10);
      await expectListStillAt(page, scrolled);
      expect(await focused(page)).toMatchObject({ index: target.index, text: target.text, inView: false });
      await page.context().close();
    },
  );

  it('Enter on a result below the first screen, Tab to the heart, and Shift+Tab out of the detail pane lands on that result', async () => {
    const page = await chromium.open({ width: 1120, height: 760 });
    await searchEverything(page);
    await page.focus('.search-box input');
    await page.keyboard.press('ArrowDown');
    for (let screen = 0; screen < 3; screen++) await page.keyboard.press('PageDown');
    await expect.poll(async () => (await focused(page)).index, SLOW).toBeGreaterThan(100);
    await expect.poll(async () => (await focused(page)).inView, SLOW).toBe(true);
    const result = await focused(page);
    await page.keyboard.press('Enter');
    await expect.poll(() => clipboard(page)).toEqual([result.text]);

    const onHeart = () =>
      page.evaluate(
        () =>
          document.activeElement!.closest('.detail-icon-actions') !== null &&
          document.activeElement!.getAttribute('title') === '收藏',
      );
    for (let i = 0; i < 10 && !(await onHeart()); i++) await page.keyboard.press('Tab');
    expect(await onHeart()).toBe(true);
    const scrolled = await listScrollTop(page);
    // Back out of the detail pane: the heart and the buttons before it, then the grid's tab stop.
    const inDetail = () => page.evaluate(() => document.activeElement!.closest('.detail-pane') !== null);
    for (let i = 0; i < 10 && (await inDetail()); i++) await page.keyboard.press('Shift+Tab');
    expect(await focused(page)).toMatchObject({ index: result.index, text: result.text, inView: true });
    await expectListStillAt(page, scrolled);
    await page.context().close();
  });

  it('a new query after a clear starts its tab stop at its first result', async () => {
    const page = await chromium.open({ width: 1120, height: 760 });
    await searchEverything(page);
    await page.focus('.search-box input');
    await page.keyboard.press('ArrowDown');
    const columns = await page.evaluate(
      () =>
        getComputedStyle(document.querySelector('.emoji-list-simple .emoji-grid')!).gridTemplateColumns.split(' ')
          .length,
    );
    for (let row = 0; row < Math.floor(200 / columns); row++) await page.keyboard.press('ArrowDown');
    for (let step = 0; step < 200 % columns; step++) await page.keyboard.press('ArrowRight');
    await expect.poll(async () => (await focused(page)).index, SLOW).toBe(200);

    await page.keyboard.press('Control+f');
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('.emoji-category-section').count()).toBe(9);
    // One key: the new list comes with the grid drawn anew, not as a change of the list it shows.
    await page.keyboard.type('b');
    await expect.poll(() => page.locator('.section-head strong').textContent()).toBe('🔍 搜索结果');
    const count = Number.parseInt((await page.locator('.section-head span').textContent()) ?? '', 10);
    expect(count).toBeGreaterThan(200);
    await settle(page);
    expect(await listScrollTop(page)).toBe(0);

    const inGrid = () => page.evaluate(() => document.activeElement!.closest('.emoji-list-simple') !== null);
    for (let i = 0; i < 40 && !(await inGrid()); i++) await page.keyboard.press('Tab');
    expect(await focused(page)).toMatchObject({ index: 0, inView: true });
    expect(await listScrollTop(page)).toBe(0);
    await page.context().close();
  });
});
