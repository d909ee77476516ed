// The settings page in the built interface: slider, tab toggle and an update check against a routed service.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { settle, useChromiumApp } from './harness';

const chromium = useChromiumApp();

/**
 * Wraps the harness's fake host with an in-memory persisted store and a link opener, recording
 * every "store_set" and "open_external_url" in `window.__hostLog`.
 */
function storeHost() {
  const bridge = (window as unknown as { glyphery: { invoke: (name: string, args: never) => Promise<unknown> } })
    .glyphery;
  const fallback = bridge.invoke;
  const memory = new Map<string, unknown>();
  const log: [string, unknown][] = [];
  (window as unknown as { __hostLog: unknown }).__hostLog = log;
  bridge.invoke = async (name: string, args: Record<string, unknown>) => {
    switch (name) {
      case 'store_load':
        return 1;
      case 'store_get':
        return [memory.get(String(args.key)) ?? null, memory.has(String(args.key))];
      case 'store_set':
        log.push([`set:${String(args.key)}`, args.value]);
        memory.set(String(args.key), args.value);
        return null;
      case 'store_save':
        return null;
      case 'open_external_url':
        log.push(['open', args.url]);
        return null;
      default:
        return fallback(name, args as never);
    }
  };
}

const hostLog = (page: Page) =>
  page.evaluate(() => (window as unknown as { __hostLog: [string, unknown][] }).__hostLog);

/** Drags the slider's thumb in one quick stroke to where it reads `target`, then releases it. */
async function dragSliderTo(page: Page, target: number): Promise<void> {
  const slider = page.locator('.emoji-size-control input[type="range"]');
  const box = (await slider.boundingBox())!;
  const y = box.y + box.height / 2;
  const value = () => slider.evaluate((input: HTMLInputElement) => Number(input.value));
  // Thumb centre for a value, with the default thumb about 16 px wide.
  const xFor = (size: number) => box.x + 8 + ((size - 24) / 24) * (box.width - 16);
  await page.mouse.move(xFor(await value()), y);
  await page.mouse.down();
  let x = xFor(target);
  await page.mouse.move(x, y, { steps: 8 });
  for (let nudge = 0; nudge < 40 && (await value()) !== target; nudge += 1) {
    x += (await value()) < target ? 1 : -1;
    await page.mouse.move(x, y);
  }
  await page.mouse.up();
}

describe('settings page', () => {
  it('resizes the emoji, stores the size once, hides the recent tab and shows an update', async () => {
    const page = await chromium.open(undefined, async (p) => {
      await p.addInitScript(storeHost);
      await p.route('**/desktop/app/update?**', (route) =>
        route.fulfill({
          status: 200,
          headers: { 'access-control-allow-origin': '*', 'access-control-allow-headers': 'Content-Type' },
          contentType: 'application/json',
          body: JSON.stringify({
            code: 0,
            msg: '',
            data: { hasUpdate: true, latestVersion: '0.2.0', releaseNotes: '新增', downloadUrl: 'https://dl.test/g' },
          }),
        }),
      );
    });
    await page.locator('.settings-fab').click();
    await page.waitForSelector('.settings-page .settings-card');

    await dragSliderTo(page, 40);
    expect(await page.locator('.settings-card-head span').first().textContent()).toBe('40px');
    // Released: written at once, not 450 ms later, and only once.
    expect((await hostLog(page)).filter(([entry]) => entry === 'set:emojiSize')).toEqual([['set:emojiSize', 40]]);
    await page.waitForTimeout(600);
    expect((await hostLog(page)).filter(([entry]) => entry === 'set:emojiSize')).toHaveLength(1);

    await page.getByLabel('显示最近').uncheck();
    await page.locator('.secondary-button').click();
    await expect.poll(() => page.locator('.status-pill').textContent()).toBe('有新版本');
    expect(await page.locator('.settings-info-list').innerText()).toContain('发现新版本 0.2.0');
    await page.locator('.primary-button').click();
    await expect
      .poll(async () => (await hostLog(page)).filter(([entry]) => entry === 'open'))
      .toEqual([['open', 'https://dl.test/g']]);

    await page.locator('.settings-titlebar .text-button').click();
    await page.waitForSelector('.emoji-cell');
    await settle(page);
    const fontSize = await page
      .locator('.emoji-cell .emoji-symbol')
      .first()
      .evaluate((node) => getComputedStyle(node).fontSize);
    expect(fontSize).toBe('40px');
    expect(await page.locator('.feature-nav .recent-tab').count()).toBe(0);
    expect(await page.locator('.feature-nav .favorite-tab').count()).toBe(1);
  });

  it('reads the licence notice only when "开源许可" is opened, and shows it in the version card', async () => {
    const requests: string[] = [];
    const page = await chromium.open(undefined, async (p) => {
      await p.addInitScript(storeHost);
      await p.route('**/licences/third-party.txt', (route) => {
        requests.push(route.request().url());
        return route.fulfill({
          status: 200,
          contentType: 'text/plain',
          body: 'Glyphery 0.1.1\n  preact 11.3.0 (MIT)\n',
        });
      });
    });
    await page.locator('.settings-fab').click();
    await page.waitForSelector('.settings-page .settings-card');
    await settle(page);
    expect(requests).toEqual([]);

    const toggle = page.getByRole('button', { name: '开源许可' });
    await toggle.click();
    await expect
      .poll(() => page.locator('.licence-notice-text').textContent())
      .toBe('Glyphery 0.1.1\n  preact 11.3.0 (MIT)\n');
    expect(await toggle.getAttribute('aria-expanded')).toBe('true');
    await toggle.click();
    expect(await page.locator('.licence-notice-text').count()).toBe(0);
    await toggle.click();
    expect(await page.locator('.licence-notice-text').count()).toBe(1);
    expect(requests).toHaveLength(1);
  });
});
