// Chromium for the browser tests: ui/dist served and opened with a fake host channel (chromium.mjs).
import { afterAll, beforeAll } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, openApp, serveDist } from './chromium.mjs';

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
