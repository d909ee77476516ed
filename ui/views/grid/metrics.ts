// Height of a category grid that is not drawn yet, so the list's scroll height does not jump
// when the grid replaces its placeholder. Mirrors the grid rules of the style sheet.

const FALLBACK_WIDTH = 520;
/** The list's inner inset: 16 px on each side. */
const LIST_INSET = 32;
const MIN_AVAILABLE = 240;
const NARROW_MAX_WIDTH = 640;
const MIN_HEIGHT = 80;

export function placeholderWidth(listWidth: number, currentListWidth: number | null): number {
  if (listWidth !== 0) return listWidth;
  if (currentListWidth) return currentListWidth;
  return FALLBACK_WIDTH;
}

export interface GridMetrics {
  columns: number;
  cell: number;
  rows: number;
  height: number;
}

export function gridMetrics(count: number, width: number): GridMetrics {
  const available = Math.max(width - LIST_INSET, MIN_AVAILABLE);
  const narrow = width <= NARROW_MAX_WIDTH;
  const gap = narrow ? 8 : 10;
  const minCell = narrow ? 52 : 62;
  const columns = Math.max(Math.floor((available + gap) / (minCell + gap)), 1);
  const cell = Math.max((available - gap * (columns - 1)) / columns, minCell);
  const rows = Math.ceil(count / columns);
  const height = Math.max(rows * cell + Math.max(rows - 1, 0) * gap, MIN_HEIGHT);
  return { columns, cell, rows, height };
}

export function placeholderHeight(count: number, listWidth: number, currentListWidth: number | null = null): number {
  return gridMetrics(count, placeholderWidth(listWidth, currentListWidth)).height;
}

/** Inside the narrowest cell (52 px less its borders). */
const NARROWEST_CELL_INSIDE = 50;
/**
 * A colour emoji's ink against its font size: the system font's bitmaps are 136 px wide at
 * 109 ppem, the bundled font's advance is 1.245 em; the ink may stand a little off the middle.
 */
const GLYPH_INK_EM = 1.25;
const GLYPH_INK_SLACK = 8;

/**
 * Whether a glyph of this size can reach the edge of the narrowest cell, so that the symbols must
 * clip what they draw. Below that the clip would cut nothing, and it is not free: a clipped glyph
 * costs a web view drawing on the CPU about a third more to paint.
 */
export function glyphsMayReachCellEdge(emojiSize: number): boolean {
  return emojiSize * GLYPH_INK_EM + GLYPH_INK_SLACK > NARROWEST_CELL_INSIDE;
}
