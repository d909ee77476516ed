// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { EmojiRecord } from '../../catalogue/types';
import { grinning, herb, joy, wave } from '../../testing/catalogue-fixture';
import { createGridFocus, type GridFocus, type GridRun } from './focus';

let list: HTMLElement;

function drawGrid(focus: GridFocus, key: string, indexes: readonly number[]): HTMLElement {
  const grid = document.createElement('div');
  grid.className = 'emoji-grid';
  for (const index of indexes) {
    const cell = document.createElement('div');
    cell.className = 'emoji-cell';
    cell.dataset.index = String(index);
    grid.append(cell);
  }
  list.append(grid);
  focus.bindGrid(key, grid);
  focus.drawn(key);
  return grid;
}

const press = (key: string) => {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
  document.activeElement!.dispatchEvent(event);
  return event;
};

function setup(run: Omit<GridRun, 'prepare'>) {
  list = document.createElement('div');
  list.className = 'emoji-list';
  document.body.append(list);
  const focus = createGridFocus();
  const prepared: string[] = [];
  focus.setRun({ ...run, prepare: (key) => prepared.push(key) });
  // The grid's own key handler, as the emoji grid wires it.
  list.addEventListener('keydown', (event) => {
    const grid = (event.target as Element).closest('.emoji-grid');
    const key = grid === list.children[0] ? run.keys[0]! : run.keys[1]!;
    focus.handleKey(event, key);
  });
  return { focus, prepared };
}

const focusedCell = () => {
  const cell = document.activeElement as HTMLElement;
  return { grid: [...list.children].indexOf(cell.parentElement!), index: Number(cell.dataset.index) };
};
const tabStops = (grid: Element) =>
  [...grid.querySelectorAll<HTMLElement>('[data-index]')]
    .filter((cell) => cell.tabIndex === 0)
    .map((cell) => cell.dataset.index);

afterEach(() => list.remove());

describe('grid focus', () => {
  it('gives each grid one tab stop, which follows the focus', () => {
    const { focus } = setup({ keys: ['a', 'b'], counts: [4, 2] });
    const a = drawGrid(focus, 'a', [0, 1, 2, 3]);
    const b = drawGrid(focus, 'b', [0, 1]);
    expect([tabStops(a), tabStops(b)]).toEqual([['0'], ['0']]);

    focus.focusCell('a', 2);
    expect(focusedCell()).toEqual({ grid: 0, index: 2 });
    expect([tabStops(a), tabStops(b)]).toEqual([['2'], ['0']]);
    focus.focused('b', 1);
    expect([tabStops(a), tabStops(b)]).toEqual([['2'], ['1']]);
  });

  it('moves into a grid not drawn yet once it has been drawn', () => {
    const { focus, prepared } = setup({ keys: ['a', 'b'], counts: [4, 2] });
    drawGrid(focus, 'a', [0, 1, 2, 3]);
    focus.focusCell('a', 3);
    const event = press('ArrowRight');
    expect(event.defaultPrevented).toBe(true);
    expect(prepared).toEqual(['b']);
    expect(focusedCell()).toEqual({ grid: 0, index: 3 });

    // The grid tells its records as it first draws them.
    focus.showRecords('b', [grinning, joy]);
    const b = drawGrid(focus, 'b', [0, 1]);
    expect(focusedCell()).toEqual({ grid: 1, index: 0 });
    expect(tabStops(b)).toEqual(['0']);
  });

  it('asks a grid that draws only some rows to show the row, then focuses the cell once drawn', () => {
    const { focus } = setup({ keys: ['a', 'b'], counts: [4, 30] });
    drawGrid(focus, 'a', [0, 1, 2, 3]);
    const b = drawGrid(focus, 'b', [0, 1, 2]);
    const scrolls: unknown[] = [];
    list.scrollTo = ((options: ScrollToOptions) => scrolls.push(options)) as typeof list.scrollTo;
    focus.focusCell('b', 25);
    expect(scrolls).toHaveLength(1);
    expect(tabStops(b)).toEqual([]);

    for (const index of [24, 25, 26]) {
      const cell = document.createElement('div');
      cell.dataset.index = String(index);
      b.append(cell);
    }
    focus.drawn('b');
    expect(focusedCell()).toEqual({ grid: 1, index: 25 });
    expect(tabStops(b)).toEqual(['25']);
  });

  it('carries keys pressed while the cell moved to is being drawn on from that cell', () => {
    // Without a layout the grid's columns come from the style sheet's rules: 4 at the fallback width.
    const { focus } = setup({ keys: ['a', 'b'], counts: [40, 2] });
    const a = drawGrid(focus, 'a', [0, 1, 2, 3, 4, 5, 6, 7]);
    list.scrollTo = (() => {}) as typeof list.scrollTo;
    focus.focusCell('a', 1);
    press('ArrowDown');
    expect(focusedCell()).toEqual({ grid: 0, index: 5 });
    press('ArrowDown');
    press('ArrowDown');
    press('ArrowRight');
    // Still on the last drawn cell; the keys went on from the cell asked for.
    expect(focusedCell()).toEqual({ grid: 0, index: 5 });
    for (const index of [12, 13, 14, 15]) {
      const cell = document.createElement('div');
      cell.dataset.index = String(index);
      a.append(cell);
    }
    focus.drawn('a');
    expect(focusedCell()).toEqual({ grid: 0, index: 14 });
  });

  it('keeps the tab stop for the same list built again, and starts a list of new content at its first cell', () => {
    const { focus } = setup({ keys: ['a'], counts: [4] });
    const list = [grinning, joy, wave, herb];
    const other = [herb, wave, joy, grinning];
    const cases: { name: string; next: readonly EmojiRecord[]; gone: boolean; stop: string }[] = [
      { name: 'same list', next: list, gone: false, stop: '3' },
      { name: 'equal content, new array', next: [...list], gone: false, stop: '3' },
      { name: 'new content', next: other, gone: false, stop: '0' },
      { name: 'equal content after the grid was gone', next: [...list], gone: true, stop: '3' },
      { name: 'new content after the grid was gone', next: other, gone: true, stop: '0' },
    ];
    for (const { name, next, gone, stop } of cases) {
      focus.showRecords('a', list);
      const grid = drawGrid(focus, 'a', [0, 1, 2, 3]);
      focus.focusCell('a', 3);
      if (gone) {
        focus.bindGrid('a', null);
        grid.remove();
      }
      focus.showRecords('a', next);
      const shown = gone ? drawGrid(focus, 'a', [0, 1, 2, 3]) : grid;
      focus.drawn('a');
      expect([name, tabStops(shown)]).toEqual([name, [stop]]);
      shown.remove();
    }
    // Entering the list from outside goes to its first cell, wherever the tab stop is.
    drawGrid(focus, 'a', [0, 1, 2, 3]);
    focus.focusCell('a', 2);
    expect(focus.focusFirstCell()).toBe(true);
    expect(focusedCell()).toEqual({ index: 0, grid: 0 });
  });

  it('gives the focus back to the tab stop without scrolling, also to a cell drawn later', () => {
    const { focus } = setup({ keys: ['a', 'b'], counts: [4, 30] });
    const scrolled: string[] = [];
    const scrollIntoView = vi.spyOn(HTMLElement.prototype, 'scrollIntoView').mockImplementation(function (
      this: HTMLElement,
    ) {
      scrolled.push(`cell ${this.dataset.index}`);
    });
    list.scrollTo = (() => scrolled.push('list')) as typeof list.scrollTo;
    try {
      const a = drawGrid(focus, 'a', [0, 1, 2, 3]);
      drawGrid(focus, 'b', [0, 1, 2]);
      focus.focusCell('a', 2);
      expect(scrolled).toEqual(['cell 2']);
      scrolled.length = 0;
      (document.activeElement as HTMLElement).blur();
      expect(focus.focusTabStop()).toBe(true);
      expect(focusedCell()).toEqual({ grid: 0, index: 2 });
      expect(scrolled).toEqual([]);

      // A tab stop whose cell is not drawn yet: no scrolling to draw it, focused once drawn.
      a.querySelector('[data-index="2"]')!.remove();
      (document.activeElement as HTMLElement | null)?.blur();
      expect(focus.focusTabStop()).toBe(true);
      const cell = document.createElement('div');
      cell.dataset.index = '2';
      a.append(cell);
      focus.drawn('a');
      expect(focusedCell()).toEqual({ grid: 0, index: 2 });
      expect(scrolled).toEqual([]);
    } finally {
      scrollIntoView.mockRestore();
    }
  });

  it('enters nothing from an empty list or without a list', () => {
    const { focus } = setup({ keys: ['a'], counts: [0] });
    expect(focus.focusFirstCell()).toBe(false);
    focus.setRun(null);
    expect(focus.focusTabStop()).toBe(false);
  });
});
