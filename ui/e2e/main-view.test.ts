import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { CELLS_PER_FRAME } from '../views/grid/draw-steps';
import { placeholderHeight } from '../views/grid/metrics';
import { settle, useChromiumApp } from './harness';

const chromium = useChromiumApp();

interface SectionState {
  key: string;
  top: number;
  bottom: number;
  rendered: boolean;
  count: number;
  placeholderHeight: number | null;
}

interface ListGeometry {
  listTop: number;
  listBottom: number;
  clientWidth: number;
  sections: SectionState[];
}

function readList(page: Page): Promise<ListGeometry> {
  return page.evaluate(() => {
    const list = document.querySelector<HTMLElement>('.emoji-list')!;
    const rect = list.getBoundingClientRect();
    return {
      listTop: rect.top,
      listBottom: rect.bottom,
      clientWidth: list.clientWidth,
      sections: [...list.querySelectorAll<HTMLElement>('.emoji-category-section')].map((section) => {
        const box = section.getBoundingClientRect();
        const placeholder = section.querySelector<HTMLElement>('.emoji-grid-placeholder');
        return {
          key: section.dataset.groupId!,
          top: box.top,
          bottom: box.bottom,
          rendered: section.querySelector('.emoji-grid') !== null,
          count: Number.parseInt(section.querySelector('.emoji-category-title span')!.textContent!, 10),
          placeholderHeight: placeholder ? placeholder.getBoundingClientRect().height : null,
        };
      }),
    };
  });
}

function scrollListTo(page: Page, top: number): Promise<void> {
  return page.evaluate((y) => {
    document.querySelector<HTMLElement>('.emoji-list')!.scrollTo({ top: y, behavior: 'instant' });
  }, top);
}

function activeRailLabel(page: Page): Promise<string | null> {
  return page.evaluate(() => document.querySelector('.category-rail button.active')?.textContent ?? null);
}

/** Offset within the list's content at which a section starts. */
function sectionContentOffset(page: Page, key: string): Promise<number> {
  return page.evaluate((groupId) => {
    const list = document.querySelector<HTMLElement>('.emoji-list')!;
    const section = list.querySelector<HTMLElement>(`[data-group-id="${groupId}"]`)!;
    return section.getBoundingClientRect().top - list.getBoundingClientRect().top + list.scrollTop;
  }, key);
}

function inBand(geometry: ListGeometry, section: SectionState): boolean {
  return section.bottom >= geometry.listTop - 700 && section.top <= geometry.listBottom + 900;
}

describe('category list', () => {
  it('draws the grids within 700 px above and 900 px below, placeholders of the grid height elsewhere', async () => {
    const page = await chromium.open();
    await settle(page);
    let geometry = await readList(page);
    expect(geometry.sections.map((s) => s.key)).toEqual([
      'smileys-emotion',
      'people-body',
      'animals-nature',
      'food-drink',
      'travel-places',
      'activities',
      'objects',
      'symbols',
      'flags',
    ]);
    const expectBandRule = (g: ListGeometry) => {
      for (const section of g.sections) {
        if (inBand(g, section)) expect(section.rendered, section.key).toBe(true);
        if (section.top > g.listBottom + 900) expect(section.rendered, section.key).toBe(false);
      }
    };
    expectBandRule(geometry);
    expect(geometry.sections[0].rendered).toBe(true);
    expect(geometry.sections.at(-1)!.rendered).toBe(false);

    // Every placeholder reproduces the height its grid will have at the list's width.
    const flagsPlaceholder = geometry.sections.find((s) => s.key === 'flags')!;
    for (const section of geometry.sections.filter((s) => !s.rendered)) {
      expect(section.placeholderHeight).toBeCloseTo(placeholderHeight(section.count, geometry.clientWidth), 1);
    }

    // Scroll into the middle: sections coming into range render; those rendered before stay.
    const renderedBefore = geometry.sections.filter((s) => s.rendered).map((s) => s.key);
    const travelOffset = await sectionContentOffset(page, 'travel-places');
    await scrollListTo(page, travelOffset);
    await settle(page);
    geometry = await readList(page);
    expectBandRule(geometry);
    for (const key of renderedBefore) expect(geometry.sections.find((s) => s.key === key)!.rendered).toBe(true);

    // At the end, the flags grid replaces its placeholder without changing the section's height.
    await scrollListTo(page, 1e7);
    await settle(page);
    geometry = await readList(page);
    const flags = geometry.sections.find((s) => s.key === 'flags')!;
    expect(flags.rendered).toBe(true);
    const flagsGridHeight = await page.evaluate(
      () => document.querySelector('[data-group-id="flags"] .emoji-grid')!.getBoundingClientRect().height,
    );
    expect(flagsGridHeight).toBeCloseTo(flagsPlaceholder.placeholderHeight!, 0);
    await page.context().close();
  });

  it('paints only the sections in view until the first grid is on screen, the band right after', async () => {
    // Grids in the tree at the first two frames that have the list (the interface's first-grid
    // mark is set at the second), read from frame callbacks, before those frames paint.
    const page = await chromium.open(undefined, async (p) => {
      await p.addInitScript(() => {
        const w = window as unknown as { gridsPerFrame: number[] };
        w.gridsPerFrame = [];
        const poll = () =>
          requestAnimationFrame(() => {
            const list = document.querySelector('.emoji-list');
            if (list) w.gridsPerFrame.push(list.querySelectorAll('.emoji-grid').length);
            if (w.gridsPerFrame.length < 2) poll();
          });
        poll();
      });
    });
    await page.waitForFunction(() => (window as unknown as { gridsPerFrame: number[] }).gridsPerFrame.length === 2);
    expect(await page.evaluate(() => (window as unknown as { gridsPerFrame: number[] }).gridsPerFrame)).toEqual([1, 1]);
    await page.waitForFunction(() => document.querySelectorAll('.emoji-list .emoji-grid').length === 2);
    const drawn = await readList(page);
    expect(drawn.sections.filter((s) => s.rendered).map((s) => s.key)).toEqual(['smileys-emotion', 'people-body']);
    await page.context().close();
  });

  it('switches the active category 19 px after a section passes the list top in the wide layout', async () => {
    const page = await chromium.open();
    const frame = await page.evaluate(() => ({
      listTop: document.querySelector('.emoji-list')!.getBoundingClientRect().top,
      pageOverflow: document.documentElement.scrollHeight - window.innerHeight,
      emojiSize: getComputedStyle(document.querySelector('.emoji-symbol')!).fontSize,
    }));
    // 18 px shell padding, 58 px top bar, 14 px gap, 1 px panel border; the page itself never scrolls.
    expect(frame).toEqual({ listTop: 91, pageOverflow: 0, emojiSize: '31px' });
    const offset = await sectionContentOffset(page, 'people-body');
    await scrollListTo(page, offset + 18);
    await settle(page);
    expect(await activeRailLabel(page)).toBe('😀笑脸');
    await scrollListTo(page, offset + 19);
    await settle(page);
    expect(await activeRailLabel(page)).toBe('👋人物');
    await page.context().close();
  });

  it('ignores scrolling for 700 ms after a rail jump, then follows it again', async () => {
    // The interruption must land inside the pause; a loaded machine can be slow enough to miss it,
    // so such an attempt is made again on a fresh page rather than judged.
    let page = await chromium.open();
    let elapsed = Infinity;
    for (let attempt = 0; attempt < 4 && elapsed >= 700; attempt++) {
      if (attempt > 0) {
        await page.context().close();
        page = await chromium.open();
      }
      await settle(page);
      elapsed = await page.evaluate(async () => {
        const frames = (n: number) =>
          new Promise<void>((resolve) => {
            const step = (left: number) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
            step(n);
          });
        const started = performance.now();
        [...document.querySelectorAll<HTMLElement>('.category-rail button')]
          .find((b) => b.textContent!.includes('人物'))!
          .click();
        await frames(3);
        // Interrupt the jump's smooth scroll: back inside the first section while the pause holds.
        document.querySelector<HTMLElement>('.emoji-list')!.scrollTo({ top: 40, behavior: 'instant' });
        await frames(2);
        return performance.now() - started;
      });
    }
    expect(elapsed).toBeLessThan(700);
    expect(await activeRailLabel(page)).toBe('👋人物');

    await page.waitForTimeout(Math.max(750 - elapsed, 0));
    await scrollListTo(page, 41);
    await settle(page);
    expect(await activeRailLabel(page)).toBe('😀笑脸');
    await page.context().close();
  });
  it('keeps a jumped-to category marked until the jump has scrolled to its end, then follows scrolling again', async () => {
    const page = await chromium.open();
    await settle(page);
    // The jump to the last category is a long smooth scroll that outlasts the 700 ms pause; it ends
    // with the section's top at the list's top, where the scroll test alone would mark the category before.
    const jump = await page.evaluate(async () => {
      const list = document.querySelector<HTMLElement>('.emoji-list')!;
      let lastScrollAt = performance.now();
      list.addEventListener('scroll', () => (lastScrollAt = performance.now()), { passive: true });
      const started = performance.now();
      [...document.querySelectorAll<HTMLElement>('.category-rail button')]
        .find((b) => b.textContent!.includes('旗帜'))!
        .click();
      const offset = () => {
        const section = list.querySelector<HTMLElement>('[data-group-id="flags"]')!;
        return section.getBoundingClientRect().top - list.getBoundingClientRect().top;
      };
      // Arrived at the section (grids drawn on the way may shift it by a pixel or two), or long still.
      await new Promise<void>((resolve) => {
        const check = () => {
          const quiet = performance.now() - lastScrollAt;
          if ((Math.abs(offset()) <= 4 && quiet > 100) || (list.scrollTop > 0 && quiet > 2000)) resolve();
          else setTimeout(check, 20);
        };
        check();
      });
      // Let the scroll's last events and the redraws they cause pass.
      await new Promise((resolve) => setTimeout(resolve, 300));
      return { elapsed: performance.now() - started, offset: Math.round(offset()) };
    });
    const elapsed = jump.elapsed;
    expect(Math.abs(jump.offset)).toBeLessThanOrEqual(4);
    expect(elapsed).toBeGreaterThan(700);
    expect(await activeRailLabel(page)).toBe('🏳️旗帜');

    const symbols = await sectionContentOffset(page, 'symbols');
    await scrollListTo(page, symbols + 19);
    await settle(page);
    expect(await activeRailLabel(page)).toBe('❤️符号');
    await page.context().close();
  });

  it('draws a category entering the band over several frames, never showing a row it has not drawn', async () => {
    // Scrolled 240 px a frame from the top to the end, as the benchmark does. In each frame's
    // callback, right after the scroll (nothing else changes the list before that frame is
    // painted): the cells made since the last frame, and the cells the view shows against those
    // the whole grids would show there.
    const page = await chromium.open();
    await page.waitForFunction(() => document.querySelectorAll('.emoji-list .emoji-grid').length >= 2);
    await settle(page);
    const run = await page.evaluate(async () => {
      const list = document.querySelector<HTMLElement>('.emoji-list')!;
      let made = 0;
      const observer = new MutationObserver((records) => {
        for (const record of records)
          for (const node of record.addedNodes)
            if (node instanceof HTMLElement)
              made += node.classList.contains('emoji-cell') ? 1 : node.querySelectorAll('.emoji-cell').length;
      });
      observer.observe(list, { childList: true, subtree: true });
      const missing: string[] = [];
      // Rows not drawn stand as the grid's padding and spacers: the view must not reach any of them.
      const checkView = (frame: number) => {
        const view = list.getBoundingClientRect();
        for (const grid of list.querySelectorAll<HTMLElement>('.emoji-grid')) {
          const box = grid.getBoundingClientRect();
          const style = getComputedStyle(grid);
          const blanks = [
            { top: box.top, bottom: box.top + Number.parseFloat(style.paddingTop) },
            { top: box.bottom - Number.parseFloat(style.paddingBottom), bottom: box.bottom },
            ...[...grid.querySelectorAll('.emoji-grid-spacer')].map((spacer) => spacer.getBoundingClientRect()),
          ];
          for (const blank of blanks) {
            if (blank.bottom - blank.top > 0.5 && blank.top < view.bottom && blank.bottom > view.top)
              missing.push(`frame ${frame}: ${grid.getAttribute('aria-label')} shows ${blank.top}–${blank.bottom}`);
          }
        }
      };
      const madePerFrame: number[] = [];
      for (let frame = 0; frame < 400; frame++) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
        madePerFrame.push(made);
        made = 0;
        const before = list.scrollTop;
        list.scrollTo({ top: before + 240, behavior: 'instant' });
        checkView(frame);
        if (list.scrollTop === before) break;
      }
      // The drawing carries on after the scroll until every grid is whole.
      for (
        let frame = 0;
        frame < 60 && list.querySelectorAll('.emoji-grid-spacer, .emoji-grid[style*="padding"]').length > 0;
        frame++
      )
        await new Promise((resolve) => requestAnimationFrame(resolve));
      observer.disconnect();
      return {
        madePerFrame,
        missing,
        cells: list.querySelectorAll('.emoji-cell').length,
        partial: list.querySelectorAll('.emoji-grid[style*="padding"]').length,
      };
    });
    expect(run.missing).toEqual([]);
    expect(run.cells).toBe(1914);
    expect(run.partial).toBe(0);
    // A category has up to ~400 cells; drawn whole it would come in one frame. The first count is
    // of the frames before the scroll (the list still, when steps are larger).
    expect(Math.max(...run.madePerFrame.slice(1))).toBeLessThanOrEqual(2 * CELLS_PER_FRAME);

    // At another width the blocks of rows are cut again at the new column count: no row ends early.
    await page.setViewportSize({ width: 1000, height: 800 });
    await settle(page);
    const shortRows = await page.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('.emoji-list .emoji-grid')].flatMap((grid) => {
        const columns = getComputedStyle(grid).gridTemplateColumns.split(' ').length;
        const blocks = [...grid.querySelectorAll('.emoji-rows')];
        return blocks
          .slice(0, -1)
          .filter((block) => block.childElementCount % columns !== 0)
          .map((block) => `${grid.getAttribute('aria-label')}: ${block.childElementCount} cells, ${columns} columns`);
      }),
    );
    expect(shortRows).toEqual([]);
    await page.context().close();
  });

  it('renders grids that come into range after a visit to the settings page', async () => {
    const page = await chromium.open();
    await page.locator('.settings-fab').click();
    await expect.poll(() => page.locator('.topbar.settings-topbar').count()).toBe(1);
    expect(await page.locator('.content-grid, .settings-fab').count()).toBe(0);
    await page.locator('.settings-titlebar .text-button').click();
    await expect.poll(() => page.locator('.emoji-category-section').count()).toBe(9);
    await scrollListTo(page, 1e7);
    await settle(page);
    expect(await page.locator('[data-group-id="flags"] .emoji-grid').count()).toBe(1);
    await page.context().close();
  });
});

describe('search box', () => {
  it('a query of spaces keeps the current view but shows the clear button', async () => {
    const page = await chromium.open();
    const input = page.locator('.search-box input');
    expect(await input.getAttribute('placeholder')).toBe('输入关键词搜索');
    expect(await page.locator('.search-clear-button').count()).toBe(0);

    await input.fill('   ');
    await expect.poll(() => page.locator('.search-clear-button').count()).toBe(1);
    expect(await page.locator('.emoji-category-section').count()).toBe(9);
    expect(await page.locator('.section-head').count()).toBe(0);

    await page.locator('.favorite-tab').click();
    await input.fill('  ');
    await expect.poll(() => page.locator('.section-head strong').textContent()).toBe('⭐ 我的收藏');
    expect(await page.locator('.favorite-tab').getAttribute('class')).toContain('active');
    expect(await page.locator('.empty-state').textContent()).toBe('暂无收藏的 emoji');

    await input.fill('笑');
    await expect.poll(() => page.locator('.section-head strong').textContent()).toBe('🔍 搜索结果');
    expect(await page.locator('.favorite-tab').getAttribute('class')).not.toContain('active');

    await page.locator('.search-clear-button').click();
    expect(await input.inputValue()).toBe('');
    await expect.poll(() => page.locator('.section-head strong').textContent()).toBe('⭐ 我的收藏');
    expect(await page.locator('.search-clear-button').count()).toBe(0);
    await page.context().close();
  });
});

describe('search results', () => {
  it("draw a long list's first rows in the keystroke's own render, with no empty pass before", async () => {
    const page = await chromium.open();
    await expect.poll(() => page.locator('.emoji-category-section .emoji-cell').count()).toBeGreaterThan(0);
    // A grid put in the document with its cells makes one record (the grid added); one put in empty
    // and filled by a second render makes another record: cells added to the grid itself.
    await page.evaluate(() => {
      const fills: number[] = [];
      Object.assign(window, { resultGridFills: fills });
      new MutationObserver((records) => {
        for (const record of records) {
          if (!(record.target instanceof HTMLElement) || !record.target.matches('.emoji-list-simple .emoji-grid'))
            continue;
          const cells = [...record.addedNodes].filter(
            (node) => node instanceof HTMLElement && node.matches('.emoji-cell'),
          );
          if (cells.length > 0) fills.push(cells.length);
        }
      }).observe(document.body, { childList: true, subtree: true });
    });
    await page.locator('.search-box input').fill(':');
    await expect.poll(() => page.locator('.emoji-list-simple .emoji-cell').count()).toBeGreaterThan(0);
    await settle(page);
    expect(await page.evaluate(() => (window as unknown as { resultGridFills: number[] }).resultGridFills)).toEqual([]);
    await page.context().close();
  });
});

describe('emoji cells', () => {
  it('Enter and Space on a focused cell copy it through the host, and Space does not scroll the list', async () => {
    const page = await chromium.open();
    const cells = page.locator('.emoji-list .emoji-cell');
    const first = (await cells.nth(0).textContent())!;
    const second = (await cells.nth(1).textContent())!;
    expect(first).toBe('😀');

    await cells.nth(0).focus();
    await page.keyboard.press('Space');
    await expect.poll(() => page.locator('.toast').textContent()).toBe(`已复制 ${first}`);
    expect(await page.evaluate(() => document.querySelector('.emoji-list')!.scrollTop)).toBe(0);

    await cells.nth(1).focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => page.locator('.toast').textContent()).toBe(`已复制 ${second}`);
    expect(await page.evaluate(() => (window as unknown as { __clipboard: string[] }).__clipboard)).toEqual([
      first,
      second,
    ]);

    await page.locator('.recent-tab').click();
    await expect.poll(() => page.locator('.section-head span').textContent()).toBe('2 个');
    expect(await page.locator('.emoji-list-simple .emoji-cell').allTextContents()).toEqual([second, first]);
    await page.context().close();
  });
});
