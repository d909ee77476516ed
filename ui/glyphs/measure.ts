// Draws one sequence at a time on a small canvas in a given font stack and counts what came out.
import type { GlyphMeasurement, GlyphReferences } from './judge';

const SIZE = 32;
// Ink: any pixel the glyph touched; colour: a pixel of clear hue (a grey or black one has none).
const INK_ALPHA = 24;
const COLOUR_ALPHA = 128;
// Dark skin tones are dim but still clearly hued; black text glyphs have no spread at all.
const COLOUR_SPREAD = 20;
/** A code point no font has: what the engine draws for it is the missing-glyph box (or nothing). */
const UNASSIGNED = '\u{10FFFD}';
export const REFERENCE_EMOJI = '😀';
/** Regional indicators A A: no region has that code. */
export const UNKNOWN_FLAG = '🇦🇦';

export interface GlyphProbe {
  measure(sequence: string): GlyphMeasurement;
  /** Text metrics only, nothing drawn: the advance and the ink box the font gives. */
  metrics(sequence: string): number[];
  references(): GlyphReferences;
}

/** Columns either side of the ink box that antialiasing may still touch. */
const EDGE = 2;

/**
 * The columns to read back after drawing at `left`: up to the right edge of the text's ink box or
 * its advance, whichever is further, and never past the canvas. Every read allocates a fresh copy
 * of the pixels, and detection reads thousands: the whole canvas, six glyphs wide for a split
 * sequence's pieces, left tens of megabytes for the collector while a single glyph covers a third.
 */
export function readWidth(
  left: number,
  text: Pick<TextMetrics, 'width' | 'actualBoundingBoxRight'>,
  canvasWidth: number,
): number {
  const right = left + Math.max(text.width, text.actualBoundingBoxRight);
  if (!Number.isFinite(right)) return canvasWidth;
  return Math.max(1, Math.min(canvasWidth, Math.ceil(right) + EDGE));
}

/** Ink and colour pixels of RGBA data. */
export function countInk(pixels: ArrayLike<number>): { ink: number; colour: number } {
  let ink = 0;
  let colour = 0;
  for (let i = 0; i < pixels.length; i += 4) {
    const alpha = pixels[i + 3]!;
    if (alpha <= INK_ALPHA) continue;
    ink++;
    if (alpha < COLOUR_ALPHA) continue;
    const r = pixels[i]!;
    const g = pixels[i + 1]!;
    const b = pixels[i + 2]!;
    if (Math.max(r, g, b) - Math.min(r, g, b) >= COLOUR_SPREAD) colour++;
  }
  return { ink, colour };
}

/** `fontFamilies` is a CSS family list, as the cells have it. */
export function createGlyphProbe(fontFamilies: string, document: Document = globalThis.document): GlyphProbe {
  const canvas = document.createElement('canvas');
  // Room for several glyphs side by side: a split sequence's pieces are counted too.
  canvas.width = SIZE * 6;
  canvas.height = Math.round(SIZE * 1.5);
  const context = canvas.getContext('2d', { willReadFrequently: true })!;
  context.font = `${SIZE}px ${fontFamilies}`;
  context.textBaseline = 'middle';
  // A text glyph draws in black: no colour.
  context.fillStyle = '#000';
  const left = SIZE / 4;

  const metrics = (sequence: string) => {
    const text = context.measureText(sequence);
    return [
      text.width,
      text.actualBoundingBoxLeft + text.actualBoundingBoxRight,
      text.actualBoundingBoxAscent + text.actualBoundingBoxDescent,
    ];
  };
  const measure = (sequence: string): GlyphMeasurement => {
    const text = context.measureText(sequence);
    // Ink left of the origin lands in the first columns, which are always read.
    const width = readWidth(left, text, canvas.width);
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.fillText(sequence, left, canvas.height / 2);
    const { ink, colour } = countInk(context.getImageData(0, 0, width, canvas.height).data);
    return { advance: text.width, ink, colour };
  };
  return {
    measure,
    metrics,
    references: () => ({
      glyph: measure(REFERENCE_EMOJI),
      missingBox: measure(UNASSIGNED),
      unknownFlag: measure(UNKNOWN_FLAG),
    }),
  };
}
