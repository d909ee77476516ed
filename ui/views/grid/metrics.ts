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
