// Where a key press moves the focus in a run of emoji grids (the categories one after another, or
// one flat list). Worked out from the record counts and the column count alone, so it holds for
// grids whose cells are not all in the document.

export type GridMoveKey = 'ArrowLeft' | 'ArrowRight' | 'ArrowUp' | 'ArrowDown' | 'Home' | 'End' | 'PageUp' | 'PageDown';

const MOVE_KEYS: ReadonlySet<string> = new Set<GridMoveKey>([
  'ArrowLeft',
  'ArrowRight',
  'ArrowUp',
  'ArrowDown',
  'Home',
  'End',
  'PageUp',
  'PageDown',
]);

export function isGridMoveKey(key: string): key is GridMoveKey {
  return MOVE_KEYS.has(key);
}

/** A cell: which grid of the run, and which record of that grid. */
export interface CellPosition {
  grid: number;
  index: number;
}

function nextFilledGrid(counts: readonly number[], from: number, step: 1 | -1): number | null {
  for (let grid = from + step; grid >= 0 && grid < counts.length; grid += step) {
    if (counts[grid]! > 0) return grid;
  }
  return null;
}

/** One row down or up, aiming at `column`; past a grid's first or last row into the next grid. */
function stepRow(
  counts: readonly number[],
  columns: number,
  at: CellPosition,
  step: 1 | -1,
  column: number,
): CellPosition {
  const count = counts[at.grid]!;
  const row = Math.floor(at.index / columns);
  const lastRow = Math.floor((count - 1) / columns);
  const target = row + step;
  if (target >= 0 && target <= lastRow) return { grid: at.grid, index: Math.min(target * columns + column, count - 1) };
  const grid = nextFilledGrid(counts, at.grid, step);
  if (grid === null) return at;
  const gridCount = counts[grid]!;
  const gridRow = step === 1 ? 0 : Math.floor((gridCount - 1) / columns);
  return { grid, index: Math.min(gridRow * columns + column, gridCount - 1) };
}

/**
 * The cell a key moves to from `at`. Arrows move by cell and by row across the visual columns and
 * carry on into the neighbouring grid at either end; Home and End go to the ends of the row; PageUp
 * and PageDown move `pageRows` rows, keeping the column where the rows allow. At the very first or
 * last cell of the run the position stays.
 */
export function moveInGrids(
  counts: readonly number[],
  columns: number,
  at: CellPosition,
  key: GridMoveKey,
  pageRows: number,
): CellPosition {
  const cols = Math.max(1, Math.floor(columns));
  const count = counts[at.grid] ?? 0;
  if (count === 0) return at;
  const column = at.index % cols;
  const rowStart = at.index - column;
  switch (key) {
    case 'ArrowRight': {
      if (at.index + 1 < count) return { grid: at.grid, index: at.index + 1 };
      const grid = nextFilledGrid(counts, at.grid, 1);
      return grid === null ? at : { grid, index: 0 };
    }
    case 'ArrowLeft': {
      if (at.index > 0) return { grid: at.grid, index: at.index - 1 };
      const grid = nextFilledGrid(counts, at.grid, -1);
      return grid === null ? at : { grid, index: counts[grid]! - 1 };
    }
    case 'ArrowDown':
      return stepRow(counts, cols, at, 1, column);
    case 'ArrowUp':
      return stepRow(counts, cols, at, -1, column);
    case 'Home':
      return { grid: at.grid, index: rowStart };
    case 'End':
      return { grid: at.grid, index: Math.min(rowStart + cols - 1, count - 1) };
    case 'PageDown':
    case 'PageUp': {
      const step = key === 'PageDown' ? 1 : -1;
      let position = at;
      for (let row = 0; row < Math.max(1, pageRows); row++) {
        const next = stepRow(counts, cols, position, step, column);
        if (next === position) break;
        position = next;
      }
      return position;
    }
  }
}
