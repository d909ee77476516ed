import { describe, expect, it } from 'vitest';
import { chunkMap, facesCss, fallbackChunks, unicodeRanges } from './gen-emoji-fallback.mjs';

const FLAGS = 9;
const record = (emoji: string, version: number, group = 0, skins: { emoji: string; version: number }[] = []) => ({
  emoji,
  version,
  group,
  skins,
});

describe('the fallback font chunks', () => {
  it.each([
    {
      name: 'older flags together, the rest by version, skins by their own version',
      records: [
        record('😀', 1),
        record('🇨🇳', 2, FLAGS),
        record('🏳️‍⚧️', 13, FLAGS),
        record('🥲', 13),
        record('🫱', 14, 1, [{ emoji: '🫱🏻', version: 14 }]),
        record('🧑‍🎄', 13, 1, [{ emoji: '🧑🏻‍🎄', version: 13 }]),
        record('🏻', 13, 2),
      ],
      min: 1,
      chunks: [
        { key: '13.0', sequences: ['🏳️‍⚧️', '🥲', '🧑‍🎄', '🧑🏻‍🎄'] },
        { key: '14.0', sequences: ['🫱', '🫱🏻'] },
        { key: 'flags', sequences: ['🇨🇳'] },
      ],
    },
    {
      name: 'a small version joins the next one, the newest the one before it',
      records: [record('a', 13), record('b', 13), record('c', 14), record('d', 15), record('e', 15), record('f', 16)],
      min: 2,
      chunks: [
        { key: '13.0', sequences: ['a', 'b'] },
        { key: '14.0-16.0', sequences: ['c', 'd', 'e', 'f'] },
      ],
    },
    { name: 'nothing newer', records: [record('😀', 1)], min: 1, chunks: [] },
  ])('$name', ({ records, min, chunks }) => {
    expect(fallbackChunks(records, min)).toEqual(chunks);
  });

  it('gives each chunk a face in both forms and the map its custom property', () => {
    const chunks = [
      { key: '15.1', sequences: ['🐦‍🔥'], ranges: ['U+200D', 'U+1F426'] },
      { key: 'flags', sequences: ['🇨🇳'], ranges: ['U+1F1E6-1F1FF'] },
    ];
    const css = facesCss(chunks);
    expect(css).toContain(
      "font-family: 'Glyphery Emoji Fallback SVG 15.1';\n  src: url('/fonts/emoji-fallback-15.1-svg.woff2') format('woff2');\n" +
        '  font-display: swap;\n  unicode-range: U+200D, U+1F426;',
    );
    expect(css).toContain("src: url('/fonts/emoji-fallback-flags-colr.woff2')");
    expect(css).toContain(
      ":root.platform-linux {\n  --emoji-fallback-15-1: 'Glyphery Emoji Fallback SVG 15.1';\n" +
        "  --emoji-fallback-flags: 'Glyphery Emoji Fallback SVG flags';\n" +
        '  --emoji-fallback: var(--emoji-fallback-15-1), var(--emoji-fallback-flags);\n}',
    );
    expect(css.match(/@font-face/g)).toHaveLength(4);
    expect(chunkMap(chunks)).toEqual({
      chunks: [
        { variable: '--emoji-fallback-15-1', sequences: ['🐦‍🔥'] },
        { variable: '--emoji-fallback-flags', sequences: ['🇨🇳'] },
      ],
    });
  });

  it('writes adjacent code points as one range', () => {
    expect(unicodeRanges(['1F1E7', '200D', '1F1E6', '1F1E8', '1F426'])).toEqual(['U+200D', 'U+1F1E6-1F1E8', 'U+1F426']);
  });
});
