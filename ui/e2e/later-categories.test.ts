// The script carries the first screen's category; the others and the pinyin column come as a data
// file read after the first grid. Whatever the user does before it is in comes out as with the
// whole catalogue once it is.
import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { PINYIN_SEARCH_DEFAULT } from '../storage/values';
import { LATER_TABLE_PATH } from '../catalogue/later-loader';
import type { LaterTable } from '../catalogue/split-table';
import { wholeCatalogue } from '../testing/whole-catalogue';
import { settle, useChromiumApp } from './harness';

const chromium = useChromiumApp();
const dist = resolve(import.meta.dirname, '..', 'dist');

/** The interface with the data file held back until `release` is called. */
async function openHoldingLater(): Promise<{ page: Page; release: () => void }> {
  let release = () => {};
  const released = new Promise<void>((resolve) => (release = resolve));
  const page = await chromium.open(undefined, async (p) => {
    await p.route(`**${LATER_TABLE_PATH}`, async (route) => {
      await released;
      await route.continue();
    });
  });
  return { page, release };
}

const resultCells = (page: Page) => page.locator('.emoji-list-simple .emoji-cell').allTextContents();
const emojiOf = (records: readonly { emoji: string }[]) => records.map((record) => record.emoji);

function focusedCell(page: Page): Promise<{ grid: string | null; index: number | null }> {
  return page.evaluate(() => {
    const element = document.activeElement as HTMLElement;
    return {
      grid: element.closest<HTMLElement>('[data-group-id]')?.dataset.groupId ?? null,
      index: element.dataset.index === undefined ? null : Number(element.dataset.index),
    };
  });
}

describe('later categories', () => {
  it('are not in the script, and are fetched once the first grid is on screen', async () => {
    const later = JSON.parse(readFileSync(resolve(dist, 'data', 'catalogue-later.json'), 'utf8')) as LaterTable;
    const scripts = readdirSync(resolve(dist, 'assets')).filter((name) => name.endsWith('.js'));
    expect(scripts).toHaveLength(1);
    const script = readFileSync(resolve(dist, 'assets', scripts[0]!), 'utf8');
    expect(script).toContain('grinning face');
    expect(later.groups).toHaveLength(8);
    for (const group of later.groups) expect(script).not.toContain(group.texts.slice(0, 120));
    expect(script).not.toContain(later.pinyin.slice(0, 120));

    const page = await chromium.open();
    await page.waitForFunction(() => performance.getEntriesByName('glyphery:catalogue-complete').length === 1);
    const times = await page.evaluate((path) => {
      const request = performance.getEntriesByType('resource').find((entry) => entry.name.endsWith(path));
      return {
        requested: request?.startTime,
        firstGrid: performance.getEntriesByName('glyphery:first-grid')[0]?.startTime,
      };
    }, LATER_TABLE_PATH);
    expect(times.requested).toBeGreaterThanOrEqual(times.firstGrid!);
    await page.context().close();
  });

  it('a search typed before they arrive shows all its results once they do, without typing again', async () => {
    const { page, release } = await openHoldingLater();
    await page.locator('.search-box input').fill('cat');
    await expect.poll(() => page.locator('.section-head strong').textContent()).toBe('🔍 搜索结果');
    // The first category's cat faces, at once.
    const first = wholeCatalogue.searchCatalogue('cat').filter((record) => record.group === 0);
    expect(first.length).toBeGreaterThan(3);
    await expect.poll(() => resultCells(page)).toEqual(emojiOf(first));

    // A query only later categories answer says nothing yet rather than "nothing found".
    await page.locator('.search-box input').fill('dog');
    await expect.poll(() => page.locator('.emoji-section .empty-state').count()).toBe(1);
    expect(await page.locator('.emoji-section .empty-state').textContent()).toBe('');

    release();
    const all = wholeCatalogue.searchCatalogue('dog', { pinyin: PINYIN_SEARCH_DEFAULT });
    expect(all.length).toBeGreaterThan(3);
    await expect.poll(() => resultCells(page)).toEqual(emojiOf(all));
    expect(await page.locator('.section-head span').textContent()).toBe(`${all.length} 个`);
    await page.context().close();
  });

  it('a category reached by the keyboard or the rail before they arrive is drawn and entered once they do', async () => {
    const { page, release } = await openHoldingLater();
    await settle(page);
    await page.keyboard.press('ArrowDown');
    expect(await focusedCell(page)).toEqual({ grid: 'smileys-emotion', index: 0 });
    const count = wholeCatalogue.listByGroup(0).length;
    await page.keyboard.press('End');
    const columns = (await focusedCell(page)).index! + 1;
    await page.keyboard.press('Home');
    const lastRowStart = Math.floor((count - 1) / columns) * columns;
    for (let i = 0; i < 50 && (await focusedCell(page)).index !== lastRowStart; i++)
      await page.keyboard.press('ArrowDown');
    expect(await focusedCell(page)).toEqual({ grid: 'smileys-emotion', index: lastRowStart });

    // Into the next category: still a placeholder, so the focus waits where it is.
    await page.keyboard.press('ArrowDown');
    await settle(page);
    expect(await page.locator('[data-group-id="people-body"] .emoji-grid-placeholder').count()).toBe(1);
    expect(await focusedCell(page)).toEqual({ grid: 'smileys-emotion', index: lastRowStart });

    release();
    await expect.poll(() => focusedCell(page)).toEqual({ grid: 'people-body', index: 0 });
    expect(await page.evaluate(() => document.activeElement!.textContent)).toBe(
      wholeCatalogue.listByGroup(1)[0]!.emoji,
    );
    await page.context().close();
  });

  it('a rail jump before they arrive lands on the category, drawn once they do', async () => {
    const { page, release } = await openHoldingLater();
    await settle(page);
    await page.locator('.category-rail button', { hasText: '旗帜' }).click();
    await expect.poll(() => page.locator('.category-rail button.active').textContent()).toContain('旗帜');
    expect(await page.locator('[data-group-id="flags"] .emoji-grid').count()).toBe(0);
    release();
    await expect
      .poll(() => page.locator('[data-group-id="flags"] .emoji-cell').count())
      .toBe(wholeCatalogue.listByGroup(9).length);
    await page.context().close();
  });
});
