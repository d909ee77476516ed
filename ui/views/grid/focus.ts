// Keyboard focus in the emoji grids. Each grid is one tab stop (a roving tabindex): the cell that
// last had the focus keeps tabindex 0, every other cell -1. Arrow keys and the like move through
// the run of grids the list shows (the nine categories, or one flat list) as `moveInGrids` works it
// out from the record counts and the column count, so the cell to move to need not exist yet: a
// category still drawn as a placeholder is drawn first, and a grid that draws only some of its rows
// is scrolled to the row and asked again once it has drawn (a grid reports each drawing through
// `drawn`). Cells are found by their `data-index`, never by position among the grid's children.
import type { EmojiRecord } from '../../catalogue/types';
import { gridMetrics } from './metrics';
import { isGridMoveKey, moveInGrids } from './navigation';
import { readGridColumns } from './columns';
import { sameRecords } from './same-records';

/** The grids a list shows, in display order, with their record counts. */
export interface GridRun {
  keys: readonly string[];
  counts: readonly number[];
  /** Makes a grid's cells come into existence (a category still drawn as a placeholder). */
  prepare?(key: string): void;
  /** The grid to enter from outside the list, for instance from the search box. */
  entryKey?(): string;
}

export interface GridFocus {
  /** A grid's element while it is in the document (ref callback of the grid). */
  bindGrid(key: string, element: HTMLElement | null): void;
  /** After a grid drew cells: sets its tab stop and focuses a cell that was asked for before it existed. */
  drawn(key: string): void;
  /**
   * The records a grid draws, told before it plans its rows. A list of other content than the grid
   * of that key showed before (also one drawn anew after the grid was gone) starts at its first
   * cell; the same content built again keeps the tab stop.
   */
  showRecords(key: string, records: readonly EmojiRecord[]): void;
  /** The grid's tab stop (the cell that last had the focus); a grid drawing only some rows keeps it drawn. */
  tabStop(key: string): number;
  /** The list currently shown, or none. */
  setRun(run: GridRun | null): void;
  /** A cell got the focus by other means (a click): it becomes its grid's tab stop. */
  focused(key: string, index: number): void;
  /**
   * Moves the grid's tab stop to the cell and focuses it, drawing it first if need be, and scrolls
   * it into view unless `scroll` is false.
   */
  focusCell(key: string, index: number, scroll?: boolean): void;
  /** Handles a movement key on a cell; yields whether the key was used. */
  handleKey(event: KeyboardEvent, key: string): boolean;
  /** Focuses the first cell of the list shown (the entry grid's first cell); yields whether there was one. */
  focusFirstCell(): boolean;
  /** Focuses the tab stop of the list shown without scrolling the list; yields whether there was one. */
  focusTabStop(): boolean;
}

/** Space the sticky category title takes over the cells, kept clear when scrolling a row into view. */
const TITLE_CLEARANCE = 48;

function cellOf(grid: HTMLElement | undefined, index: number): HTMLElement | null {
  return grid?.querySelector<HTMLElement>(`[data-index="${index}"]`) ?? null;
}

/** Column count as laid out: the grid's tracks; the style sheet's rules from the width otherwise. */
function layoutOf(grid: HTMLElement, count: number): { columns: number; pitch: number } {
  const { widths, gap } = readGridColumns(grid);
  if (widths.length > 0) return { columns: widths.length, pitch: widths[0]! + gap };
  const metrics = gridMetrics(count, grid.parentElement?.clientWidth ?? grid.clientWidth);
  return { columns: metrics.columns, pitch: metrics.cell + gap };
}

function scrollContainerOf(grid: HTMLElement): HTMLElement | null {
  return grid.closest<HTMLElement>('.emoji-list');
}

export function createGridFocus(): GridFocus {
  const grids = new Map<string, HTMLElement>();
  const tabStops = new Map<string, number>();
  const shown = new Map<string, readonly EmojiRecord[]>();
  let run: GridRun | null = null;
  let pending: { key: string; index: number; scroll: boolean } | null = null;

  const tabStopOf = (key: string) => tabStops.get(key) ?? 0;

  function moveTabStop(key: string, index: number): void {
    const grid = grids.get(key);
    const previous = cellOf(grid, tabStopOf(key));
    tabStops.set(key, index);
    if (previous) previous.tabIndex = -1;
    const cell = cellOf(grid, index);
    if (cell) cell.tabIndex = 0;
  }

  function syncTabStops(key: string): void {
    const grid = grids.get(key);
    if (!grid) return;
    const cells = grid.querySelectorAll<HTMLElement>('[data-index]');
    // Past the end (a shorter list), the first cell is the stop.
    let stop = tabStopOf(key);
    if (cellOf(grid, stop) === null && stop !== 0 && cells.length > 0) {
      stop = 0;
      tabStops.set(key, 0);
    }
    // Only the cells whose tabindex is wrong are written: a grid drawn in steps is synced at every step.
    for (const cell of cells) {
      const tabIndex = Number(cell.dataset.index) === stop ? 0 : -1;
      if (cell.tabIndex !== tabIndex || !cell.hasAttribute('tabindex')) cell.tabIndex = tabIndex;
    }
  }

  /** Brings a row into view by its position alone, so that a grid drawing only nearby rows draws it. */
  function scrollRowIntoView(grid: HTMLElement, index: number, count: number): void {
    const list = scrollContainerOf(grid);
    if (!list) return;
    const { columns, pitch } = layoutOf(grid, count);
    const rowTop =
      grid.getBoundingClientRect().top -
      list.getBoundingClientRect().top +
      list.scrollTop +
      Math.floor(index / columns) * pitch;
    list.scrollTo({ top: Math.max(rowTop - TITLE_CLEARANCE, 0) });
  }

  function focusCell(key: string, index: number, scroll = true): void {
    moveTabStop(key, index);
    const grid = grids.get(key);
    const cell = cellOf(grid, index);
    if (!cell) {
      pending = { key, index, scroll };
      const position = run?.keys.indexOf(key) ?? -1;
      if (scroll && grid && position >= 0) scrollRowIntoView(grid, index, run!.counts[position]!);
      return;
    }
    pending = null;
    cell.focus({ preventScroll: true });
    if (scroll) cell.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }

  function enter(key: string, index: number, scroll: boolean): boolean {
    if (!run) return false;
    const position = run.keys.indexOf(key);
    if (position < 0 || run.counts[position]! <= index) return false;
    run.prepare?.(key);
    focusCell(key, index, scroll);
    return true;
  }

  return {
    bindGrid(key, element) {
      if (element) grids.set(key, element);
      else grids.delete(key);
    },

    drawn(key) {
      syncTabStops(key);
      if (pending?.key === key && cellOf(grids.get(key), pending.index)) focusCell(key, pending.index, pending.scroll);
    },

    showRecords(key, records) {
      const previous = shown.get(key);
      shown.set(key, records);
      // A grid's first list keeps a tab stop that a key moved to before the grid was drawn.
      if (previous === undefined || sameRecords(previous, records)) return;
      tabStops.delete(key);
      if (pending?.key === key) pending = null;
    },

    tabStop: tabStopOf,

    setRun(next) {
      run = next;
      pending = null;
    },

    focused(key, index) {
      if (tabStopOf(key) !== index) moveTabStop(key, index);
    },

    focusCell,

    handleKey(event, key) {
      if (!run || !isGridMoveKey(event.key) || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey)
        return false;
      const cell = (event.target as Element | null)?.closest<HTMLElement>('[data-index]');
      if (!cell) return false;
      // Keys pressed while the cell moved to is still being drawn carry on from that cell, not from
      // the one that still holds the focus.
      const from = pending ?? { key, index: Number(cell.dataset.index) };
      // A category still being drawn has the same columns as the grid the key came from.
      const grid = grids.get(from.key) ?? grids.get(key);
      const position = run.keys.indexOf(from.key);
      if (!grid || position < 0) return false;
      const { columns, pitch } = layoutOf(grid, run.counts[position]!);
      const list = scrollContainerOf(grid);
      const pageRows = list ? Math.max(1, Math.floor((list.clientHeight - TITLE_CLEARANCE) / pitch)) : 1;
      const next = moveInGrids(run.counts, columns, { grid: position, index: from.index }, event.key, pageRows);
      event.preventDefault();
      const nextKey = run.keys[next.grid]!;
      if (nextKey !== from.key) run.prepare?.(nextKey);
      focusCell(nextKey, next.index);
      return true;
    },

    focusFirstCell() {
      if (!run) return false;
      const entry = run.entryKey?.() ?? run.keys[0];
      return entry !== undefined && enter(entry, 0, true);
    },

    focusTabStop() {
      if (!run) return false;
      const entry = run.entryKey?.() ?? run.keys[0];
      // Called when the focus was lost, not moved by the user: the list stays where it is.
      return entry !== undefined && enter(entry, tabStopOf(entry), false);
    },
  };
}
