import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createRequire } from 'node:module';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { AppSession, makeProfile, repoRoot, startXvfb, waitFor, type Display } from './harness.mjs';
import { measureSequences, SHEET_WINDOW, type SheetGlyph } from './glyph-sheet';

// Every sequence of the catalogue (base emoji and skin variants) as the cells draw it in the real
// window, before the bundled font is turned on (the system's emoji font alone) and after.

interface DataRecord {
  emoji: string;
  group?: number;
  skins?: DataRecord[];
}
const require = createRequire(import.meta.url);
const COMPONENTS_GROUP = 2;
const ALL_SEQUENCES = (require('emojibase-data/en/data.json') as DataRecord[])
  .filter((record) => record.group !== undefined && record.group !== COMPONENTS_GROUP)
  .flatMap((record) => [record, ...(record.skins ?? [])].map((variant) => variant.emoji));

const isFlag = (sequence: string) => {
  const points = [...sequence].map((char) => char.codePointAt(0)!);
  const regional = (point: number) => point >= 0x1f1e6 && point <= 0x1f1ff;
  return points.length > 1 && (points.every(regional) || points.some((point) => point >= 0xe0020 && point <= 0xe007f));
};

type Fault = 'blank' | 'split' | 'overlapping' | 'letters' | 'unknownFlag';

const near = (a: number, b: number) => Math.abs(a - b) <= Math.max(2, b * 0.03);

/**
 * One colour glyph: ink, one emoji's width (not the pieces' side by side, not zero), and for a flag
 * colour and a drawing of its own (not the font's question-mark flag for flags it does not know).
 */
function faultOf(glyph: SheetGlyph, reference: SheetGlyph, unknownFlag: SheetGlyph): Fault | null {
  if (glyph.ink < reference.ink * 0.03) return 'blank';
  if (glyph.width > reference.width * 1.5) return 'split';
  if (glyph.width < reference.width * 0.5) return 'overlapping';
  if (isFlag(glyph.sequence) && glyph.colour < glyph.ink * 0.04) return 'letters';
  if (isFlag(glyph.sequence) && near(glyph.ink, unknownFlag.ink) && near(glyph.colour, unknownFlag.colour)) {
    return 'unknownFlag';
  }
  return null;
}

function faults({
  glyphs,
  reference,
  unknownFlag,
}: {
  glyphs: SheetGlyph[];
  reference: SheetGlyph;
  unknownFlag: SheetGlyph;
}) {
  const found: Record<Fault, string[]> = { blank: [], split: [], overlapping: [], letters: [], unknownFlag: [] };
  for (const glyph of glyphs) {
    const fault = faultOf(glyph, reference, unknownFlag);
    if (fault) found[fault].push(glyph.sequence);
  }
  return found;
}

const counts = (found: Record<Fault, string[]>) =>
  Object.fromEntries(Object.entries(found).map(([fault, list]) => [fault, list.length]));

describe('every emoji sequence in the real window', () => {
  let display: Display;
  let app: AppSession;
  const outDir = join(repoRoot, 'build', 'emoji-glyphs');

  beforeAll(async () => {
    mkdirSync(outDir, { recursive: true });
    display = await startXvfb();
    app = await AppSession.start(display, makeProfile());
    await app.cellsShown();
    // Detection has judged every category and marked what the system draws wrongly.
    await waitFor(() => app.execute(`return performance.getEntriesByName('glyphery:emoji-glyphs').length > 0`), 150000);
    await app.setWindowRect(SHEET_WINDOW);
  });

  afterAll(async () => {
    await app?.close();
    await display?.stop();
  });

  it('holds the 3,944 sequences of the catalogue', () => {
    expect(ALL_SEQUENCES).toHaveLength(3944);
    // 258 country and 4 subdivision flags: the ones a font without flags draws as letters.
    expect(ALL_SEQUENCES.filter(isFlag)).toHaveLength(262);
  });

  it('draws each as one colour glyph once the bundled font is on', async () => {
    await app.execute(`document.documentElement.classList.remove('emoji-fallback')`);
    const before = await measureSequences(app, display, ALL_SEQUENCES, join(outDir, 'sheet.png'));
    await app.execute(`document.documentElement.classList.add('emoji-fallback')`);
    const after = await measureSequences(app, display, ALL_SEQUENCES, join(outDir, 'sheet.png'));
    const found = { before: faults(before), after: faults(after) };
    writeFileSync(join(outDir, 'faults.json'), JSON.stringify(found, null, 1));
    console.log(
      `system font alone: ${JSON.stringify(counts(found.before))}; with the fallback: ${JSON.stringify(counts(found.after))}`,
    );
    expect(after.glyphs).toHaveLength(3944);
    // Including the flags the system font draws as its question-mark flag (🇨🇶 on Debian 12).
    expect(found.after).toEqual({ blank: [], split: [], overlapping: [], letters: [], unknownFlag: [] });
  }, 900000);
});
