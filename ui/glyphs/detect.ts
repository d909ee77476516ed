// Finds, category by category at idle moments, the sequences the system's emoji font does not draw
// as one colour glyph, and marks them to draw from the bundled font. The answers are cached per
// engine and font fingerprint (verdict-cache.ts): a later start only reads them back.
import type { LocalStorageLike } from '../storage/local';
import type { FallbackMarks } from './fallback-marks';
import { judgeGlyph, type GlyphReferences, type GlyphVerdict } from './judge';
import type { GlyphProbe } from './measure';
import { cacheKey, FINGERPRINT_PROBES, readVerdictCache, writeVerdictCache, type VerdictCache } from './verdict-cache';

export interface DetectionCategory {
  key: string;
  /** Every sequence of the category, skin variants included. */
  sequences(): readonly string[];
}

export interface DetectionDeps {
  categories: readonly DetectionCategory[];
  probe: GlyphProbe;
  local: LocalStorageLike;
  /** Names the web engine and its version (the user agent string). */
  engine: string;
  marks: FallbackMarks;
  /** Runs a task at the next idle moment. */
  whenIdle: (task: () => void) => void;
  /** Milliseconds, for the length of one slice of work. */
  now: () => number;
  /** Work per idle moment before yielding, in ms. */
  sliceMs?: number;
}

export interface DetectionReport {
  /** The cache key: engine and font fingerprint. */
  key: string;
  /** Sequences drawn and judged on the canvas at this start (0 when the cache answered). */
  judged: number;
  marked: number;
  verdicts: Partial<Record<GlyphVerdict, number>>;
}

const DEFAULT_SLICE_MS = 8;

/** Yields the report once every category is judged or read back from the cache. */
export function detectGlyphs(deps: DetectionDeps): Promise<DetectionReport> {
  const { categories, probe, local, marks, sliceMs = DEFAULT_SLICE_MS } = deps;
  const key = cacheKey(
    deps.engine,
    FINGERPRINT_PROBES.map((probeText) => probe.metrics(probeText)),
  );
  const cache: VerdictCache = readVerdictCache(local, key);
  marks.add(cache.marked);
  const report: DetectionReport = { key, judged: 0, marked: cache.marked.length, verdicts: {} };
  const pending = categories.filter((category) => !cache.judged.includes(category.key));
  if (pending.length === 0) return Promise.resolve(report);

  let references: GlyphReferences | null = null;
  return new Promise((resolve) => {
    let categoryIndex = 0;
    let sequences: readonly string[] | null = null;
    let position = 0;
    let found: string[] = [];
    const slice = () => {
      references ??= probe.references();
      const end = deps.now() + sliceMs;
      while (categoryIndex < pending.length && deps.now() < end) {
        const category = pending[categoryIndex]!;
        sequences ??= category.sequences();
        const sequence = sequences[position++];
        if (sequence !== undefined) {
          const verdict = judgeGlyph(sequence, probe.measure(sequence), references);
          report.judged++;
          report.verdicts[verdict] = (report.verdicts[verdict] ?? 0) + 1;
          if (verdict !== 'drawn') found.push(sequence);
          continue;
        }
        // The category is done: shown cells change now, and the cache remembers it.
        marks.add(found);
        cache.marked = marks.list();
        cache.judged.push(category.key);
        writeVerdictCache(local, cache);
        report.marked = cache.marked.length;
        found = [];
        sequences = null;
        position = 0;
        categoryIndex++;
      }
      if (categoryIndex < pending.length) deps.whenIdle(slice);
      else resolve(report);
    };
    deps.whenIdle(slice);
  });
}
