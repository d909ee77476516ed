// Saves screenshots of the interface in headless Chromium, for a person to look at: the main view
// with the detail pane and a toast, the detail pane's media, settings and the optimizer, at the
// wide, medium and narrow layouts. Run `make screenshots` (which builds ui/dist first) or
// `node scripts/screenshots.mjs [folder]` from ui/; the folder defaults to GLYPHERY_SCREENSHOT_DIR,
// else build/screenshots/browser. Nothing is compared: pictures of text and colour emoji change
// with the installed fonts and the Chromium build, and the browser tests check the layout itself.
import { mkdir } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { launchChromium, openApp, serveDist } from '../e2e/chromium.mjs';
import { readEndpoints } from './endpoints.mjs';

const folder = resolve(
  process.argv[2] ??
    process.env.GLYPHERY_SCREENSHOT_DIR ??
    join(import.meta.dirname, '..', '..', 'build', 'screenshots', 'browser'),
);
const SIZES = [
  { name: 'wide', width: 1120 },
  { name: 'medium', width: 900 },
  { name: 'narrow', width: 600 },
];
const HISTORY = [
  { id: 'a', input: '今天天气很好', output: '今天天气很好☀️', createdAt: Date.UTC(2025, 4, 1, 8, 30) },
  { id: 'b', input: '周末一起去爬山吧', output: '周末一起去爬山吧⛰️🥾', createdAt: Date.UTC(2025, 4, 2, 9, 15) },
];
// Remote images are answered by a drawn placeholder, so the media cards show as they would online.
const PLACEHOLDER =
  '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><circle cx="32" cy="32" r="28" fill="#f6c343"/>' +
  '<circle cx="23" cy="26" r="4" fill="#5b3a1a"/><circle cx="41" cy="26" r="4" fill="#5b3a1a"/>' +
  '<path d="M20 40q12 10 24 0" stroke="#5b3a1a" stroke-width="4" fill="none"/></svg>';

// A hung browser must not hold the caller for ever.
setTimeout(() => {
  console.error('screenshots: gave up after 5 minutes');
  process.exit(1);
}, 300_000).unref();

/**
 * @param {import('playwright-core').Page} page
 */
async function prepare(page) {
  await page.addInitScript((history) => localStorage.setItem('optimizerHistory', JSON.stringify(history)), HISTORY);
  const { previewHost, animatedEmojiHost, gifImageHost, optimizerWebhookUrl } = readEndpoints();
  for (const host of [previewHost, animatedEmojiHost, gifImageHost]) {
    await page.route(`${host}/**`, (route) =>
      route.fulfill({ status: 200, contentType: 'image/svg+xml', body: PLACEHOLDER }),
    );
  }
  await page.route(`${optimizerWebhookUrl}?*`, (route) =>
    route.fulfill({
      status: 200,
      contentType: 'application/json',
      headers: { 'access-control-allow-origin': '*' },
      body: JSON.stringify({ output: '把握今天，🌟 一起加油！💪' }),
    }),
  );
}

/**
 * @param {import('playwright-core').Browser} browser
 * @param {string} url
 * @param {{ name: string, width: number }} size
 * @returns {Promise<string[]>} the files written
 */
async function shoot(browser, url, { name, width }) {
  const files = [];
  const save = async (/** @type {import('playwright-core').Page} */ page, /** @type {string} */ what) => {
    const file = join(folder, `${name}-${what}.png`);
    await page.screenshot({ path: file });
    files.push(file);
  };
  const page = await openApp(browser, url, { width, height: 760 }, prepare);
  try {
    await page.fill('.search-box input', '👋');
    await page.locator('.emoji-cell').filter({ hasText: /^👋$/ }).first().click();
    await page.fill('.search-box input', '');
    await page.waitForSelector('.gif-resource-card img', { state: 'attached' });
    // The pictures on screen have arrived (lazy ones further down load only when scrolled to).
    await page.waitForFunction(() =>
      [...document.images].every((image) => {
        const r = image.getBoundingClientRect();
        const onScreen = r.bottom > 0 && r.right > 0 && r.top < innerHeight && r.left < innerWidth;
        return !onScreen || image.complete;
      }),
    );
    // The copy button shows the toast at the top right, opposite the settings button.
    const paneShown = await page.locator('.detail-pane').isVisible();
    // The toast lives 1.6 s; on a loaded machine the click's round trip can outlast it, so the
    // copy is repeated until the toast is caught on screen.
    for (let attempt = 0; ; attempt++) {
      await page.click(paneShown ? '.detail-icon-button' : '.emoji-cell');
      try {
        await page.waitForSelector('.toast', { timeout: 5000 });
        break;
      } catch (error) {
        if (attempt === 4) throw error;
      }
    }
    await save(page, 'main');
    if (paneShown) {
      await page.evaluate(() => document.querySelector('.detail-pane')?.scrollTo({ top: 10_000 }));
      await save(page, 'detail-media');
    }

    await page.click('.settings-fab');
    await page.waitForSelector('.settings-page');
    await save(page, 'settings');

    await page.click('.text-button');
    await page.click('.optimizer-tab');
    await page.fill('.optimizer-field textarea', '把握今天，一起加油！');
    await page.click('.optimizer-actions .primary-button');
    await page.waitForSelector('.optimizer-result-body');
    // Without the copy toast, which would cover the result.
    await page.waitForSelector('.toast', { state: 'detached' });
    await save(page, 'optimizer');
    return files;
  } finally {
    await page.context().close();
  }
}

await mkdir(folder, { recursive: true });
const server = await serveDist();
const browser = await launchChromium();
try {
  for (const size of SIZES) {
    for (const file of await shoot(browser, server.url, size)) console.log(`screenshots: ${file}`);
  }
} finally {
  await browser.close();
  await server.close();
}
