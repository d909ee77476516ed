import { describe, expect, it } from 'vitest';
import { createMemoryLocalStorage } from '../storage/local';
import { detectGlyphs, type DetectionCategory } from './detect';
import { createFallbackMarks } from './fallback-marks';
import type { GlyphMeasurement } from './judge';
import type { GlyphProbe } from './measure';
import { VERDICT_CACHE_KEY } from './verdict-cache';

const drawn: GlyphMeasurement = { advance: 40, ink: 900, colour: 700 };
const blank: GlyphMeasurement = { advance: 40, ink: 0, colour: 0 };
const split: GlyphMeasurement = { advance: 80, ink: 1600, colour: 1300 };

/** A system font that lacks 🫩 and splits 🐦‍🔥; counts what was drawn. */
function fakeProbe(fontVersion = 1) {
  const counts = { drawn: 0 };
  const probe: GlyphProbe = {
    measure(sequence) {
      counts.drawn++;
      if (sequence === '🫩') return blank;
      if (sequence === '🐦‍🔥') return split;
      return drawn;
    },
    metrics: (sequence) => [sequence === '🫩' ? 40 + fontVersion : 40, 38, 38],
    references: () => ({
      glyph: drawn,
      missingBox: { advance: 20, ink: 100, colour: 0 },
      unknownFlag: { advance: 40, ink: 500, colour: 200 },
    }),
  };
  return { probe, counts };
}

const categories: DetectionCategory[] = [
  { key: 'smileys-emotion', sequences: () => ['😀', '🫩', '🥲'] },
  { key: 'animals-nature', sequences: () => ['🐦‍🔥', '🐼'] },
];

function run(local = createMemoryLocalStorage(), fontVersion = 1, sliceMs = 8) {
  const { probe, counts } = fakeProbe(fontVersion);
  const marks = createFallbackMarks(() => null);
  const idle: (() => void)[] = [];
  let clock = 0;
  const done = detectGlyphs({
    categories,
    probe,
    local,
    engine: 'TestEngine/1',
    marks,
    whenIdle: (task) => void idle.push(task),
    // Every reading of the clock moves it on by 1 ms.
    now: () => clock++,
    sliceMs,
  });
  const drain = async () => {
    while (idle.length > 0) idle.shift()!();
    return done;
  };
  return { drain, marks, counts, local, idleTasks: () => idle.length };
}

describe('detectGlyphs', () => {
  it('marks what the system draws wrongly, category by category at idle moments', async () => {
    const detection = run(undefined, 1, 3);
    expect(detection.counts.drawn).toBe(0);
    const report = await detection.drain();
    expect(report).toMatchObject({ judged: 5, marked: 2, verdicts: { drawn: 3, blank: 1, split: 1 } });
    expect(detection.marks.list()).toEqual(['🫩', '🐦‍🔥']);
  });

  it('reads the answers back at the next start without drawing anything', async () => {
    const first = run();
    await first.drain();
    const second = run(first.local);
    // The cached marks are there at once, before any idle moment.
    expect(second.marks.list()).toEqual(['🫩', '🐦‍🔥']);
    const report = await second.drain();
    expect(report).toMatchObject({ judged: 0, marked: 2, verdicts: {} });
    expect(second.counts.drawn).toBe(0);
  });

  it('judges again after the system fonts changed, and resumes a start that ended halfway', async () => {
    const first = run();
    await first.drain();
    const updated = run(first.local, 2);
    expect((await updated.drain()).judged).toBe(5);

    const local = createMemoryLocalStorage();
    const stored = run(local, 1);
    await stored.drain();
    const cache = JSON.parse(local.getItem(VERDICT_CACHE_KEY)!) as { judged: string[] };
    local.setItem(VERDICT_CACHE_KEY, JSON.stringify({ ...cache, judged: ['smileys-emotion'] }));
    expect((await run(local, 1).drain()).judged).toBe(2);
  });

  it('starts afresh from a damaged record', async () => {
    const local = createMemoryLocalStorage();
    local.setItem(VERDICT_CACHE_KEY, '{"key": 5, "marked": "🫩"');
    expect((await run(local).drain()).judged).toBe(5);
  });
});
