import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { AppSession, makeProfile, repoRoot, startXvfb, waitFor, type Display } from './harness.mjs';

// Screenshots of the real window in the three layouts, kept in build/screenshots for review.
const outDir = join(repoRoot, 'build', 'screenshots');

function pngSize(file: string): [number, number] {
  const png = readFileSync(file);
  return [png.readUInt32BE(16), png.readUInt32BE(20)];
}

describe('the real window in its three layouts', () => {
  let display: Display;
  let app: AppSession;

  beforeAll(async () => {
    mkdirSync(outDir, { recursive: true });
    display = await startXvfb();
    app = await AppSession.start(display, makeProfile());
    await app.cellsShown();
    await app.execute(`[...document.querySelectorAll('.emoji-cell')].find((c) => c.textContent === '👋')?.click()`);
  });

  afterAll(async () => {
    await app?.close();
    await display?.stop();
  });

  it.each([
    ['wide', 1120, true, false],
    ['medium', 900, false, false],
    ['narrow', 600, false, true],
  ])('%s at %i x 760', async (name, width, paneShown, railIsStrip) => {
    await app.setWindowRect({ width, height: 760 });
    await waitFor(async () => (await app.execute(`return innerWidth`)) === width);
    const layout = await app.execute(`
      const pane = document.querySelector('.detail-pane');
      const rail = document.querySelector('.category-rail');
      return {
        pane: !!pane && getComputedStyle(pane).display !== 'none',
        strip: getComputedStyle(rail).flexDirection === 'row',
        pageScrolls: document.scrollingElement.scrollHeight > innerHeight,
      };`);
    expect(layout).toEqual({ pane: paneShown, strip: railIsStrip, pageScrolls: false });
    await app.executeAsync(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
    const file = join(outDir, `${name}-${width}x760.png`);
    await app.screenshot(file);
    expect(pngSize(file)).toEqual([width, 760]);
  });
});
