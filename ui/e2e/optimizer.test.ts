// The optimizer page end to end in Chromium, with the webhook answered by the test.
import type { Request, Route } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { readEndpoints } from '../scripts/endpoints.mjs';
import { useChromiumApp } from './harness';

const WEBHOOK_URL: string = readEndpoints().optimizerWebhookUrl;

const chromium = useChromiumApp();

describe('optimizer page', () => {
  it('optimises a text, shows and copies the result, keeps the history across a reload and clears it', async () => {
    const page = await chromium.open();
    const requests: Request[] = [];
    let answer!: () => Promise<void>;
    await page.route(`${WEBHOOK_URL}?*`, (route: Route) => {
      requests.push(route.request());
      const text = new URL(route.request().url()).searchParams.get('text');
      answer = () =>
        route.fulfill({
          status: 200,
          contentType: 'application/json',
          headers: { 'access-control-allow-origin': '*' },
          body: JSON.stringify({ output: ` ${text}☀️ ` }),
        });
    });

    await page.click('.optimizer-tab');
    await page.waitForSelector('.optimizer-page .optimizer-history-empty');
    await page.fill('.optimizer-field textarea', '  今天天气 真好 ');
    await page.click('.optimizer-actions .primary-button');

    // Busy: the buttons are disabled and the loader turns until the webhook answers.
    await page.waitForSelector('.optimizer-actions .primary-button:disabled svg.spin');
    expect(await page.textContent('.optimizer-actions .primary-button')).toBe('正在优化');
    expect(requests).toHaveLength(1);
    expect(requests[0].method()).toBe('GET');
    expect(requests[0].url()).toBe(`${WEBHOOK_URL}?text=%E4%BB%8A%E5%A4%A9%E5%A4%A9%E6%B0%94+%E7%9C%9F%E5%A5%BD`);
    await answer();

    await page.waitForSelector('.optimizer-result-body');
    expect(await page.inputValue('.optimizer-result-body')).toBe('今天天气 真好☀️');
    expect(await page.inputValue('.optimizer-field textarea')).toBe('  今天天气 真好 ');
    expect(await page.isEnabled('.optimizer-actions .primary-button')).toBe(true);
    expect(await page.locator('.optimizer-history-item').count()).toBe(1);

    await page.click('.optimizer-result-head button');
    await page.waitForSelector('.toast:has-text("已复制优化结果")');
    expect(await page.evaluate(() => (window as unknown as { __clipboard: string[] }).__clipboard)).toEqual([
      '今天天气 真好☀️',
    ]);

    // The history comes back after a reload.
    await page.reload();
    await page.click('.optimizer-tab');
    await page.waitForSelector('.optimizer-history-item');
    expect(await page.textContent('.optimizer-history-item strong')).toBe('今天天气 真好');
    expect(await page.textContent('.optimizer-history-item p')).toBe('今天天气 真好☀️');
    expect(await page.textContent('.optimizer-history-time')).toMatch(/^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}$/);

    await page.click('.optimizer-history-head button:has-text("清空记录")');
    await page.waitForSelector('.optimizer-history-empty:has-text("暂无优化记录")');
    expect(await page.textContent('.optimizer-message')).toBe('优化记录已清理');
    await page.context().close();
  });
});
