// Whether the system's emoji font drew a sequence as one colour glyph, from what a canvas saw of it.
// Pure: the canvas work is in measure.ts.

/** What one sequence drawn alone looked like. */
export interface GlyphMeasurement {
  /** Advance width of the whole sequence, in CSS pixels. */
  advance: number;
  /** Pixels with ink. */
  ink: number;
  /** Pixels with ink and a clear hue (not black, white or grey). */
  colour: number;
}

/**
 * The same figures for a glyph every emoji font draws (😀), for the font's missing-glyph box, and
 * for a letter pair that names no region: what the font draws for a flag it does not know.
 */
export interface GlyphReferences {
  glyph: GlyphMeasurement;
  missingBox: GlyphMeasurement;
  unknownFlag: GlyphMeasurement;
}

export type GlyphVerdict = 'drawn' | 'blank' | 'missing-box' | 'split' | 'letters' | 'unknown-flag' | 'monochrome';

// Several glyphs side by side are at least two emoji wide; one wide glyph (a flag) is well below.
const SPLIT_ADVANCE = 1.5;
const BLANK_INK = 0.03;
const COLOUR_SHARE = 0.04;
const BOX_TOLERANCE = 0.03;

const isRegionalIndicator = (codePoint: number) => codePoint >= 0x1f1e6 && codePoint <= 0x1f1ff;
const isTag = (codePoint: number) => codePoint >= 0xe0020 && codePoint <= 0xe007f;

/** Country flags (a regional indicator pair) and subdivision flags (🏴 with tag characters). */
export function isLetterFlag(sequence: string): boolean {
  const codePoints = [...sequence].map((char) => char.codePointAt(0)!);
  return codePoints.length > 1 && (codePoints.every(isRegionalIndicator) || codePoints.slice(1).some(isTag));
}

/**
 * Emoji whose colour glyph is mostly black, white or grey in common emoji fonts: drawn in colour,
 * they still show little hue, so a lack of it does not mean a monochrome text glyph.
 */
const GREY_EMOJI = new Set([
  '⚫',
  '⚪',
  '⬛',
  '⬜',
  '◼️',
  '◻️',
  '◾',
  '◽',
  '▪️',
  '▫️',
  '🔲',
  '🔳',
  '©️',
  '®️',
  '™️',
  '〰️',
  '➰',
  '➿',
  '✔️',
  '✖️',
  '➕',
  '➖',
  '➗',
  '🟰',
  '💲',
  '♾️',
  '🐼',
  '🐈‍⬛',
  '🐦‍⬛',
  '🕷️',
  '🕸️',
  '🏴',
  '🏳️',
  '🏴‍☠️',
  '💀',
  '☠️',
  '🎱',
  '🎼',
  '🎵',
  '🎶',
  '🔘',
  '▶️',
  '◀️',
  '🖤',
  '🩶',
  '🤍',
  '💭',
  '🗯️',
  '💬',
  '🗨️',
  '👁️‍🗨️',
  '🌫️',
  '🦓',
  '🐧',
  '👤',
  '👥',
  '🗣️',
  '🫥',
  '🕶️',
  '🎩',
  '♠️',
  '♣️',
  '♟️',
  '⚙️',
  '⛓️',
  '🔗',
  '✒️',
  '🖋️',
  '🖊️',
  '✏️',
  '📎',
  '🖇️',
  '✂️',
  '⚖️',
  '🦯',
  '🔩',
  '🪨',
  '🐦‍⬛',
  '〽️',
  '➡️',
  '⬅️',
  '⬆️',
  '⬇️',
  '↗️',
  '↘️',
  '↙️',
  '↖️',
  '↕️',
  '↔️',
  '↩️',
  '↪️',
  '⤴️',
  '⤵️',
  '🔃',
  '🔄',
  '🔙',
  '🔚',
  '🔛',
  '🔜',
  '🔝',
  '✳️',
  '✴️',
  '❇️',
  '‼️',
  '⁉️',
  '❕',
  '❔',
  '🔅',
  '🔆',
  '🔈',
  '⚱️',
  '⚰️',
]);

function near(value: number, reference: number, tolerance: number): boolean {
  return Math.abs(value - reference) <= Math.max(1, reference * tolerance);
}

function sameDrawing(a: GlyphMeasurement, b: GlyphMeasurement): boolean {
  return b.colour > 0 && near(a.ink, b.ink, BOX_TOLERANCE) && near(a.colour, b.colour, BOX_TOLERANCE);
}

export function judgeGlyph(sequence: string, seen: GlyphMeasurement, references: GlyphReferences): GlyphVerdict {
  const { glyph, missingBox } = references;
  if (seen.ink <= glyph.ink * BLANK_INK) return 'blank';
  if (
    missingBox.ink > 0 &&
    seen.colour === 0 &&
    near(seen.ink, missingBox.ink, BOX_TOLERANCE) &&
    near(seen.advance, missingBox.advance, BOX_TOLERANCE)
  ) {
    return 'missing-box';
  }
  if (seen.advance > glyph.advance * SPLIT_ADVANCE) return 'split';
  // A font may draw every flag it lacks as one flag with a question mark: coloured, but not this flag.
  if (isLetterFlag(sequence) && sameDrawing(seen, references.unknownFlag)) return 'unknown-flag';
  if (seen.colour <= seen.ink * COLOUR_SHARE) {
    if (isLetterFlag(sequence)) return 'letters';
    if (!GREY_EMOJI.has(sequence)) return 'monochrome';
  }
  return 'drawn';
}
