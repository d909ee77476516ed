import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { AppSession, makeProfile, startXvfb, waitFor, type Display } from './harness.mjs';

describe('category rail in the real window', () => {
  let display: Display;
  let app: AppSession;

  beforeAll(async () => {
    display = await startXvfb();
    app = await AppSession.start(display, makeProfile());
    await app.categoriesShown();
  });

  afterAll(async () => {
    await app?.close();
    await display?.stop();
  });

  it('keeps the last category marked after the long smooth scroll of its jump has ended', async () => {
    // The page notes each scroll of the list, so the test can tell when the jump's scroll has ended.
    await app.execute(`
      const list = document.querySelector('.emoji-list');
      window.__lastListScroll = performance.now();
      list.addEventListener('scroll', () => (window.__lastListScroll = performance.now()), { passive: true });
      window.__jumpStarted = performance.now();
      [...document.querySelectorAll('.category-rail button')].find((b) => b.textContent.includes('旗帜')).click();`);
    const settled = await waitFor(
      () =>
        app.execute(`
          const now = performance.now();
          const list = document.querySelector('.emoji-list');
          const section = list.querySelector('[data-group-id="flags"]');
          // Grids drawn on the way may shift the section by a pixel or two.
          const arrived = Math.abs(section.getBoundingClientRect().top - list.getBoundingClientRect().top) <= 4;
          return arrived && now - window.__lastListScroll > 500 ? { elapsed: now - window.__jumpStarted } : null;`),
      20000,
      100,
    );
    expect(settled.elapsed).toBeGreaterThan(700);
    expect(await app.execute(`return document.querySelector('.category-rail button.active')?.textContent`)).toBe(
      '🏳️旗帜',
    );
  });
});
