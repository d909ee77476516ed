// Serves ui/dist on 127.0.0.1 and opens it in headless Chromium with a fake host channel. Plain
// JavaScript, so that scripts run by node (scripts/screenshots.mjs) share it with the tests.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const DIST = join(import.meta.dirname, '..', 'dist');
/** @type {Record<string, string>} */
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
};

/** @returns {Promise<{ url: string, close: () => Promise<void> }>} */
export async function serveDist() {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname));
    const file = join(DIST, path === '/' ? 'index.html' : path);
    if (!file.startsWith(DIST)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve, reject) => {
    // A refused listen rejects with its reason instead of an uncaught 'error' event.
    server.once('error', (error) =>
      reject(new Error(`cannot serve ui/dist on 127.0.0.1: ${error.code ?? error.message}`)),
    );
    server.listen(0, '127.0.0.1', () => resolve(undefined));
  });
  const address = server.address();
  if (address === null || typeof address === 'string') throw new Error('no server address');
  return {
    url: `http://127.0.0.1:${address.port}/`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

/** @returns {Promise<import('playwright-core').Browser>} */
export function launchChromium() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
}

/**
 * The host channel as the app injects it: the clipboard writes into `window.__clipboard`;
 * every other command fails, so the storage layer falls back to local storage.
 */
function fakeHost() {
  /** @type {string[]} */
  const written = [];
  const w = /** @type {Record<string, unknown>} */ (/** @type {unknown} */ (window));
  w.__clipboard = written;
  w.glyphery = {
    /**
     * @param {string} name
     * @param {{ text?: string }} args
     */
    invoke: async (name, args) => {
      if (name === 'clipboard_write_text') {
        written.push(String(args.text));
        return null;
      }
      throw 'unknown_command';
    },
  };
}

/**
 * `beforeLoad` runs after the fake host is set up and before the app loads (init scripts, routes).
 * @param {import('playwright-core').Browser} browser
 * @param {string} url
 * @param {{ width: number, height: number }} [viewport]
 * @param {(page: import('playwright-core').Page) => Promise<void>} [beforeLoad]
 * @returns {Promise<import('playwright-core').Page>}
 */
export async function openApp(browser, url, viewport = { width: 1280, height: 800 }, beforeLoad) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  await page.addInitScript(fakeHost);
  await beforeLoad?.(page);
  await page.goto(url);
  await page.waitForSelector('.emoji-category-section .emoji-grid .emoji-cell');
  return page;
}
