import { describe, expect, it } from 'vitest';
import {
  growWindow,
  MIN_MARGIN,
  OVERSCAN_ABOVE,
  OVERSCAN_BELOW,
  planRows,
  rowsInSpan,
  windowCovers,
  windowFor,
  type GridLayout,
} from './row-window';

// 10 columns of 62 px cells, 10 px between rows: a row every 72 px.
const layout: GridLayout = { columns: 10, rowHeight: 62, gap: 10 };
const COUNT = 1914; // 192 rows

describe('rows in the window', () => {
  it.each([
    // [view top, view bottom, first, last] with no margins
    [0, 600, 0, 9], // 600 / 72 = 8.33: rows 0..8
    [72, 144, 1, 2], // exactly one row
    [62, 144, 1, 2], // the gap below row 0 shows nothing of row 0
    [61, 144, 0, 2], // the last pixel of row 0
    [13_700, 14_300, 190, 192], // clamped at the last row
    [-500, -10, 0, 0], // the grid is below the visible part
    [20_000, 20_600, 0, 0], // the grid is above it
  ])('view %i–%i shows rows %i to %i', (top, bottom, first, last) => {
    expect(rowsInSpan(COUNT, layout, { top, bottom }, 0, 0)).toEqual({ first, last });
  });

  it('widens the view by the overscan, more below than above', () => {
    const view = { top: 7200, bottom: 7800 };
    const window = windowFor(COUNT, layout, view);
    expect(window.first).toBe(Math.floor((7200 - OVERSCAN_ABOVE + 10) / 72));
    expect(window.last).toBe(Math.ceil((7800 + OVERSCAN_BELOW) / 72));
    expect(windowFor(5, layout, { top: 0, bottom: 600 })).toEqual({ first: 0, last: 1 });
    expect(windowFor(0, layout, { top: 0, bottom: 600 })).toEqual({ first: 0, last: 0 });
  });

  it('keeps the window while the view stays inside it with a margin, and asks again past that', () => {
    const drawn = windowFor(COUNT, layout, { top: 7200, bottom: 7800 });
    const covered = (shift: number) => windowCovers(drawn, COUNT, layout, { top: 7200 + shift, bottom: 7800 + shift });
    expect(covered(0)).toBe(true);
    expect(covered(OVERSCAN_BELOW - MIN_MARGIN - 72)).toBe(true);
    expect(covered(OVERSCAN_BELOW - MIN_MARGIN + 72)).toBe(false);
    expect(covered(-(OVERSCAN_ABOVE - MIN_MARGIN) + 72)).toBe(true);
    expect(covered(-(OVERSCAN_ABOVE - MIN_MARGIN) - 72)).toBe(false);
    // A jump far away is never covered; a grid out of view needs nothing.
    expect(covered(5000)).toBe(false);
    expect(windowCovers({ first: 0, last: 0 }, COUNT, layout, { top: 20_000, bottom: 20_600 })).toBe(true);
  });
});

describe('the plan of drawn rows', () => {
  /** Where each drawn row's top lands when the plan is laid out as the style sheet does. */
  function laidOutTops(plan: ReturnType<typeof planRows>): number[] {
    const tops: number[] = [];
    let y = 0;
    for (const [position, segment] of plan.segments.entries()) {
      y += position === 0 ? segment.gapBefore : layout.gap + segment.gapBefore + layout.gap;
      for (let row = segment.first; row < segment.last; row++) {
        if (row > segment.first) y += layout.gap;
        tops.push(y);
        y += layout.rowHeight;
      }
    }
    return tops;
  }
  const fullHeight = (rows: number) => rows * 72 - 10;

  it.each([
    ['a window at the top', { first: 0, last: 10 }, [0]],
    ['a window in the middle, the pin inside it', { first: 50, last: 60 }, [55]],
    ['a window with the pinned row far above', { first: 100, last: 110 }, [3]],
    ['a window with the pinned row far below', { first: 10, last: 20 }, [191]],
    ['a pinned row touching the window', { first: 10, last: 20 }, [20]],
    ['the last rows', { first: 185, last: 192 }, [0]],
  ])('%s puts every drawn row where the whole grid has it, at the full height', (_name, window, pinned) => {
    const plan = planRows(COUNT, layout, window, pinned);
    const rows = plan.segments.flatMap((segment) =>
      Array.from({ length: segment.last - segment.first }, (_, i) => segment.first + i),
    );
    expect(laidOutTops(plan)).toEqual(rows.map((row) => row * 72));
    const lastRow = rows[rows.length - 1]!;
    expect(lastRow * 72 + 62 + plan.paddingBottom).toBe(fullHeight(192));
    expect(new Set([...rows, ...pinned]).size).toBe(rows.length);
  });

  it('merges a pinned row that touches the window and orders the runs', () => {
    expect(planRows(COUNT, layout, { first: 10, last: 20 }, [20]).segments).toEqual([
      { first: 10, last: 21, gapBefore: 720 },
    ]);
    expect(planRows(COUNT, layout, { first: 10, last: 20 }, [2]).segments).toEqual([
      { first: 2, last: 3, gapBefore: 144 },
      { first: 10, last: 20, gapBefore: 7 * 72 - 10 },
    ]);
  });

  it('keeps the height when nothing is drawn and ignores pins past the end', () => {
    expect(planRows(COUNT, layout, { first: 0, last: 0 }, [500])).toEqual({
      segments: [],
      paddingBottom: fullHeight(192),
    });
    expect(planRows(0, layout, { first: 0, last: 0 }, [0])).toEqual({ segments: [], paddingBottom: 0 });
  });
});

describe('a grid drawn in steps', () => {
  // The view 600 px tall; the grid (192 rows of 10) starts 900 px below it, as when the band reaches it.
  const below = { top: -1500, bottom: -900 };

  it.each([
    [
      'below the view: from its first row, whole rows up to the budget',
      { first: 0, last: 0 },
      below,
      48,
      { first: 0, last: 4 },
    ],
    ['below the view: the next rows after those drawn', { first: 0, last: 4 }, below, 48, { first: 0, last: 8 }],
    [
      'above the view: from its last row',
      { first: 0, last: 0 },
      { top: 20_000, bottom: 20_600 },
      48,
      { first: 188, last: 192 },
    ],
    ['a budget below one row still draws a row', { first: 0, last: 0 }, below, 4, { first: 0, last: 1 }],
    ['no budget and out of view: nothing', { first: 0, last: 0 }, below, 0, { first: 0, last: 0 }],
    // The view (rows 100–108) with its overscan (rows 96–113) is drawn at once, past the budget.
    [
      'in view: what the view and its overscan show, whatever the budget',
      { first: 0, last: 0 },
      { top: 7200, bottom: 7800 },
      0,
      { first: 96, last: 113 },
    ],
    [
      'scrolled into: drawn rows stay, joined to those in view',
      { first: 0, last: 20 },
      { top: 7200, bottom: 7800 },
      0,
      { first: 0, last: 113 },
    ],
    [
      'the budget after the view goes to the rows nearest it',
      { first: 96, last: 113 },
      { top: 7200, bottom: 7800 },
      40,
      { first: 94, last: 115 },
    ],
    ['a whole grid stays whole', { first: 0, last: 192 }, below, 48, { first: 0, last: 192 }],
  ])('%s', (_name, drawn, view, budget, expected) => {
    expect(growWindow(COUNT, layout, drawn, view, budget)).toEqual(expected);
  });

  it('grows to the whole grid, one budget at a time, with the full height kept throughout', () => {
    let drawn = { first: 0, last: 0 };
    let steps = 0;
    while (drawn.last - drawn.first < 192 && steps < 100) {
      const next = growWindow(COUNT, layout, drawn, below, 48);
      expect((next.last - next.first - (drawn.last - drawn.first)) * layout.columns).toBeLessThanOrEqual(48);
      const plan = planRows(COUNT, layout, next, []);
      expect(plan.segments[0]!.gapBefore + (next.last - next.first) * 72 - 10 + plan.paddingBottom).toBe(192 * 72 - 10);
      drawn = next;
      steps++;
    }
    expect(steps).toBe(48);
  });
});
