// What the script does before the first render: loading its modules must not make any of the
// engine's locale-bound objects (a segmenter or a formatter loads locale data: 8–20 ms in
// WebKitGTK before anything is drawn). They are made on first use.
import { afterEach, describe, expect, it, vi } from 'vitest';

const KINDS = ['Segmenter', 'DateTimeFormat', 'NumberFormat', 'Collator', 'PluralRules', 'RelativeTimeFormat'] as const;
type Kind = (typeof KINDS)[number];
const originals = new Map(KINDS.map((kind) => [kind, Intl[kind]]));

/** Counts every construction of the Intl kinds from now on. */
function countIntlObjects(): Record<string, number> {
  const made: Record<string, number> = {};
  for (const kind of KINDS) {
    const Original = originals.get(kind) as unknown as new (...args: unknown[]) => object;
    (Intl as unknown as Record<Kind, unknown>)[kind] = class extends Original {
      constructor(...args: unknown[]) {
        super(...args);
        made[kind] = (made[kind] ?? 0) + 1;
      }
    };
  }
  return made;
}

afterEach(() => {
  for (const [kind, original] of originals) (Intl as unknown as Record<Kind, unknown>)[kind] = original;
});

describe('the script before the first render', () => {
  it('makes no locale-bound object while its modules load, and a segmenter once text is split', async () => {
    vi.resetModules();
    const made = countIntlObjects();
    // Every module the entry module imports, and what they import.
    await import('./catalogue');
    await import('./catalogue/later-loader');
    await import('./scheduling/frames');
    await import('./scheduling/idle');
    await import('./glyphs/start');
    await import('./views/state/app-storage');
    await import('./views/shell/MainView');
    const { createMainViewModel } = await import('./views/state/model');
    expect(typeof createMainViewModel).toBe('function');
    expect(made).toEqual({});

    const { splitMarked } = await import('./glyphs/fallback-marks');
    expect(splitMarked('已复制 🐦‍🔥', (sequence) => sequence === '🐦‍🔥')).toHaveLength(2);
    expect(splitMarked('🫠', () => false)).toHaveLength(1);
    expect(made).toEqual({ Segmenter: 1 });
  });
});
