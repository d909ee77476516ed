import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createRequire } from 'node:module';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { serveDist } from './chromium.mjs';

// A Windows 10 user's emoji font has no flags and nothing from Emoji 13.0 on. A fontconfig file of
// this test's own hides Debian's Noto Color Emoji from this Chromium altogether (a stricter case);
// the bundled COLR font must then draw every flag and every newer sequence as one colour glyph.

interface DataRecord {
  emoji: string;
  version: number;
  group?: number;
  skins?: DataRecord[];
}
const require = createRequire(import.meta.url);
const records = (require('emojibase-data/en/data.json') as DataRecord[]).filter(
  (record) => record.group !== undefined && record.group !== 2,
);
const FLAGS_GROUP = 9;
const variants = records.flatMap((record) =>
  [record, ...(record.skins ?? [])].map((v) => ({ ...v, group: record.group })),
);
const FLAGS = variants.filter((v) => v.group === FLAGS_GROUP).map((v) => v.emoji);
const NEWER = variants.filter((v) => v.group !== FLAGS_GROUP && v.version >= 13).map((v) => v.emoji);

/**
 * Fontconfig without Debian's Noto Color Emoji. Taking only some code points out of its charset
 * is not enough: the page names the font in a local() face, which reads the file's own cmap.
 */
function fontconfigFile(): string {
  const dir = mkdtempSync(join(tmpdir(), 'glyphery-fonts-'));
  const file = join(dir, 'fonts.conf');
  writeFileSync(
    file,
    `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <cachedir>${join(dir, 'cache')}</cachedir>
  <selectfont><rejectfont><pattern><patelt name="family"><string>Noto Color Emoji</string></patelt></pattern></rejectfont></selectfont>
</fontconfig>
`,
  );
  return file;
}

interface Drawn {
  sequence: string;
  width: number;
  ink: number;
  colour: number;
}

/** Lays the sequences out as cells draw them, takes a screenshot, and measures each cell in it. */
async function drawSheet(page: Page, sequences: readonly string[]): Promise<Drawn[]> {
  await page.evaluate(async (list) => {
    document.getElementById('glyph-sheet')?.remove();
    const host = document.createElement('div');
    host.id = 'glyph-sheet';
    host.style.cssText =
      'position:fixed;left:0;top:0;z-index:2147483647;background:#fff;display:grid;' +
      'grid-template-columns:repeat(20,64px);grid-auto-rows:48px';
    for (const sequence of list) {
      const cell = document.createElement('div');
      cell.style.cssText = 'display:flex;align-items:center;justify-content:center;overflow:hidden';
      const symbol = document.createElement('span');
      symbol.className = 'emoji-symbol';
      symbol.dataset.glyph = sequence;
      symbol.style.fontSize = '28px';
      symbol.textContent = sequence;
      cell.append(symbol);
      host.append(cell);
    }
    document.body.append(host);
    await document.fonts.ready;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  }, sequences);
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d', { willReadFrequently: true })!;
    context.drawImage(image, 0, 0);
    return [...document.querySelectorAll<HTMLElement>('#glyph-sheet .emoji-symbol')].map((symbol) => {
      const cell = symbol.parentElement!.getBoundingClientRect();
      const pixels = context.getImageData(cell.left, cell.top, cell.width, cell.height).data;
      let ink = 0;
      let colour = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        const [r, g, b] = [pixels[i]!, pixels[i + 1]!, pixels[i + 2]!];
        if (Math.min(r, g, b) > 235) continue;
        ink++;
        if (Math.max(r, g, b) - Math.min(r, g, b) >= 48) colour++;
      }
      return { sequence: symbol.dataset.glyph!, width: symbol.getBoundingClientRect().width, ink, colour };
    });
  }, png);
}

async function drawAll(page: Page, sequences: readonly string[]) {
  const perSheet = 20 * 16 - 1;
  const drawn: Drawn[] = [];
  let reference: Drawn | undefined;
  for (let start = 0; start < sequences.length; start += perSheet) {
    const [first, ...rest] = await drawSheet(page, ['😀', ...sequences.slice(start, start + perSheet)]);
    reference ??= first;
    drawn.push(...rest);
  }
  return { reference: reference!, drawn };
}

const isLetterFlag = (sequence: string) =>
  FLAGS.includes(sequence) && /[\u{1F1E6}-\u{1F1FF}\u{E0061}-\u{E007A}]/u.test(sequence);

/**
 * Not one colour glyph: no ink, several glyphs wide or none, or a country flag with (nearly) no
 * colour, as letters are. Colour is not asked of the rest: some are grey by design (🩶, 🪨).
 */
function notOneColourGlyph({ reference, drawn }: { reference: Drawn; drawn: Drawn[] }): string[] {
  return drawn
    .filter(
      (d) =>
        d.ink < reference.ink * 0.03 ||
        d.width > reference.width * 1.5 ||
        d.width < reference.width * 0.5 ||
        (isLetterFlag(d.sequence) && d.colour < d.ink * 0.04),
    )
    .map((d) => d.sequence);
}

describe('Chromium with an emoji font of Windows 10', () => {
  let browser: Browser;
  let server: { url: string; close: () => Promise<void> };
  let page: Page;

  beforeAll(async () => {
    server = await serveDist();
    browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
      env: { ...process.env, FONTCONFIG_FILE: fontconfigFile() },
    });
    page = await (await browser.newContext({ viewport: { width: 1300, height: 800 } })).newPage();
    await page.addInitScript(() => {
      (window as unknown as { glyphery: unknown }).glyphery = {
        invoke: () => Promise.reject(new Error('unknown_command')),
      };
    });
    await page.goto(server.url);
    await page.waitForFunction(() => performance.getEntriesByName('glyphery:emoji-glyphs').length > 0, null, {
      timeout: 120000,
    });
  }, 180000);

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it('holds 270 flags and the sequences from Emoji 13.0 on', () => {
    expect(FLAGS).toHaveLength(270);
    expect(NEWER.length).toBeGreaterThan(700);
  });

  it('draws all flags and newer sequences as one colour glyph, and none without the bundled font', async () => {
    const sequences = [...FLAGS, ...NEWER];
    await page.evaluate(() => document.documentElement.classList.remove('emoji-fallback'));
    const before = notOneColourGlyph(await drawAll(page, sequences));
    await page.evaluate(() => document.documentElement.classList.add('emoji-fallback'));
    const after = notOneColourGlyph(await drawAll(page, sequences));
    console.log(
      `of ${sequences.length}: not one colour glyph, system font alone ${before.length}; with the fallback ${after.length}: ${after.join(' ')}`,
    );
    // The system font really is gone: without the bundled one, the country flags are not drawn.
    expect(before.filter(isLetterFlag).length).toBeGreaterThan(250);
    expect(after).toEqual([]);
  }, 300000);
});

describe('what detection found, at the next start', () => {
  let server: { url: string; close: () => Promise<void> };

  beforeAll(async () => {
    server = await serveDist();
  });

  afterAll(async () => {
    await server?.close();
  });

  /** One start of the interface on a kept profile: the detection's report once it is done. */
  async function start(profile: string) {
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
    });
    try {
      const page = context.pages()[0] ?? (await context.newPage());
      await page.goto(server.url);
      const handle = await page.waitForFunction(
        () => {
          const mark = performance.getEntriesByName('glyphery:emoji-glyphs')[0] as PerformanceMark | undefined;
          const rule = document.querySelector('style[data-glyphery-fallback]')?.textContent ?? '';
          const detail = mark?.detail as { judged: number; marked: number } | undefined;
          return detail && { ...detail, rules: rule.split(':root.emoji-fallback [data-glyph=').length - 1 };
        },
        null,
        { timeout: 120000 },
      );
      return (await handle.jsonValue()) as { judged: number; marked: number; rules: number };
    } finally {
      await context.close();
    }
  }

  it('is read back: the second start draws nothing on a canvas and marks the same sequences', async () => {
    const profile = mkdtempSync(join(tmpdir(), 'glyphery-profile-'));
    const first = await start(profile);
    const second = await start(profile);
    expect(first.judged).toBe(3944);
    expect(second).toMatchObject({ judged: 0, marked: first.marked, rules: first.rules });
    expect(second.rules).toBe(second.marked);
  }, 300000);
});
