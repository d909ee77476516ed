// Serves ui/dist on 127.0.0.1 and drives it in headless Chromium with a fake host channel.
import { afterAll, beforeAll } from 'vitest';
import { createServer, type Server } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { listenOn } from '../testing/listen';

const DIST = join(import.meta.dirname, '..', 'dist');
const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
};

export async function serveDist(): Promise<{ url: string; close: () => Promise<void> }> {
  const server: Server = createServer(async (request, response) => {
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
  const port = await listenOn(server, 0);
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

export function launchChromium(): Promise<Browser> {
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
  const written: string[] = [];
  (window as unknown as { __clipboard: string[] }).__clipboard = written;
  (window as unknown as { glyphery: unknown }).glyphery = {
    invoke: async (name: string, args: { text?: string }) => {
      if (name === 'clipboard_write_text') {
        written.push(String(args.text));
        return null;
      }
      throw 'unknown_command';
    },
  };
}

/** `beforeLoad` runs after the fake host is set up and before the app loads (init scripts, routes). */
export async function openApp(
  browser: Browser,
  url: string,
  viewport = { width: 1280, height: 800 },
  beforeLoad?: (page: Page) => Promise<void>,
): Promise<Page> {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  await page.addInitScript(fakeHost);
  await beforeLoad?.(page);
  await page.goto(url);
  await page.waitForSelector('.emoji-category-section .emoji-grid .emoji-cell');
  return page;
}

export interface ChromiumApp {
  /** The served interface's address. */
  readonly url: string;
  /** A new page of the interface with the fake host (see openApp). */
  open(viewport?: { width: number; height: number }, beforeLoad?: (page: Page) => Promise<void>): Promise<Page>;
}

/** Serves ui/dist and starts Chromium for the calling test file, and stops both after it. */
export function useChromiumApp(): ChromiumApp {
  let browser: Browser | undefined;
  let server: { url: string; close: () => Promise<void> } | undefined;
  beforeAll(async () => {
    server = await serveDist();
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });
  return {
    get url() {
      return server!.url;
    },
    open: (viewport, beforeLoad) => openApp(browser!, server!.url, viewport, beforeLoad),
  };
}

/** Lets scroll events, observers and the redraws they cause settle. */
export function settle(page: Page, frames = 4): Promise<void> {
  return page.evaluate(
    (count) =>
      new Promise<void>((resolve) => {
        const step = (left: number) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
        step(count);
      }),
    frames,
  );
}
