// Which rows of a long emoji grid exist in the document: those in or near the visible part of its
// scrolling list, plus the row of the grid's tab stop (so the keyboard focus is never dropped by a
// scroll). Rows left out are replaced by padding and spacers of their exact height, so the grid
// keeps its full height and every drawn row stands where it would in the whole grid.

/** The grid's layout: columns, the height of a row (a cell) and the gap between rows. */
export interface GridLayout {
  columns: number;
  rowHeight: number;
  gap: number;
}

/** Rows first (inclusive) to last (exclusive). */
export interface RowRange {
  first: number;
  last: number;
}

/** The visible part of the scrolling list, in the grid's own coordinates (0 = the grid's top). */
export interface ViewSpan {
  top: number;
  bottom: number;
}

/** Drawn beyond the visible part, so a quick scroll never shows rows that are not drawn yet. */
export const OVERSCAN_ABOVE = 240;
export const OVERSCAN_BELOW = 320;
/** Redrawn once less than this is left drawn beyond the visible part. */
export const MIN_MARGIN = 100;

export function rowCount(count: number, columns: number): number {
  return count > 0 ? Math.ceil(count / Math.max(1, columns)) : 0;
}

function pitchOf(layout: GridLayout): number {
  return Math.max(layout.rowHeight + layout.gap, 1);
}

/** Rows that overlap the span widened by the margins, clamped to the grid; empty when none. */
export function rowsInSpan(count: number, layout: GridLayout, view: ViewSpan, above: number, below: number): RowRange {
  const rows = rowCount(count, layout.columns);
  const pitch = pitchOf(layout);
  const top = view.top - above;
  const bottom = view.bottom + below;
  // Row r covers [r × pitch, r × pitch + rowHeight).
  const first = Math.min(Math.max(Math.floor((top + layout.gap) / pitch), 0), rows);
  const last = Math.min(Math.max(Math.ceil(bottom / pitch), 0), rows);
  return last > first ? { first, last } : { first: 0, last: 0 };
}

/** The rows to draw for a view: the visible rows and the overscan around them. */
export function windowFor(count: number, layout: GridLayout, view: ViewSpan): RowRange {
  return rowsInSpan(count, layout, view, OVERSCAN_ABOVE, OVERSCAN_BELOW);
}

/**
 * Whether the drawn rows still cover the view with some margin; when not, the window is worked
 * out again. Scrolling within the margin redraws nothing.
 */
export function windowCovers(drawn: RowRange, count: number, layout: GridLayout, view: ViewSpan): boolean {
  const needed = rowsInSpan(count, layout, view, MIN_MARGIN, MIN_MARGIN);
  if (needed.last <= needed.first) return true;
  return drawn.first <= needed.first && drawn.last >= needed.last;
}

/** A run of drawn rows, and the height of what is left out before it. */
export interface GridSegment {
  first: number;
  last: number;
  /** Height of the rows left out between the previous segment (or the grid's top) and this one. */
  gapBefore: number;
}

export interface GridPlan {
  segments: GridSegment[];
  /** Height of the rows left out after the last segment. */
  paddingBottom: number;
}

/**
 * The drawn runs of rows: the window and the pinned rows (the tab stop's), merged and in order,
 * with the height of the rows left out before each run and after the last. A run after the first
 * stands after a spacer that itself takes a row and its gap, so its height is one gap less.
 */
export function planRows(count: number, layout: GridLayout, window: RowRange, pinned: readonly number[]): GridPlan {
  const rows = rowCount(count, layout.columns);
  const pitch = pitchOf(layout);
  const ranges: RowRange[] = [];
  if (window.last > window.first) ranges.push({ first: Math.max(window.first, 0), last: Math.min(window.last, rows) });
  for (const row of pinned) if (row >= 0 && row < rows) ranges.push({ first: row, last: row + 1 });
  ranges.sort((a, b) => a.first - b.first);
  const merged: RowRange[] = [];
  for (const range of ranges) {
    const previous = merged[merged.length - 1];
    if (previous && range.first <= previous.last) previous.last = Math.max(previous.last, range.last);
    else if (range.last > range.first) merged.push({ ...range });
  }
  if (merged.length === 0) return { segments: [], paddingBottom: rows > 0 ? rows * pitch - layout.gap : 0 };
  const segments = merged.map((range, index) => {
    const skipped = range.first - (index === 0 ? 0 : merged[index - 1]!.last);
    const gapBefore = index === 0 ? skipped * pitch : skipped * pitch - layout.gap;
    return { first: range.first, last: range.last, gapBefore };
  });
  return { segments, paddingBottom: (rows - merged[merged.length - 1]!.last) * pitch };
}

/** Cells of the rows in a range. */
export function cellsIn(count: number, columns: number, range: RowRange): number {
  if (range.last <= range.first) return 0;
  return Math.max(Math.min(range.last * columns, count) - range.first * columns, 0);
}

/** How far the grid is from the visible part (0 when some of it shows). */
export function gridDistance(count: number, layout: GridLayout, view: ViewSpan): number {
  const height = rowCount(count, layout.columns) * pitchOf(layout) - layout.gap;
  return Math.max(-view.bottom, view.top - height, 0);
}

/**
 * The next rows of a grid drawn in steps. The rows in or near the view (the window's overscan: one
 * frame's scroll must not reach undrawn rows) are drawn at once, whatever the budget; then whole
 * rows up to `budget` cells in all, those nearest the view first. Drawn rows stay drawn, as one run.
 */
export function growWindow(
  count: number,
  layout: GridLayout,
  drawn: RowRange,
  view: ViewSpan,
  budget: number,
): RowRange {
  const rows = rowCount(count, layout.columns);
  const pitch = pitchOf(layout);
  const needed = windowFor(count, layout, view);
  let first: number;
  let last: number;
  if (drawn.last > drawn.first) {
    first = drawn.first;
    last = drawn.last;
    if (needed.last > needed.first) {
      first = Math.min(first, needed.first);
      last = Math.max(last, needed.last);
    }
  } else if (needed.last > needed.first) {
    ({ first, last } = needed);
  } else {
    // Out of view: grows from the edge that the view comes from.
    first = last = view.top > 0 ? rows : 0;
  }
  const spent = cellsIn(count, layout.columns, { first, last }) - cellsIn(count, layout.columns, drawn);
  if (budget <= 0) return { first, last };
  const columns = Math.max(layout.columns, 1);
  // At least one row a step, so that a budget below a row's cells still gets the grid drawn.
  let extra = spent > 0 ? Math.floor((budget - spent) / columns) : Math.max(Math.floor(budget / columns), 1);
  const distance = (row: number) => Math.max(row * pitch - view.bottom, view.top - (row * pitch + layout.rowHeight), 0);
  while (extra > 0 && (first > 0 || last < rows)) {
    if (first > 0 && (last >= rows || distance(first - 1) < distance(last))) first--;
    else last++;
    extra--;
  }
  return { first, last };
}
