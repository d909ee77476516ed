// The style sheet in Chromium: layouts by window width, sizes that follow the emoji size, tab colours,
// floating elements, page scrolling, colour emoji and the loader. Screenshots of the layouts, for a
// person to look at, come from scripts/screenshots.mjs (`make screenshots`).
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { readEndpoints } from '../scripts/endpoints.mjs';
import { settle, useChromiumApp } from './harness';

const chromium = useChromiumApp();

function seedLocal(values: Record<string, unknown>) {
  return async (page: Page) => {
    await page.addInitScript((entries) => {
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, JSON.stringify(value));
    }, values);
  };
}

async function open(width: number, height = 760, values: Record<string, unknown> = {}): Promise<Page> {
  return chromium.open({ width, height }, seedLocal(values));
}

/** Pixels of two screenshots of one size that differ by more than `levels` in some channel. */
async function pixelsDiffering(page: Page, a: Buffer, b: Buffer, levels: number): Promise<number> {
  return page.evaluate(
    async ({ images, levels }) => {
      const pixels = await Promise.all(
        images.map(async (data) => {
          const image = new Image();
          image.src = `data:image/png;base64,${data}`;
          await image.decode();
          const canvas = document.createElement('canvas');
          canvas.width = image.width;
          canvas.height = image.height;
          const context = canvas.getContext('2d', { willReadFrequently: true })!;
          context.drawImage(image, 0, 0);
          return context.getImageData(0, 0, image.width, image.height).data;
        }),
      );
      const [first, second] = pixels as [Uint8ClampedArray, Uint8ClampedArray];
      if (first.length !== second.length) return Number.POSITIVE_INFINITY;
      let count = 0;
      for (let i = 0; i < first.length; i += 4) {
        if ([0, 1, 2].some((channel) => Math.abs(first[i + channel]! - second[i + channel]!) > levels)) count++;
      }
      return count;
    },
    { images: [a.toString('base64'), b.toString('base64')], levels },
  );
}

async function selectEmoji(page: Page, emoji: string): Promise<void> {
  await page.fill('.search-box input', emoji);
  await page
    .locator('.emoji-cell')
    .filter({ hasText: new RegExp(`^${emoji}$`) })
    .first()
    .click();
  await page.fill('.search-box input', '');
}

interface LayoutReading {
  shellPadding: string;
  contentHeight: number;
  innerHeight: number;
  detailDisplay: string;
  detailWidth: number;
  listRight: number;
  gridRight: number;
  railDirection: string;
  railOverflowX: string;
  railBottom: number;
  sectionTop: number;
  railButtonMinHeight: string;
  railButtonWrap: string;
  gridGap: string;
  columns: number[];
  gridWidth: number;
  searchPadding: string;
}

function readLayout(page: Page): Promise<LayoutReading> {
  return page.evaluate(() => {
    const get = (selector: string) => document.querySelector<HTMLElement>(selector)!;
    const style = (selector: string) => getComputedStyle(get(selector));
    const rect = (selector: string) => get(selector).getBoundingClientRect();
    const grid = get('.emoji-category-section .emoji-grid');
    return {
      shellPadding: style('.app-shell').paddingTop,
      contentHeight: rect('.content-grid').height,
      innerHeight: window.innerHeight,
      detailDisplay: style('.detail-pane').display,
      detailWidth: rect('.detail-pane').width,
      listRight: rect('.emoji-section').right,
      gridRight: rect('.content-grid').right,
      railDirection: style('.category-rail').flexDirection,
      railOverflowX: style('.category-rail').overflowX,
      railBottom: rect('.category-rail').bottom,
      sectionTop: rect('.emoji-section').top,
      railButtonMinHeight: style('.category-rail button').minHeight,
      railButtonWrap: style('.category-rail button').whiteSpace,
      gridGap: getComputedStyle(grid).columnGap,
      columns: getComputedStyle(grid)
        .gridTemplateColumns.split(' ')
        .map((track) => Number.parseFloat(track)),
      gridWidth: grid.clientWidth,
      searchPadding: style('.search-box').paddingLeft,
    };
  });
}

describe('layouts by window width', () => {
  const cases = [
    { width: 1120, layout: 'wide', detail: true, narrow: false, cellMin: 62, gap: 10 },
    { width: 981, layout: 'wide', detail: true, narrow: false, cellMin: 62, gap: 10 },
    { width: 980, layout: 'medium', detail: false, narrow: false, cellMin: 62, gap: 10 },
    { width: 641, layout: 'medium', detail: false, narrow: false, cellMin: 62, gap: 10 },
    { width: 640, layout: 'narrow', detail: false, narrow: true, cellMin: 52, gap: 8 },
    { width: 420, layout: 'narrow', detail: false, narrow: true, cellMin: 52, gap: 8 },
  ];

  it.each(cases)('$width px: $layout', async ({ width, detail, narrow, cellMin, gap }) => {
    const page = await open(width);
    const layout = await readLayout(page);

    expect(layout.shellPadding).toBe(narrow ? '10px' : '18px');
    expect(layout.searchPadding).toBe(narrow ? '10px' : '14px');
    expect(layout.contentHeight).toBeCloseTo(layout.innerHeight - (narrow ? 122 : 116), 0);

    if (detail) {
      expect(layout.detailDisplay).toBe('flex');
      expect(layout.detailWidth).toBe(280);
    } else {
      expect(layout.detailDisplay).toBe('none');
      // The list takes the pane's place up to the content area's right edge.
      expect(Math.abs(layout.listRight - layout.gridRight)).toBeLessThan(1);
    }

    if (narrow) {
      expect(layout.railDirection).toBe('row');
      expect(layout.railOverflowX).toBe('auto');
      expect(layout.railBottom).toBeLessThanOrEqual(layout.sectionTop - 10 + 0.5);
      expect(layout.railButtonMinHeight).toBe('36px');
      expect(layout.railButtonWrap).toBe('nowrap');
    } else {
      expect(layout.railDirection).toBe('column');
      expect(layout.railButtonMinHeight).toBe('42px');
    }

    // As many equal columns of at least the minimum as fit the grid's width.
    expect(layout.gridGap).toBe(`${gap}px`);
    const fitting = Math.floor((layout.gridWidth + gap) / (cellMin + gap));
    expect(layout.columns).toHaveLength(fitting);
    for (const column of layout.columns) expect(column).toBeGreaterThanOrEqual(cellMin);

    // The emoji page itself never scrolls; only its inner areas do.
    await page.mouse.move(width / 2, 30);
    await page.mouse.wheel(0, 600);
    await page.evaluate(() => window.scrollTo(0, 400));
    expect(
      await page.evaluate(() => ({
        overflow: document.documentElement.scrollHeight - window.innerHeight,
        scrolled: window.scrollY,
      })),
    ).toEqual({ overflow: 0, scrolled: 0 });
    await page.context().close();
  });
});

describe('sizes that follow the emoji size', () => {
  const cases = [
    { size: 48, symbol: '48px', detail: '88px', skins: '37.44px' },
    { size: 24, symbol: '24px', detail: '48px', skins: '18.72px' },
  ];

  it.each(cases)('at $size px the detail symbol is $detail and skin glyphs $skins', async ({ size, ...expected }) => {
    const page = await open(1120, 760, { emojiSize: size });
    await selectEmoji(page, '👋');
    const sizes = await page.evaluate(() => {
      const fontSize = (selector: string) => getComputedStyle(document.querySelector(selector)!).fontSize;
      return {
        symbol: fontSize('.emoji-symbol'),
        detail: fontSize('.detail-emoji'),
        skins: fontSize('.skin-list button'),
      };
    });
    expect(sizes).toEqual(expected);

    await page.click('.settings-fab');
    const preview = await page
      .locator('.emoji-size-preview span')
      .evaluateAll((spans) =>
        spans.map((span) => [getComputedStyle(span).fontSize, getComputedStyle(span).lineHeight]),
      );
    expect(preview).toEqual(Array(3).fill([expected.symbol, expected.symbol]));
    await page.context().close();
  });

  it('keeps a 48 px glyph whole inside a narrow 52 px cell, and clips a larger one', async () => {
    const page = await open(420, 760, { emojiSize: 48 });
    // The symbol clips what it draws (the cell does not: a rounded clip is dear in software), so
    // a glyph stays inside the cell while the symbol box does, at any size.
    const fit = (fontSize: string) =>
      page.evaluate((size) => {
        const cell = document.querySelector<HTMLElement>('.emoji-cell')!;
        const symbol = cell.querySelector<HTMLElement>('.emoji-symbol')!;
        symbol.style.fontSize = size;
        const [outer, inner] = [cell.getBoundingClientRect(), symbol.getBoundingClientRect()];
        return {
          cell: outer.width,
          inside:
            inner.top >= outer.top &&
            inner.bottom <= outer.bottom &&
            inner.left >= outer.left &&
            inner.right <= outer.right,
          overflow: getComputedStyle(symbol).overflow,
        };
      }, fontSize);
    const reading = await fit('');
    expect(reading.cell).toBeGreaterThanOrEqual(52);
    expect(reading.cell).toBeLessThan(62);
    expect(reading).toMatchObject({ inside: true, overflow: 'hidden' });
    expect(await fit('96px')).toMatchObject({ inside: true, overflow: 'hidden' });
    await page.context().close();
  });

  it('leaves the clip out below those sizes, where it would cut nothing', async () => {
    // The largest size left unclipped, in the narrow layout's 52 px cells.
    const page = await open(420, 760, { emojiSize: 33 });
    await settle(page);
    const overflow = await page
      .locator('.emoji-cell .emoji-symbol')
      .first()
      .evaluate((symbol) => getComputedStyle(symbol).overflow);
    expect(overflow).toBe('visible');
    const list = page.locator('.emoji-list');
    const unclipped = await list.screenshot();
    await page.addStyleTag({ content: '.emoji-cell > .emoji-symbol { overflow: hidden !important; }' });
    await settle(page);
    const clipped = await list.screenshot();
    // A clipped glyph is drawn by another path, a level or two off here and there: a cut glyph
    // differs by far more.
    expect(await pixelsDiffering(page, unclipped, clipped, 8)).toBe(0);
    await page.context().close();
  });
});

describe('feature tab colours', () => {
  const cases = [
    { tab: '.favorite-tab', color: 'rgb(123, 63, 34)', background: 'rgb(255, 245, 230)', border: 'rgb(150, 201, 185)' },
    { tab: '.recent-tab', color: 'rgb(36, 84, 122)', background: 'rgb(225, 240, 255)', border: 'rgb(168, 201, 231)' },
    {
      tab: '.optimizer-tab',
      color: 'rgb(111, 63, 143)',
      background: 'rgb(242, 232, 255)',
      border: 'rgb(200, 169, 229)',
    },
  ];

  it.each(cases)('active $tab keeps its text colour and takes $background / $border', async ({ tab, ...expected }) => {
    const page = await open(1120);
    await page.click(tab);
    const look = await page.locator(`${tab}.active`).evaluate((element) => {
      const style = getComputedStyle(element);
      return {
        color: style.color,
        background: style.backgroundColor,
        border: style.borderTopColor,
        weight: style.fontWeight,
      };
    });
    expect(look).toEqual({ ...expected, weight: '800' });
    await page.context().close();
  });
});

describe('floating elements', () => {
  const cases = [{ width: 1120 }, { width: 420 }];

  it.each(cases)('at $width px the toast sits at the top right and wraps within 300 px', async ({ width }) => {
    const page = await open(width);
    await page.locator('.emoji-cell').first().click();
    const toast = page.locator('.toast');
    await toast.waitFor();
    const placed = await toast.evaluate((element) => {
      const box = element.getBoundingClientRect();
      const style = getComputedStyle(element);
      return {
        top: box.top,
        right: window.innerWidth - box.right,
        zIndex: style.zIndex,
        maxWidth: style.maxWidth,
        minHeight: style.minHeight,
        animation: style.animationName,
        transition: style.transitionDuration,
      };
    });
    expect(placed).toEqual({
      top: 18,
      right: 18,
      zIndex: '40',
      maxWidth: '300px',
      minHeight: '42px',
      animation: 'none',
      transition: '0s',
    });

    const long = await toast.evaluate((element) => {
      element.textContent = '已复制 '.repeat(20);
      const box = element.getBoundingClientRect();
      return { width: box.width, height: box.height, right: window.innerWidth - box.right };
    });
    expect(long.width).toBeLessThanOrEqual(300);
    expect(long.height).toBeGreaterThan(60);
    expect(long.right).toBe(18);

    const fab = await page.locator('.settings-fab').evaluate((element) => {
      const box = element.getBoundingClientRect();
      return { left: box.left, bottom: window.innerHeight - box.bottom, size: [box.width, box.height] };
    });
    expect(fab).toEqual({ left: 18, bottom: 18, size: [44, 44] });
    await page.context().close();
  });
});

describe('settings page scrolling', () => {
  it('scrolls as a whole in a low window, with the cards in a centred column', async () => {
    const page = await open(1120, 520);
    await page.click('.settings-fab');
    await page.waitForSelector('.settings-page .settings-card');
    const column = await page.locator('.settings-page').evaluate((element) => {
      const box = element.getBoundingClientRect();
      return { width: box.width, centred: Math.abs(box.left + box.width / 2 - window.innerWidth / 2) < 1 };
    });
    expect(column).toEqual({ width: 760, centred: true });
    await page.evaluate(() => window.scrollTo(0, 10_000));
    const scrolled = await page.evaluate(() => ({
      y: window.scrollY,
      max: document.documentElement.scrollHeight - window.innerHeight,
    }));
    expect(scrolled.max).toBeGreaterThan(0);
    expect(scrolled.y).toBe(scrolled.max);
    await page.context().close();
  });

  it('puts info labels above their values when narrow', async () => {
    const page = await open(420, 760);
    await page.click('.settings-fab');
    const columns = await page
      .locator('.settings-info-list > div')
      .first()
      .evaluate((row) => getComputedStyle(row).gridTemplateColumns.split(' ').length);
    expect(columns).toBe(1);
    await page.context().close();
  });
});

/** Counts clearly coloured pixels of an emoji drawn with an element's computed font on a canvas. */
function colouredPixels(page: Page, selector: string, text: string): Promise<number> {
  return page.evaluate(
    async ([sel, glyph]) => {
      const style = getComputedStyle(document.querySelector(sel)!);
      const font = `40px ${style.fontFamily}`;
      await document.fonts.load(font, glyph);
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 60;
      const context = canvas.getContext('2d')!;
      context.font = font;
      context.textBaseline = 'top';
      context.fillText(glyph, 5, 5);
      const { data } = context.getImageData(0, 0, 60, 60);
      let coloured = 0;
      for (let index = 0; index < data.length; index += 4) {
        const [r, g, b] = [data[index], data[index + 1], data[index + 2]];
        if (data[index + 3] > 128 && Math.max(r, g, b) - Math.min(r, g, b) > 60) coloured += 1;
      }
      return coloured;
    },
    [selector, text] as const,
  );
}

describe('type', () => {
  it('turns font synthesis off and antialiases in grey scale', async () => {
    const page = await open(1120);
    const body = await page.evaluate(() => {
      const style = getComputedStyle(document.body);
      return {
        synthesis: style.getPropertyValue('font-synthesis'),
        smoothing: style.getPropertyValue('-webkit-font-smoothing'),
        family: style.fontFamily,
      };
    });
    expect(body.synthesis).toBe('none');
    expect(body.smoothing).toBe('antialiased');
    expect(body.family).toContain(
      'Inter, "PingFang SC", "Microsoft YaHei", system-ui, -apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif',
    );
    await page.context().close();
  });

  // The body font alone would draw 😀 from a monochrome text font on Linux.
  const cases = [
    { where: 'grid cells', selector: '.emoji-symbol' },
    { where: 'mixed text (body)', selector: 'body' },
    { where: 'tab icons', selector: '.feature-nav .category-icon' },
  ];

  it.each(cases)('draws emoji in colour in $where', async ({ selector }) => {
    const page = await open(1120);
    expect(await colouredPixels(page, selector, '😀')).toBeGreaterThan(100);
    await page.context().close();
  });

  // The Linux host marks the document; the stacks then name only the installed families.
  it('names only the installed families on a Linux host, emoji still in colour', async () => {
    const page = await open(1120);
    await page.evaluate(() => document.documentElement.classList.add('platform-linux'));
    await settle(page);
    const families = await page.evaluate(() =>
      ['body', '.emoji-symbol', '.search-box input'].map(
        (selector) => getComputedStyle(document.querySelector(selector)!).fontFamily,
      ),
    );
    // From the first grid on, the bundled emoji faces (their SVG form there) follow the system's,
    // one chunk after another, oldest first.
    const fallback = ['13.0', '13.1', '14.0', '15.0', '15.1', '16.0-17.0', 'flags']
      .map((chunk) => `"Glyphery Emoji Fallback SVG ${chunk}"`)
      .join(', ');
    expect(families[0]).toBe(`"Glyphery Noto Color Emoji", ${fallback}, "DejaVu Sans", "Noto Sans CJK SC"`);
    expect(families[1]).toBe(
      `"Glyphery Noto Color Emoji", "Noto Color Emoji", ${fallback}, "DejaVu Sans", "Noto Sans CJK SC"`,
    );
    expect(families[2]).toBe(families[0]);
    for (const { selector } of cases) expect(await colouredPixels(page, selector, '😀')).toBeGreaterThan(100);
    await page.context().close();
  });
});

describe('states', () => {
  it('turns the busy loader and fades only the primary button', async () => {
    const page = await open(1120);
    await page.route(`${readEndpoints().optimizerWebhookUrl}?*`, () => {
      // Never answered: the page stays busy.
    });
    await page.click('.optimizer-tab');
    await page.fill('.optimizer-field textarea', '今天天气很好');
    await page.click('.optimizer-actions .primary-button');
    await page.waitForSelector('.optimizer-actions .spin');
    const states = await page.evaluate(() => {
      const spin = getComputedStyle(document.querySelector('.optimizer-actions .spin')!);
      const [primary, secondary] = ['.primary-button', '.secondary-button'].map((selector) =>
        getComputedStyle(document.querySelector(`.optimizer-actions ${selector}`)!),
      );
      return {
        animation: [
          spin.animationName,
          spin.animationDuration,
          spin.animationTimingFunction,
          spin.animationIterationCount,
        ],
        primary: [primary.opacity, primary.cursor],
        secondary: secondary.opacity,
      };
    });
    expect(states).toEqual({
      animation: ['spin', '0.9s', 'linear', 'infinite'],
      primary: ['0.62', 'default'],
      secondary: '1',
    });

    // The focused input takes the green border and ring.
    const focused = await page.locator('.optimizer-field textarea').evaluate((element) => {
      (element as HTMLTextAreaElement).focus();
      const style = getComputedStyle(element);
      return [style.borderTopColor, style.boxShadow, style.outlineStyle];
    });
    expect(focused).toEqual(['rgb(150, 201, 185)', 'rgba(31, 138, 112, 0.12) 0px 0px 0px 3px', 'none']);
    await page.context().close();
  });

  it('pins a category title over the cells with a translucent blur', async () => {
    const page = await open(1120);
    await page.evaluate(() => document.querySelector('.emoji-list')!.scrollTo({ top: 300, behavior: 'instant' }));
    await settle(page);
    const title = await page.evaluate(() => {
      const list = document.querySelector('.emoji-list')!;
      const element = list.querySelector<HTMLElement>('.emoji-category-title')!;
      const style = getComputedStyle(element);
      return {
        pinned: Math.round(element.getBoundingClientRect().top - list.getBoundingClientRect().top),
        edges: Math.round(element.getBoundingClientRect().width - list.clientWidth) + 0,
        background: style.backgroundColor,
        blur: style.backdropFilter,
      };
    });
    expect(title).toEqual({ pinned: 0, edges: 0, background: 'rgba(255, 255, 255, 0.96)', blur: 'blur(8px)' });
    await page.context().close();
  });

  it('makes the pinned title more opaque where the host says blur is not drawn', async () => {
    const page = await open(1120);
    await page.evaluate(() => document.documentElement.classList.add('no-backdrop-blur'));
    await settle(page);
    const title = await page.evaluate(() => {
      const style = getComputedStyle(document.querySelector('.emoji-category-title')!);
      return { background: style.backgroundColor, blur: style.backdropFilter };
    });
    expect(title).toEqual({ background: 'rgba(255, 255, 255, 0.99)', blur: 'none' });
    await page.context().close();
  });
});
