// Turns the bundled emoji font on once the first grid is on screen, then finds what the system's
// own font cannot draw (detect.ts). Nothing here runs before the first paint, and the map of the
// font's chunks (fallback-chunks.ts) is fetched only now.
import type { CatalogueByGroup } from '../catalogue';
import { whenIdle } from '../scheduling/idle';
import { createMemoryLocalStorage, type LocalStorageLike } from '../storage/local';
import { detectGlyphs, type DetectionReport } from './detect';
import { loadChunkMap } from './fallback-chunks';
import { fallbackMarks } from './fallback-marks';
import { createGlyphProbe } from './measure';
import { FINGERPRINT_PROBES } from './verdict-cache';

export const GLYPHS_DONE_MARK = 'glyphery:emoji-glyphs';
const PROBE_SIZE = '32px';

function pageLocalStorage(): LocalStorageLike {
  try {
    if (window.localStorage) return window.localStorage;
  } catch {
    // Access denied: the answers then last for this start only.
  }
  return createMemoryLocalStorage();
}

/** The cells' own family list without the bundled face: what the system draws by itself. */
function systemFamilies(): string {
  const root = getComputedStyle(document.documentElement);
  return `${root.getPropertyValue('--emoji-system-fonts').trim()}, ${root.getPropertyValue('--text-fonts').trim()}`;
}

export async function startGlyphFallback(catalogue: CatalogueByGroup): Promise<DetectionReport> {
  document.documentElement.classList.add('emoji-fallback');
  const families = systemFamilies();
  const marks = fallbackMarks();
  // The system faces are local() faces: loaded on demand, and a canvas does not wait for them. A
  // system without any of the named fonts fails the load: detection then finds everything missing.
  // Detection goes through every category, so it waits for the later ones too.
  const [chunks] = await Promise.all([
    loadChunkMap(),
    document.fonts.load(`${PROBE_SIZE} ${families}`, FINGERPRINT_PROBES.join('')).catch(() => undefined),
    catalogue.whenComplete(),
  ]);
  // Before the first mark (the cached ones come at once), so that no element ever names every chunk.
  if ('lookup' in chunks) marks.useChunks(chunks.lookup);
  else console.warn('emoji fallback chunks not loaded, every chunk is named:', chunks.error);
  const report = await detectGlyphs({
    categories: catalogue.categories.map((category) => ({
      key: category.key,
      sequences: () =>
        catalogue.listByGroup(category.group).flatMap((record) => [record, ...record.skins].map((r) => r.emoji)),
    })),
    probe: createGlyphProbe(families),
    local: pageLocalStorage(),
    engine: navigator.userAgent,
    marks,
    whenIdle: (task) => whenIdle(task, { timeout: 1000, fallbackDelay: 10 }),
    now: () => performance.now(),
  });
  performance.mark(GLYPHS_DONE_MARK, { detail: report });
  return report;
}
