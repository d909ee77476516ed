import { describe, expect, it } from 'vitest';
import { isGridMoveKey, moveInGrids, type CellPosition, type GridMoveKey } from './navigation';

// Three grids of 4 columns: 10 records (rows of 4, 4, 2), none, 6 records (rows of 4, 2).
const COUNTS = [10, 0, 6];
const at = (grid: number, index: number): CellPosition => ({ grid, index });

describe('moving in a run of grids', () => {
  it.each<[string, CellPosition, GridMoveKey, CellPosition]>([
    ['right within a row', at(0, 1), 'ArrowRight', at(0, 2)],
    ['right off a row end to the next row', at(0, 3), 'ArrowRight', at(0, 4)],
    ['right off a grid into the next filled grid', at(0, 9), 'ArrowRight', at(2, 0)],
    ['left off a grid into the previous filled grid', at(2, 0), 'ArrowLeft', at(0, 9)],
    ['down a row, same column', at(0, 1), 'ArrowDown', at(0, 5)],
    ['down onto a shorter last row', at(0, 7), 'ArrowDown', at(0, 9)],
    ['down off the last row into the next grid, same column', at(0, 9), 'ArrowDown', at(2, 1)],
    ['down off the last row, column clamped in the next grid', at(0, 8), 'ArrowDown', at(2, 0)],
    ['up off the first row into the last row of the previous grid', at(2, 3), 'ArrowUp', at(0, 9)],
    ['up from the first column into the previous grid', at(2, 0), 'ArrowUp', at(0, 8)],
    ['up a row', at(0, 6), 'ArrowUp', at(0, 2)],
    ['Home to the row start', at(0, 6), 'Home', at(0, 4)],
    ['End to the row end', at(0, 5), 'End', at(0, 7)],
    ['End on a short last row', at(0, 8), 'End', at(0, 9)],
    ['PageDown by two rows across grids, keeping the column', at(0, 6), 'PageDown', at(2, 2)],
    ['PageUp by two rows', at(2, 5), 'PageUp', at(0, 9)],
  ])('%s', (_name, from, key, expected) => {
    expect(moveInGrids(COUNTS, 4, from, key, 2)).toEqual(expected);
  });

  it.each<[CellPosition, GridMoveKey]>([
    [at(0, 0), 'ArrowLeft'],
    [at(0, 2), 'ArrowUp'],
    [at(2, 5), 'ArrowRight'],
    [at(2, 5), 'ArrowDown'],
    [at(2, 4), 'ArrowDown'],
  ])('stays at the ends of the run: %j %s', (from, key) => {
    expect(moveInGrids(COUNTS, 4, from, key, 2)).toEqual(from);
  });

  it('PageDown stops at the last row and PageUp at the first', () => {
    expect(moveInGrids(COUNTS, 4, at(0, 1), 'PageDown', 50)).toEqual(at(2, 5));
    expect(moveInGrids(COUNTS, 4, at(2, 3), 'PageUp', 50)).toEqual(at(0, 3));
  });

  it('keeps the column through a short row when paging', () => {
    // Rows of the run: [0..3] [4..7] [8,9] | [0..3] [4,5]; from column 3 over the short row.
    expect(moveInGrids(COUNTS, 4, at(0, 7), 'PageDown', 2)).toEqual(at(2, 3));
  });

  it('one column moves row by row', () => {
    expect(moveInGrids([3], 1, at(0, 1), 'ArrowDown', 1)).toEqual(at(0, 2));
    expect(moveInGrids([3], 1, at(0, 1), 'End', 1)).toEqual(at(0, 1));
  });

  it('knows its keys', () => {
    expect(['ArrowUp', 'PageDown', 'Home'].every(isGridMoveKey)).toBe(true);
    expect(['Enter', ' ', 'Tab', 'a'].some(isGridMoveKey)).toBe(false);
  });
});
