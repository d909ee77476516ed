import { describe, expect, it } from 'vitest';
import { isLetterFlag, judgeGlyph, type GlyphMeasurement, type GlyphReferences } from './judge';

const references: GlyphReferences = {
  glyph: { advance: 40, ink: 900, colour: 700 },
  missingBox: { advance: 26, ink: 180, colour: 0 },
  unknownFlag: { advance: 40, ink: 820, colour: 410 },
};
const seen = (advance: number, ink: number, colour: number): GlyphMeasurement => ({ advance, ink, colour });

describe('judgeGlyph', () => {
  it.each([
    ['one colour glyph', '🫩', seen(40, 880, 650), 'drawn'],
    ['a flag of one glyph, wider than a face', '🇨🇳', seen(52, 700, 500), 'drawn'],
    ['nothing drawn', '🫩', seen(40, 0, 0), 'blank'],
    ['a few stray pixels', '🫩', seen(40, 20, 3), 'blank'],
    ["the font's missing-glyph box", '🫪', seen(26, 184, 0), 'missing-box'],
    ['two pieces side by side', '🐦‍🔥', seen(80, 1500, 1200), 'split'],
    ['three pieces of a family', '👨🏻‍🐰‍👨🏼', seen(120, 2400, 1800), 'split'],
    ['a flag as two letters', '🇨🇳', seen(44, 300, 0), 'letters'],
    ['a flag the font does not know, as its question-mark flag', '🇨🇶', seen(40, 822, 405), 'unknown-flag'],
    ['a known flag of about the same size', '🇫🇷', seen(40, 830, 620), 'drawn'],
    ['a subdivision flag as a black flag and tags', '🏴󠁧󠁢󠁳󠁣󠁴󠁿', seen(40, 500, 2), 'letters'],
    ['a black-and-white text glyph', '☹️', seen(38, 400, 0), 'monochrome'],
    ['a grey emoji in colour', '⚫', seen(40, 800, 0), 'drawn'],
    ['a panda', '🐼', seen(40, 800, 10), 'drawn'],
    ['the copyright sign', '©️', seen(40, 600, 0), 'drawn'],
  ] as const)('%s: %s', (_name, sequence, measurement, verdict) => {
    expect(judgeGlyph(sequence, measurement, references)).toBe(verdict);
  });

  it('does not take a grey emoji for the missing-glyph box when the engine draws no box', () => {
    const noBox = { ...references, missingBox: { advance: 0, ink: 0, colour: 0 } };
    expect(judgeGlyph('⚫', seen(40, 800, 0), noBox)).toBe('drawn');
    expect(judgeGlyph('⚫', seen(40, 800, 0), noBox)).toBe('drawn');
  });
});

describe('isLetterFlag', () => {
  it.each([
    ['🇨🇳', true],
    ['🇺🇸', true],
    ['🏴󠁧󠁢󠁥󠁮󠁧󠁿', true],
    ['🏳️‍🌈', false],
    ['🏁', false],
    ['🇨', false],
    ['😀', false],
  ])('%s: %s', (sequence, flag) => {
    expect(isLetterFlag(sequence)).toBe(flag);
  });
});
