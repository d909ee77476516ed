// The interface used with the keyboard alone: no pointer event reaches the page in these tests.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { settle, useChromiumApp } from './harness';

const chromium = useChromiumApp();

interface Focused {
  tag: string;
  classes: string;
  index: number | null;
  grid: string | null;
  text: string;
}

function focused(page: Page): Promise<Focused> {
  return page.evaluate(() => {
    const element = document.activeElement as HTMLElement;
    const section = element.closest<HTMLElement>('[data-group-id]');
    return {
      tag: element.tagName.toLowerCase(),
      classes: element.className,
      index: element.dataset.index === undefined ? null : Number(element.dataset.index),
      grid: section ? section.dataset.groupId! : element.closest('.emoji-list-simple') ? 'flat' : null,
      text: element.textContent ?? '',
    };
  });
}

const clipboard = (page: Page) => page.evaluate(() => (window as unknown as { __clipboard: string[] }).__clipboard);

/** Columns of the grid the focused cell sits in, as laid out. */
const focusedColumns = (page: Page) =>
  page.evaluate(
    () => getComputedStyle(document.activeElement!.closest('.emoji-grid')!).gridTemplateColumns.split(' ').length,
  );

describe('keyboard', () => {
  it('"/", a query, ArrowDown, ArrowRight twice and Enter copy the third result', async () => {
    const page = await chromium.open();
    // The search box has the focus from the start; "/" outside it leads back to it.
    expect(await focused(page)).toMatchObject({ tag: 'input' });
    await page.keyboard.press('ArrowDown');
    expect(await focused(page)).toMatchObject({ grid: 'smileys-emotion', index: 0 });
    await page.keyboard.press('/');
    expect(await focused(page)).toMatchObject({ tag: 'input' });
    await page.keyboard.type('笑');
    await expect.poll(() => page.locator('.section-head strong').textContent()).toBe('🔍 搜索结果');
    const results = await page.locator('.emoji-list-simple .emoji-cell').allTextContents();
    expect(results.length).toBeGreaterThan(3);

    await page.keyboard.press('ArrowDown');
    expect(await focused(page)).toMatchObject({ grid: 'flat', index: 0 });
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    expect(await focused(page)).toMatchObject({ grid: 'flat', index: 2, text: results[2] });
    // Moving the focus selects nothing; only Enter or Space does.
    expect(await page.locator('.detail-empty').count()).toBe(1);

    await page.keyboard.press('Enter');
    await expect.poll(() => page.locator('.toast').textContent()).toBe(`已复制 ${results[2]}`);
    expect(await clipboard(page)).toEqual([results[2]]);
    expect(await page.locator('.detail-emoji').textContent()).toBe(results[2]);
    // The visible focus ring of a cell reached by the keyboard.
    const ring = await page.evaluate(() => {
      const style = getComputedStyle(document.activeElement!);
      return [style.outlineStyle, style.outlineWidth, style.outlineColor];
    });
    expect(ring).toEqual(['solid', '2px', 'rgb(31, 138, 112)']);
    await page.context().close();
  });

  it('Escape clears the search box, Ctrl+F comes back to it, and the clear button hands the focus back to it', async () => {
    const page = await chromium.open();
    const input = page.locator('.search-box input');
    await page.keyboard.press('Control+f');
    await page.keyboard.type('cat');
    await expect.poll(() => page.locator('.section-head').count()).toBe(1);
    await page.keyboard.press('Escape');
    expect(await input.inputValue()).toBe('');
    await expect.poll(() => page.locator('.emoji-category-section').count()).toBe(9);
    expect(await focused(page)).toMatchObject({ tag: 'input' });

    await page.keyboard.type('dog');
    await page.keyboard.press('Tab');
    expect(await focused(page)).toMatchObject({ classes: 'search-clear-button' });
    await page.keyboard.press('Enter');
    expect(await input.inputValue()).toBe('');
    await settle(page);
    expect(await focused(page)).toMatchObject({ tag: 'input' });

    // "/" typed into a text field is text, not a shortcut.
    await page.keyboard.type('a/b');
    expect(await input.inputValue()).toBe('a/b');
    await page.context().close();
  });

  it('moves by cell, row, row ends and screens, and on into the next category', async () => {
    const page = await chromium.open();
    expect(await focused(page)).toMatchObject({ tag: 'input' });
    await page.keyboard.press('ArrowDown');
    expect(await focused(page)).toMatchObject({ grid: 'smileys-emotion', index: 0 });
    const columns = await focusedColumns(page);
    expect(columns).toBeGreaterThan(3);

    await page.keyboard.press('End');
    expect(await focused(page)).toMatchObject({ grid: 'smileys-emotion', index: columns - 1 });
    await page.keyboard.press('ArrowRight');
    expect(await focused(page)).toMatchObject({ index: columns });
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowDown');
    expect(await focused(page)).toMatchObject({ index: 2 * columns });
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    expect(await focused(page)).toMatchObject({ index: 0 });

    await page.keyboard.press('PageDown');
    const paged = await focused(page);
    expect(paged.grid).toBe('smileys-emotion');
    expect(paged.index! % columns).toBe(0);
    expect(paged.index).toBeGreaterThanOrEqual(columns);
    await page.keyboard.press('PageUp');
    expect(await focused(page)).toMatchObject({ grid: 'smileys-emotion', index: 0 });

    // Past the category's last row into the next category, same column, and back.
    const count = await page.locator('[data-group-id="smileys-emotion"] .emoji-cell').count();
    const lastRowStart = Math.floor((count - 1) / columns) * columns;
    for (let i = 0; i < 50 && (await focused(page)).index !== lastRowStart; i++) await page.keyboard.press('ArrowDown');
    expect(await focused(page)).toMatchObject({ grid: 'smileys-emotion', index: lastRowStart });
    await page.keyboard.press('ArrowDown');
    expect(await focused(page)).toMatchObject({ grid: 'people-body', index: 0 });
    await page.keyboard.press('ArrowLeft');
    expect(await focused(page)).toMatchObject({ grid: 'smileys-emotion', index: count - 1 });

    // The cell keeps clear of the sticky category title and inside the list.
    await settle(page, 30);
    const placement = await page.evaluate(() => {
      const cell = document.activeElement!.getBoundingClientRect();
      const list = document.querySelector('.emoji-list')!.getBoundingClientRect();
      const title = document
        .activeElement!.closest('section')!
        .querySelector('.emoji-category-title')!
        .getBoundingClientRect();
      return { belowTitle: cell.top >= title.bottom - 1, inList: cell.bottom <= list.bottom + 1 };
    });
    expect(placement).toEqual({ belowTitle: true, inList: true });
    await page.context().close();
  });

  it('each grid is one tab stop that remembers its cell', async () => {
    const page = await chromium.open();
    await settle(page);
    const stops = await page.evaluate(() =>
      [...document.querySelectorAll('.emoji-grid')].map((grid) => grid.querySelectorAll('[tabindex="0"]').length),
    );
    expect(stops.length).toBeGreaterThan(1);
    expect(stops.every((n) => n === 1)).toBe(true);

    expect(await focused(page)).toMatchObject({ tag: 'input' });
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+Tab');
    expect((await focused(page)).grid).toBeNull();
    await page.keyboard.press('Tab');
    expect(await focused(page)).toMatchObject({ grid: 'smileys-emotion', index: 2 });
    await page.keyboard.press('Tab');
    // The next tab stop is the next grid's one cell, not the next cell.
    expect(await focused(page)).toMatchObject({ grid: 'people-body', index: 0 });
    await page.context().close();
  });

  it('keeps the focus in the optimizer when "清空记录" goes away with the history', async () => {
    const page = await chromium.open(undefined, async (p) => {
      await p.addInitScript(() => {
        const entry = { id: '1-abcdef', input: '晚安', output: '晚安🌙', createdAt: 1 };
        localStorage.setItem('optimizerHistory', JSON.stringify([entry]));
      });
    });
    await page.keyboard.press('/');
    for (let i = 0; i < 10 && !(await focused(page)).classes.includes('optimizer-tab'); i++)
      await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    const clear = page.locator('.optimizer-history-head button');
    await clear.waitFor();
    for (let i = 0; i < 20 && (await focused(page)).text !== '清空记录'; i++) await page.keyboard.press('Tab');
    expect(await focused(page)).toMatchObject({ text: '清空记录' });
    await page.keyboard.press('Enter');
    await expect.poll(() => clear.count()).toBe(0);
    await settle(page);
    expect(await focused(page)).toMatchObject({ tag: 'textarea' });
    await page.context().close();
  });

  it('keeps the focus when the settings page comes and goes', async () => {
    const page = await chromium.open();
    // Tab from the search box (focused from the start) through the tabs, the rail and the grids
    // up to the settings button.
    expect(await focused(page)).toMatchObject({ tag: 'input' });
    for (let i = 0; i < 40 && !(await focused(page)).classes.includes('settings-fab'); i++)
      await page.keyboard.press('Tab');
    expect(await focused(page)).toMatchObject({ classes: 'settings-fab' });
    await page.keyboard.press('Enter');
    await expect.poll(() => page.locator('.settings-topbar').count()).toBe(1);
    await settle(page);
    expect(await focused(page)).toMatchObject({ classes: 'text-button' });
    await page.keyboard.press('Enter');
    await expect.poll(() => page.locator('.emoji-category-section').count()).toBe(9);
    await settle(page);
    expect(await focused(page)).toMatchObject({ classes: 'settings-fab' });
    await page.context().close();
  });
});
