import { describe, expect, it } from 'vitest';
import { countInk, createGlyphProbe, readWidth } from './measure';

interface FakeGlyph {
  /** Advance and the ink box's right edge from the origin, in pixels. */
  advance: number;
  inkRight: number;
  rgb: [number, number, number];
}

/**
 * A canvas whose text is a solid block from the origin to the glyph's ink box, full height; it
 * keeps the area of every read.
 */
function fakeDocument(glyphs: Record<string, FakeGlyph>) {
  const reads: { width: number; height: number }[] = [];
  const canvas = {
    width: 0,
    height: 0,
    pixels: new Uint8ClampedArray(0),
    getContext: () => context,
  };
  const glyphOf = (text: string): FakeGlyph => glyphs[text] ?? { advance: 32, inkRight: 32, rgb: [0, 0, 0] };
  const ensure = () => {
    if (canvas.pixels.length !== canvas.width * canvas.height * 4) {
      canvas.pixels = new Uint8ClampedArray(canvas.width * canvas.height * 4);
    }
  };
  const context = {
    font: '',
    textBaseline: '',
    fillStyle: '',
    measureText(text: string) {
      const glyph = glyphOf(text);
      return {
        width: glyph.advance,
        actualBoundingBoxLeft: 0,
        actualBoundingBoxRight: glyph.inkRight,
        actualBoundingBoxAscent: 16,
        actualBoundingBoxDescent: 16,
      };
    },
    clearRect(x: number, y: number, width: number, height: number) {
      ensure();
      for (let row = y; row < y + height; row++)
        canvas.pixels.fill(0, (row * canvas.width + x) * 4, (row * canvas.width + x + width) * 4);
    },
    fillText(text: string, x: number) {
      ensure();
      const glyph = glyphOf(text);
      for (let row = 0; row < canvas.height; row++) {
        for (let column = Math.floor(x); column < Math.min(canvas.width, x + glyph.inkRight); column++) {
          canvas.pixels.set([...glyph.rgb, 255], (row * canvas.width + column) * 4);
        }
      }
    },
    getImageData(x: number, y: number, width: number, height: number) {
      ensure();
      reads.push({ width, height });
      const data = new Uint8ClampedArray(width * height * 4);
      for (let row = 0; row < height; row++) {
        const from = ((y + row) * canvas.width + x) * 4;
        data.set(canvas.pixels.subarray(from, from + width * 4), row * width * 4);
      }
      return { data };
    },
  };
  const document = { createElement: () => canvas } as unknown as Document;
  return { document, canvas, reads };
}

describe('glyph probe', () => {
  const red: [number, number, number] = [230, 20, 20];

  it('counts all of a glyph while reading back only the columns its ink can reach', () => {
    const { document, canvas, reads } = fakeDocument({ '😀': { advance: 32, inkRight: 32, rgb: red } });
    const seen = createGlyphProbe('Emoji', document).measure('😀');
    expect(seen).toEqual({ advance: 32, ink: 32 * canvas.height, colour: 32 * canvas.height });
    // Origin 8 + 32 wide + the antialiasing edge, out of a canvas six glyphs wide.
    expect(reads).toEqual([{ width: 42, height: canvas.height }]);
    expect(canvas.width).toBeGreaterThan(150);
  });

  it.each([
    ['pieces side by side', { advance: 96, inkRight: 96, rgb: red }, 96],
    ['ink past the advance', { advance: 20, inkRight: 44, rgb: red }, 44],
    ['wider than the canvas', { advance: 400, inkRight: 400, rgb: red }, 192 - 8],
  ])('still counts every inked column: %s', (_name, glyph, inkedColumns) => {
    const { document, canvas } = fakeDocument({ x: glyph });
    const seen = createGlyphProbe('Emoji', document).measure('x');
    expect(seen.ink).toBe(inkedColumns * canvas.height);
  });

  it('does not count what the sequence before left outside the columns it reads', () => {
    const { document, canvas } = fakeDocument({ wide: { advance: 150, inkRight: 150, rgb: red } });
    const probe = createGlyphProbe('Emoji', document);
    probe.measure('wide');
    expect(probe.measure('plain')).toEqual({ advance: 32, ink: 32 * canvas.height, colour: 0 });
  });
});

describe('readWidth', () => {
  it.each([
    ['the advance', { width: 40, actualBoundingBoxRight: 38 }, 8 + 40 + 2],
    ['the ink box', { width: 20, actualBoundingBoxRight: 30.4 }, 39 + 2],
    ['never past the canvas', { width: 500, actualBoundingBoxRight: 500 }, 192],
    ['the whole canvas for figures the engine cannot give', { width: Number.NaN, actualBoundingBoxRight: 10 }, 192],
    ['at least one column', { width: 0, actualBoundingBoxRight: -20 }, 8 + 0 + 2],
  ])('reaches %s', (_name, text, expected) => {
    expect(readWidth(8, text, 192)).toBe(expected);
  });
});

describe('countInk', () => {
  it('counts ink above the faint edge and colour only where the hue is clear', () => {
    const pixels = [
      [0, 0, 0, 24], // too faint: no ink
      [0, 0, 0, 255], // black: ink, no colour
      [200, 30, 30, 100], // half covered: ink, too faint for colour
      [200, 30, 30, 255], // red
      [120, 120, 135, 255], // a grey with a trace of blue: no colour
    ].flat();
    expect(countInk(pixels)).toEqual({ ink: 4, colour: 1 });
  });
});
