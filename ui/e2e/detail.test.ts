// The detail pane and its media in the built interface, with the remote image hosts answered by
// route handlers and the download command by a stand-in on the host channel.
import type { Page, Route } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { readEndpoints } from '../scripts/endpoints.mjs';
import { useChromiumApp } from './harness';

const GIF = Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64');
// Images these hosts do not have: Samsung's 👋, the animated 😀 and the android GIF of 😀.
const MISSING = [
  /\/emoji-images\/samsung\/1f44b\.webp$/,
  /\/notoemoji\/latest\/1f600\/512\.gif$/,
  /\/noto\/1f600\.png\?/,
];

const chromium = useChromiumApp();
let page: Page;
const remoteRequests: string[] = [];
const dataRequests: string[] = [];

async function answerImage(route: Route): Promise<void> {
  const url = route.request().url();
  remoteRequests.push(url);
  if (MISSING.some((pattern) => pattern.test(url))) await route.fulfill({ status: 404, body: 'missing' });
  else await route.fulfill({ status: 200, contentType: 'image/gif', body: GIF });
}

/** Downloads succeed unless the address names the apple source; calls land in window.__downloads. */
function fakeDownloads() {
  const bridge = (
    window as unknown as { glyphery: { invoke: (name: string, args: Record<string, string>) => Promise<unknown> } }
  ).glyphery;
  const original = bridge.invoke;
  const calls: unknown[] = [];
  (window as unknown as { __downloads: unknown[] }).__downloads = calls;
  bridge.invoke = async (name, args) => {
    if (name !== 'download_https_file') return original(name, args);
    calls.push(args);
    if (args.url!.includes('/apple/')) throw 'http_404';
    return `/home/user/Downloads/${args.filename}`;
  };
}

async function selectByEmoji(emoji: string): Promise<void> {
  await page.fill('.search-box input', emoji);
  await page
    .locator('.emoji-cell')
    .filter({ hasText: new RegExp(`^${emoji}$`) })
    .first()
    .click();
}

const toast = () => page.locator('.toast').textContent();

beforeAll(async () => {
  page = await chromium.open();
  const hosts = readEndpoints();
  for (const host of [hosts.previewHost, hosts.animatedEmojiHost, hosts.gifImageHost]) {
    await page.route((url) => url.href.startsWith(`${host}/`), answerImage);
  }
  page.on('request', (request) => {
    if (request.url().endsWith('/data/animatedEmojiData.json')) dataRequests.push(request.url());
  });
  await page.evaluate(fakeDownloads);
});

describe('detail pane', () => {
  it('shows only the prompt before anything is selected', async () => {
    const pane = await page.locator('.detail-pane').evaluate((element) => ({
      children: [...element.children].map((child) => child.className),
      text: element.textContent,
      icon: element.querySelector('.detail-empty svg')?.getAttribute('width'),
    }));
    expect(pane).toEqual({ children: ['detail-empty'], text: '点击 emoji 后会显示详情', icon: '28' });
  });

  it('copies a skin tone from 👋 into the front of the recent list', async () => {
    await selectByEmoji('👋');
    const skins = page.locator('.skin-section .skin-list button');
    expect(await skins.count()).toBe(5);
    expect(await page.locator('.skin-heading').textContent()).toBe('肤色变体');
    expect(await page.locator('.detail-pane h2').textContent()).toBe('挥手');

    await skins.nth(1).click();
    await expect.poll(toast).toBe('已复制 👋🏼');
    expect(await page.evaluate(() => (window as unknown as { __clipboard: string[] }).__clipboard.at(-1))).toBe('👋🏼');
    await page.click('.recent-tab');
    const first = page.locator('.emoji-list .emoji-cell').first();
    expect(await first.textContent()).toBe('👋🏼');
  });

  it('adds and removes a favourite with the heart', async () => {
    const heart = page.locator('.detail-icon-actions .detail-icon-button').nth(1);
    expect(await heart.getAttribute('title')).toBe('收藏');
    await heart.click();
    await expect.poll(() => heart.getAttribute('aria-label')).toBe('取消收藏');
    expect(await heart.locator('svg').getAttribute('fill')).toBe('currentColor');
    await page.click('.favorite-tab');
    expect(await page.locator('.emoji-list .emoji-cell').first().textContent()).toBe('👋');
    expect(await page.evaluate(() => localStorage.getItem('favorites'))).toBe('["1F44B"]');

    await heart.click();
    await expect.poll(() => heart.getAttribute('title')).toBe('收藏');
    expect(await heart.locator('svg').getAttribute('fill')).toBe('none');
    expect(await page.evaluate(() => localStorage.getItem('favorites'))).toBe('[]');
  });
});

describe('media sections', () => {
  const visibleCards = () =>
    page.$$eval('.platform-preview-card', (cards) =>
      cards.filter((card) => getComputedStyle(card).display !== 'none').map((card) => card.getAttribute('data-vendor')),
    );

  it('hides a failing preview card, shows the animated 👋 and reports downloads', async () => {
    // The pane still shows 👋, revealed while the heart was tested.
    await expect.poll(visibleCards).toEqual(['apple', 'google', 'x', 'facebook', 'microsoft', 'whatsapp']);

    const animated = page.locator('.animated-emoji-section img');
    await animated.waitFor({ timeout: 5000 });
    expect(dataRequests).toHaveLength(1);
    expect(await animated.getAttribute('loading')).toBe('lazy');
    expect(await animated.getAttribute('alt')).toBe('挥手 动态 emoji');

    await page.click('.animated-emoji-section .gif-download-icon-button');
    await expect.poll(toast).toBe('GIF已保存到下载目录');
    await page.click('.gif-resource-card[data-resource="apple"] button');
    await expect.poll(toast).toBe('GIF下载失败，请稍后再试');
    const calls = await page.evaluate(
      () => (window as unknown as { __downloads: { url: string; filename: string }[] }).__downloads,
    );
    expect(calls.map((call) => call.filename)).toEqual(['emoji-1f44b-dynamic.gif', 'emoji-1f44b-apple.gif']);
    expect(calls[0]!.url).toMatch(/\/s\/e\/notoemoji\/latest\/1f44b\/512\.gif$/);
  });

  it('requests media only for the last of quick selections and starts each selection afresh', async () => {
    await page.fill('.search-box input', '笑');
    remoteRequests.length = 0;
    // Three clicks in one task: well within the 80 ms of the reveal.
    await page.evaluate(() => {
      const cells = [...document.querySelectorAll<HTMLElement>('.emoji-cell')];
      for (const emoji of ['😂', '😃', '😀']) cells.find((cell) => cell.textContent === emoji)!.click();
    });
    await expect.poll(visibleCards).toEqual(['apple', 'google', 'x', 'facebook', 'microsoft', 'samsung', 'whatsapp']);
    await expect.poll(() => remoteRequests.length).toBeGreaterThan(0);
    expect(remoteRequests.filter((url) => !/\/1f600[./]/.test(url))).toEqual([]);

    // The animated GIF of 😀 fails: the section goes; the failing android resource keeps its card.
    await expect
      .poll(() => page.locator('.animated-emoji-section').evaluate((el) => getComputedStyle(el).display))
      .toBe('none');
    expect(await page.locator('.gif-resource-card').count()).toBe(2);
    expect(await page.locator('.gif-resource-card[data-resource="android"]').isVisible()).toBe(true);
    expect(dataRequests).toHaveLength(1);
  });
});
