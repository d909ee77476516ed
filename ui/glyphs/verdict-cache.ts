// What detection found, kept in local storage so that a later start does no canvas work. Valid for
// one engine and one set of system emoji fonts: the key holds the engine's name and a fingerprint
// of a few probes' advances and ink boxes (text metrics only, nothing drawn), which change when
// the fonts do.
import { readLocalSync, writeLocalSync, type LocalStorageLike } from '../storage/local';

export const VERDICT_CACHE_KEY = 'glyphery.emojiGlyphs';
// Newer emoji of several versions, a ZWJ sequence, flags and a keycap: what a font update changes.
export const FINGERPRINT_PROBES = ['😀', '🥲', '🫠', '🫨', '🐦‍🔥', '🫩', '🫪', '🇨🇳', '🏴󠁧󠁢󠁳󠁣󠁴󠁿', '#️⃣'];

export interface VerdictCache {
  /** Engine and fingerprint the answers belong to. */
  key: string;
  /** Categories already judged (group keys). */
  judged: string[];
  /** Sequences that draw from the bundled font first. */
  marked: string[];
}

export function cacheKey(engine: string, probeMetrics: readonly (readonly number[])[]): string {
  return `${engine}|${probeMetrics.map((figures) => figures.map((figure) => figure.toFixed(1)).join(' ')).join(',')}`;
}

const isStringList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.every((item) => typeof item === 'string');

/** The stored answers for this key; a fresh, empty record when absent, damaged or for another key. */
export function readVerdictCache(local: LocalStorageLike, key: string): VerdictCache {
  const stored = readLocalSync(local, VERDICT_CACHE_KEY, null) as Partial<VerdictCache> | null;
  if (stored && stored.key === key && isStringList(stored.judged) && isStringList(stored.marked)) {
    return { key, judged: stored.judged, marked: stored.marked };
  }
  return { key, judged: [], marked: [] };
}

export function writeVerdictCache(local: LocalStorageLike, cache: VerdictCache): void {
  writeLocalSync(local, VERDICT_CACHE_KEY, cache);
}
