// Accessibility audit (axe-core) of the main views in the wide, medium and narrow layouts: no
// serious or critical finding. Colour contrast that the palette itself sets is listed below and
// allowed; any other contrast finding fails.
import AxeBuilder from '@axe-core/playwright';
import type { Page, Route } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { readEndpoints } from '../scripts/endpoints.mjs';
import { useChromiumApp } from './harness';

const LAYOUTS = [
  { name: 'wide', viewport: { width: 1280, height: 800 } },
  { name: 'medium', viewport: { width: 900, height: 760 } },
  { name: 'narrow', viewport: { width: 600, height: 760 } },
] as const;

/**
 * Text colours of the palette that fall short of 4.5:1 on the surfaces they are specified for.
 * Changing them would change the specified look; they are noted instead.
 * Each entry: foreground, background (as axe reports them, lower-case hex).
 */
const PALETTE_CONTRAST: readonly (readonly [string, string])[] = [
  // Small labels and captions (#7a8580): the optimizer history's times on white items (3.82:1) and the
  // "原文" / "优化结果" captions on the quiet #fbfdfc boxes (3.74:1).
  ['#7a8580', '#ffffff'],
  ['#7a8580', '#fbfdfc'],
  // The primary button: white text on the accent green #1f8a70 (4.26:1; 3:1 would do from 18.66 px bold).
  ['#ffffff', '#1f8a70'],
];

const GIF = Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64');
const endpoints = readEndpoints();

interface Finding {
  rule: string;
  impact: string;
  target: string;
  summary: string;
}

async function audit(page: Page): Promise<Finding[]> {
  const results = await new AxeBuilder({ page }).analyze();
  const findings: Finding[] = [];
  for (const violation of results.violations) {
    if (violation.impact !== 'serious' && violation.impact !== 'critical') continue;
    for (const node of violation.nodes) {
      if (violation.id === 'color-contrast') {
        const data = node.any[0]?.data as { fgColor?: string; bgColor?: string } | undefined;
        if (PALETTE_CONTRAST.some(([fg, bg]) => data?.fgColor === fg && data?.bgColor === bg)) continue;
      }
      const data = node.any[0]?.data as { fgColor?: string; bgColor?: string; contrastRatio?: number } | undefined;
      findings.push({
        rule: violation.id,
        impact: violation.impact,
        target: node.target.join(' '),
        summary:
          violation.id === 'color-contrast'
            ? `${data?.fgColor} on ${data?.bgColor}: ${data?.contrastRatio}`
            : (node.failureSummary ?? ''),
      });
    }
  }
  return findings;
}

/** Remote images and the webhook answered here, a stored history entry, so every part has content. */
async function withContent(page: Page): Promise<void> {
  for (const host of [endpoints.previewHost, endpoints.animatedEmojiHost, endpoints.gifImageHost]) {
    await page.route(
      (url) => url.href.startsWith(`${host}/`),
      (route: Route) => route.fulfill({ status: 200, contentType: 'image/gif', body: GIF }),
    );
  }
  await page.route(`${endpoints.optimizerWebhookUrl}?*`, (route: Route) =>
    route.fulfill({
      status: 200,
      contentType: 'application/json',
      headers: { 'access-control-allow-origin': '*' },
      body: JSON.stringify({ output: '早上好☀️' }),
    }),
  );
  await page.addInitScript(() => {
    const entry = { id: '1-abcdef', input: '晚安', output: '晚安🌙', createdAt: Date.UTC(2025, 0, 2, 5, 45) };
    localStorage.setItem('optimizerHistory', JSON.stringify([entry]));
  });
}

const chromium = useChromiumApp();

describe.each(LAYOUTS)('accessibility audit, $name layout', ({ viewport }) => {
  let page: Page;
  beforeAll(async () => {
    page = await chromium.open(viewport, withContent);
  });

  // Thousands of cells: the audit of the category list takes its time on a busy machine.
  it('main view', { timeout: 180_000 }, async () => {
    expect(await audit(page)).toEqual([]);
  });

  it('search results', async () => {
    await page.fill('.search-box input', '笑');
    await page.waitForSelector('.emoji-list-simple .emoji-cell');
    expect(await audit(page)).toEqual([]);
  });

  it('detail pane with its media', async () => {
    await page.fill('.search-box input', '😀');
    await page.locator('.emoji-cell').filter({ hasText: /^😀$/ }).first().click();
    await page.waitForSelector('.detail-pane .gif-resource-section', { state: 'attached' });
    expect(await audit(page)).toEqual([]);
  });

  it('settings page', async () => {
    await page.click('.settings-fab');
    await page.waitForSelector('.settings-card');
    expect(await audit(page)).toEqual([]);
    await page.click('.settings-titlebar .text-button');
    await page.waitForSelector('.search-box');
  });

  it('optimizer with a result and its history', async () => {
    await page.click('.optimizer-tab');
    await page.fill('.optimizer-field textarea', '早上好');
    await page.click('.optimizer-actions .primary-button');
    await page.waitForSelector('.optimizer-result-body');
    await page.waitForSelector('.optimizer-history-item');
    expect(await audit(page)).toEqual([]);
  });
});

describe('names and announcements', () => {
  it('names the search box, the navigations and the text areas; the heart names its action; toasts are announced', async () => {
    const page = await chromium.open({ width: 1280, height: 800 }, withContent);
    await page.fill('.search-box input', '笑');
    // The clear button is there, but not part of the text box's name.
    expect(await page.getByRole('button', { name: '清空搜索' }).count()).toBe(1);
    expect(await page.getByRole('textbox', { name: '搜索 emoji', exact: true }).count()).toBe(1);
    expect(await page.getByRole('navigation', { name: '表情分类' }).count()).toBe(1);
    expect(await page.getByRole('navigation', { name: '功能入口' }).count()).toBe(1);

    const live = page.locator('[role="status"][aria-live="polite"]');
    expect(await live.count()).toBe(1);
    const first = page.locator('.emoji-list-simple .emoji-cell').first();
    const emoji = (await first.textContent())!;
    await first.click();
    await expect.poll(() => live.textContent()).toBe(`已复制 ${emoji}`);

    const heart = page.locator('.detail-icon-actions .detail-icon-button').nth(1);
    expect(await heart.getAttribute('aria-pressed')).toBeNull();
    expect(await heart.getAttribute('aria-label')).toBe('收藏');

    await page.click('.optimizer-tab');
    await page.fill('.optimizer-field textarea', '早上好');
    await page.click('.optimizer-actions .primary-button');
    await page.waitForSelector('.optimizer-result-body');
    expect(await page.getByRole('textbox', { name: '待优化的文案' }).count()).toBe(1);
    expect(await page.getByRole('textbox', { name: '优化结果' }).count()).toBe(1);
    await page.context().close();
  });

  it('reaches the GIF hint with the keyboard and shows it there', async () => {
    const page = await chromium.open({ width: 1280, height: 800 }, withContent);
    await page.fill('.search-box input', '😀');
    await page.locator('.emoji-cell').filter({ hasText: /^😀$/ }).first().click();
    const hint = page.getByRole('img', { name: 'GIF格式资源可直接发送微信当表情包' });
    await hint.waitFor();
    for (let i = 0; i < 40 && !(await hint.evaluate((element) => element === document.activeElement)); i++) {
      await page.keyboard.press('Tab');
    }
    const shown = await hint.evaluate((element) => [
      element === document.activeElement,
      getComputedStyle(element, '::after').content,
    ]);
    expect(shown).toEqual([true, '"GIF格式资源可直接发送微信当表情包"']);
    await page.context().close();
  });
});
