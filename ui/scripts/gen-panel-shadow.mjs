// Draws the panels' shadow (0 14px 32px #1f293714) once, as a nine-slice image
// (style/panel-shadow.png): Chromium draws the box-shadow around a 128 px box, and what lies
// outside the box is saved. A web view drawing on the CPU blurs a box-shadow over the whole panel
// on every repaint of it (some milliseconds each); the image's slices are only copied.
// Run from ui/: `npm run gen:panel-shadow`. Sizes and offsets are mirrored in frame.css.
import { join } from 'node:path';
import { launchChromium } from '../e2e/chromium.mjs';

const SHADOW = '0 14px 32px #1f293714';
const RADIUS = 8;
const BOX = 128;
// The blur reaches three standard deviations (half the blur radius each) past the box.
const REACH = 48;
const OFFSET_Y = 14;

const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 400, height: 400 } });
  await page.setContent(
    `<!DOCTYPE html><html style="background: transparent"><body style="margin: 0; background: transparent">` +
      `<div style="position: absolute; left: 100px; top: 100px; width: ${BOX}px; height: ${BOX}px;` +
      ` border-radius: ${RADIUS}px; box-shadow: ${SHADOW}"></div></body></html>`,
  );
  await page.screenshot({
    path: join(import.meta.dirname, '..', 'style', 'panel-shadow.png'),
    omitBackground: true,
    clip: { x: 100 - REACH, y: 100 + OFFSET_Y - REACH, width: BOX + 2 * REACH, height: BOX + 2 * REACH },
  });
} finally {
  await browser.close();
}
