// Lays emoji sequences out in the real window the way the cells draw them (the cells' class and
// data-glyph, so the same font stacks and fallback rules apply), takes a screenshot, and measures
// each sequence's ink, colour and laid-out width in it. The screen is read from X (capture-screen.py),
// not through WebDriver, whose screenshot of a window that has been still a while can wait for a
// frame that never comes; the pixels are decoded in the page, and a marker square places the sheet.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { runCommand, type AppSession, type Display } from './harness.mjs';

export interface SheetGlyph {
  sequence: string;
  width: number;
  ink: number;
  colour: number;
}

export const SHEET = { columns: 20, rows: 17, cellWidth: 64, cellHeight: 48, fontSize: 28 };
export const SHEET_WINDOW = { width: 1300, height: 860 };

/** Puts one page of sequences on the sheet; the first cell always holds the reference 😀. */
function layOut(app: AppSession, sequences: readonly string[]) {
  return app.executeAsync(
    `const [sequences, sheet] = args;
     document.getElementById('glyph-sheet')?.remove();
     const host = document.createElement('div');
     host.id = 'glyph-sheet';
     host.style.cssText = 'position:fixed;left:0;top:0;z-index:2147483647;background:#fff;display:grid;' +
       'padding-top:8px;grid-template-columns:repeat(' + sheet.columns + ',' + sheet.cellWidth + 'px);grid-auto-rows:' + sheet.cellHeight + 'px';
     const marker = document.createElement('div');
     marker.id = 'glyph-sheet-marker';
     marker.style.cssText = 'position:absolute;left:0;top:0;width:6px;height:6px;background:#f0f';
     host.append(marker);
     for (const sequence of sequences) {
       const cell = document.createElement('div');
       cell.style.cssText = 'display:flex;align-items:center;justify-content:center;overflow:hidden';
       const symbol = document.createElement('span');
       symbol.className = 'emoji-symbol';
       symbol.dataset.glyph = sequence;
       symbol.style.fontSize = sheet.fontSize + 'px';
       symbol.textContent = sequence;
       cell.append(symbol);
       host.append(cell);
     }
     document.body.append(host);
     await document.fonts.ready;
     await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
     await document.fonts.ready;
     return true;`,
    [sequences, SHEET],
  );
}

/** Ink (not white), colour (clear hue) and the symbol's laid-out width for each cell of the sheet. */
function measure(app: AppSession, png: string): Promise<SheetGlyph[]> {
  return app.executeAsync(
    `const [png, sheet] = args;
     const image = new Image();
     image.src = 'data:image/png;base64,' + png;
     await image.decode();
     const canvas = document.createElement('canvas');
     canvas.width = image.width;
     canvas.height = image.height;
     const context = canvas.getContext('2d', { willReadFrequently: true });
     context.drawImage(image, 0, 0);
     const screen = context.getImageData(0, 0, image.width, image.height).data;
     let origin = -1;
     for (let i = 0; i < screen.length; i += 4) {
       if (screen[i] > 240 && screen[i + 1] < 16 && screen[i + 2] > 240) { origin = i / 4; break; }
     }
     if (origin < 0) throw new Error('the sheet is not on screen');
     const x0 = origin % image.width, y0 = Math.floor(origin / image.width);
     return [...document.querySelectorAll('#glyph-sheet .emoji-symbol')].map((symbol) => {
       const cell = symbol.parentElement.getBoundingClientRect();
       const data = context.getImageData(x0 + Math.round(cell.left), y0 + Math.round(cell.top),
         Math.round(cell.width), Math.round(cell.height)).data;
       let ink = 0, colour = 0;
       for (let i = 0; i < data.length; i += 4) {
         const r = data[i], g = data[i + 1], b = data[i + 2];
         if (Math.min(r, g, b) > 235) continue;
         ink++;
         if (Math.max(r, g, b) - Math.min(r, g, b) >= 48) colour++;
       }
       return { sequence: symbol.dataset.glyph, width: symbol.getBoundingClientRect().width, ink, colour };
     });`,
    [png, SHEET],
  );
}

/** The X screen as base64 PNG. */
export function captureScreen(display: Display, file: string): string {
  runCommand('/usr/bin/python3', [join(import.meta.dirname, 'capture-screen.py'), file], {
    env: { ...process.env, DISPLAY: display.display },
    timeout: 30000,
  });
  return readFileSync(file).toString('base64');
}

/** A letter pair that names no region: what the fonts draw for a flag they do not know. */
export const UNKNOWN_FLAG = '🇦🇦';

/** Every sequence drawn and measured, a sheet at a time, with 😀 and the unknown flag as references. */
export async function measureSequences(app: AppSession, display: Display, sequences: readonly string[], file: string) {
  const perSheet = SHEET.columns * SHEET.rows - 2;
  const reference: SheetGlyph[] = [];
  const unknownFlag: SheetGlyph[] = [];
  const glyphs: SheetGlyph[] = [];
  for (let start = 0; start < sequences.length; start += perSheet) {
    await layOut(app, ['😀', UNKNOWN_FLAG, ...sequences.slice(start, start + perSheet)]);
    const [first, flag, ...rest] = await measure(app, captureScreen(display, file));
    if (process.env.GLYPH_SHEET_PROGRESS)
      console.log(`sheet ${start / perSheet}: ${rest.length} ${new Date().toISOString()}`);
    reference.push(first!);
    unknownFlag.push(flag!);
    glyphs.push(...rest);
  }
  await app.execute(`document.getElementById('glyph-sheet')?.remove()`);
  return { reference: reference[0]!, unknownFlag: unknownFlag[0]!, glyphs };
}
