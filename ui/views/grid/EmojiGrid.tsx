// A grid of emoji cells. Cells behave as buttons: click, Enter or Space selects and copies. The grid
// is one tab stop; arrow keys, Home, End, PageUp and PageDown move the focus (focus.ts).
// The grid listens once for all its cells. A windowed grid (a long flat list) draws only the rows in
// or near the visible part of its list and the row of its tab stop (row-window.ts). A grid drawn in
// steps (a category entering the band out of view) draws the rows in or near view at once and the
// others a bounded number per frame (draw-steps.ts) until it is whole; it keeps its full height
// throughout.
import { Component } from 'preact';
import { displayName } from '../../catalogue/display-name';
import { withSkinTone } from '../../catalogue/skin-tone';
import type { EmojiRecord } from '../../catalogue/types';
import type { GridFocus } from './focus';
import { readGridColumns } from './columns';
import { drawSteps, type SteppedGrid } from './draw-steps';
import {
  cellsIn,
  gridDistance,
  growWindow,
  planRows,
  rowCount,
  windowCovers,
  windowFor,
  type GridLayout,
  type RowRange,
  type ViewSpan,
} from './row-window';

export interface EmojiGridProps {
  records: readonly EmojiRecord[];
  onSelect: (record: EmojiRecord) => void;
  /** Names the grid for keyboard focus: a category key, or the flat list's key. */
  gridKey: string;
  /** What the grid holds, for assistive technology. */
  label: string;
  focus: GridFocus;
  /** Draw only the rows in or near view of the scrolling list around the grid. */
  windowed?: boolean;
  /** The default skin tone's modifier ('' for none): cells with skin variants show that variant. */
  skinTone?: string;
  /**
   * Draw the rows out of view over the next frames (fixed at the grid's creation), standing at
   * `placeholderHeight` px until its layout is measured before the first paint.
   */
  inSteps?: boolean;
  placeholderHeight?: number;
}

/**
 * A windowed grid of this many cells or fewer is drawn whole: its rows are about what a window
 * draws anyway (the view and its overscan), and drawing them at once spares the keystroke the
 * measuring pass before the cells (an empty grid laid out, measured, then drawn again).
 */
export const DRAWN_WHOLE_UP_TO = 120;

interface WindowState {
  layout: GridLayout | null;
  window: RowRange;
  /** A grid drawn in steps that has drawn all its rows. */
  whole: boolean;
}

/**
 * A plain element, not a component: a grid holds up to 1,914 cells, and a component per cell would
 * add an instance to create, diff and unmount for each.
 */
function emojiCell(base: EmojiRecord, index: number, tone: string) {
  const record = withSkinTone(base, tone);
  const title = displayName(record);
  // Made out of the tab order; the grid focus gives its tab stop tabindex 0 once the cells are in
  // the document, and so touches only that cell.
  return (
    <div
      key={record.hexcode}
      class="emoji-cell"
      role="button"
      tabIndex={-1}
      data-index={index}
      title={title}
      aria-label={title}
    >
      <span class="emoji-symbol" aria-hidden="true" data-glyph={record.emoji}>
        {record.emoji}
      </span>
    </div>
  );
}

/**
 * A grid drawn in steps holds its rows in blocks of this many, each a grid of its own: a step adds
 * blocks, and neither the script nor the layout goes through the blocks drawn before.
 */
const BLOCK_ROWS = 4;

function nextBlockRow(row: number): number {
  return (Math.floor(row / BLOCK_ROWS) + 1) * BLOCK_ROWS;
}

interface CellRowsProps {
  records: readonly EmojiRecord[];
  /** Cells first to end (exclusive), whole rows. */
  first: number;
  end: number;
  tone: string;
}

/** A block of rows, drawn again only when its cells change. */
class CellRows extends Component<CellRowsProps> {
  override shouldComponentUpdate(next: CellRowsProps): boolean {
    const { records, first, end, tone } = this.props;
    return next.records !== records || next.first !== first || next.end !== end || next.tone !== tone;
  }

  override render({ records, first, end, tone }: CellRowsProps) {
    const cells = [];
    for (let index = first; index < end; index++) cells.push(emojiCell(records[index]!, index, tone));
    return <div class="emoji-rows">{cells}</div>;
  }
}

/**
 * The layout a grid last measured in the list, and the list's visible height then. A long windowed
 * grid made later (the results of a keystroke, in the same list and columns) starts from it and
 * draws its first rows in its first render, instead of rendering empty, being laid out, measured
 * and rendered again before the frame; a wrong guess (the window or the emoji size changed) is
 * measured again before the paint.
 */
let lastMeasured: { layout: GridLayout; viewHeight: number } | null = null;

function initialWindow(props: EmojiGridProps): WindowState {
  const guess = lastMeasured;
  const count = props.records.length;
  if (!props.windowed || count <= DRAWN_WHOLE_UP_TO || !guess || !(guess.viewHeight > 0)) {
    return { layout: null, window: { first: 0, last: 0 }, whole: false };
  }
  return {
    layout: guess.layout,
    window: windowFor(count, guess.layout, { top: 0, bottom: guess.viewHeight }),
    whole: false,
  };
}

/** Within the layout's rounding: a cell's measured height and its column's width may differ by that. */
function sameLayout(a: GridLayout | null, b: GridLayout): boolean {
  return a !== null && a.columns === b.columns && Math.abs(a.rowHeight - b.rowHeight) < 0.1 && a.gap === b.gap;
}

/** Redraws only when its list or its window changes: a grid of hundreds of cells must not follow every toast. */
export class EmojiGrid extends Component<EmojiGridProps, WindowState> implements SteppedGrid {
  override state: WindowState = initialWindow(this.props);
  /** The rows drawn in steps so far, ahead of the state while a redraw waits. */
  private stepped: RowRange = { first: 0, last: 0 };
  private stepping = false;
  /** Where the view stood at the last step, in the grid's coordinates. */
  private stepViewTop: number | null = null;
  private element: HTMLDivElement | null = null;
  private list: HTMLElement | null = null;
  private resizeObserver: ResizeObserver | null = null;
  /** The row height was taken from a drawn cell, not from the column width. */
  private rowMeasured = false;

  private readonly bindElement = (element: HTMLDivElement | null) => {
    this.element = element;
    this.props.focus.bindGrid(this.props.gridKey, element);
  };

  private cellRecord(target: EventTarget | null): EmojiRecord | undefined {
    const cell = (target as Element | null)?.closest?.<HTMLElement>('[data-index]');
    if (!cell || cell.closest('.emoji-grid') !== this.element) return undefined;
    return this.props.records[Number(cell.dataset.index)];
  }

  private readonly onClick = (event: MouseEvent) => {
    const record = this.cellRecord(event.target);
    if (record) this.props.onSelect(record);
  };

  private readonly onKeyDown = (event: KeyboardEvent) => {
    const { onSelect, focus, gridKey } = this.props;
    if (event.isComposing) return;
    if (event.key === 'Enter' || event.key === ' ') {
      const record = this.cellRecord(event.target);
      if (!record) return;
      // Space would otherwise scroll the list.
      event.preventDefault();
      onSelect(record);
      return;
    }
    focus.handleKey(event, gridKey);
  };

  private readonly onFocusIn = (event: FocusEvent) => {
    const cell = (event.target as Element).closest<HTMLElement>('[data-index]');
    if (cell) this.props.focus.focused(this.props.gridKey, Number(cell.dataset.index));
  };

  /** Columns and gaps as laid out; the row height from a drawn cell (cells are square otherwise). */
  private measureLayout(grid: HTMLElement): GridLayout | null {
    const { widths, gap } = readGridColumns(grid);
    if (widths.length === 0) return null;
    const cell = grid.querySelector<HTMLElement>('.emoji-cell');
    const cellHeight = cell?.getBoundingClientRect().height ?? 0;
    this.rowMeasured = cellHeight > 0;
    const rowHeight = cellHeight > 0 ? cellHeight : widths[0]!;
    if (!(rowHeight > 0)) return null;
    const layout = { columns: widths.length, rowHeight, gap };
    if (this.rowMeasured && this.list) lastMeasured = { layout, viewHeight: this.list.clientHeight };
    return layout;
  }

  /** The list's visible part in the grid's coordinates (0 = the grid's top edge). */
  private viewSpan(grid: HTMLElement, list: HTMLElement): ViewSpan {
    const top = list.getBoundingClientRect().top + list.clientTop - grid.getBoundingClientRect().top;
    return { top, bottom: top + list.clientHeight };
  }

  /** Measures again and sets the window when the layout changed or the drawn rows fall short. */
  private readonly update = (remeasure: boolean) => {
    const grid = this.element;
    const list = this.list;
    if (!grid || !list) return;
    const { records } = this.props;
    if (records.length <= DRAWN_WHOLE_UP_TO) return;
    const layout = remeasure || this.state.layout === null ? this.measureLayout(grid) : this.state.layout;
    if (!layout) return;
    const view = this.viewSpan(grid, list);
    if (sameLayout(this.state.layout, layout) && windowCovers(this.state.window, records.length, layout, view)) return;
    this.setState({ layout, window: windowFor(records.length, layout, view) });
  };

  private readonly onListScroll = () => (this.stepping ? this.step(0) : this.update(false));

  private drawsInSteps(): boolean {
    return this.props.inSteps === true && !this.props.windowed && !this.state.whole;
  }

  look(): { distance: number; moved: boolean } {
    const grid = this.element;
    const list = this.list;
    const layout = this.state.layout;
    if (!grid || !list || !layout) return { distance: 0, moved: false };
    const view = this.viewSpan(grid, list);
    return {
      distance: gridDistance(this.props.records.length, layout, view),
      moved: this.stepViewTop !== null && view.top !== this.stepViewTop,
    };
  }

  /** Draws the rows in or near view and up to `budget` cells more; yields the cells added. */
  step(budget: number): number {
    const grid = this.element;
    const list = this.list;
    if (!grid || !list || !this.stepping) return 0;
    const { records } = this.props;
    const layout = this.state.layout ?? this.measureLayout(grid);
    if (!layout) return 0;
    const before = this.stepped;
    const view = this.viewSpan(grid, list);
    this.stepViewTop = view.top;
    const next = growWindow(records.length, layout, before, view, budget);
    if (next.first === before.first && next.last === before.last && this.state.layout !== null) return 0;
    this.stepped = next;
    const whole = next.first === 0 && next.last >= rowCount(records.length, layout.columns);
    if (whole) this.stopSteps();
    this.setState({ layout, window: next, whole });
    return Math.max(cellsIn(records.length, layout.columns, next) - cellsIn(records.length, layout.columns, before), 0);
  }

  private startSteps(list: HTMLElement): void {
    this.stepping = true;
    this.list = list;
    list.addEventListener('scroll', this.onListScroll, { passive: true });
    if (typeof ResizeObserver === 'function') {
      this.resizeObserver = new ResizeObserver(() => {
        const layout = this.element ? this.measureLayout(this.element) : null;
        if (layout && !sameLayout(this.state.layout, layout)) this.setState({ layout });
      });
      this.resizeObserver.observe(list);
    }
    drawSteps.add(this);
    // Before the first paint: the rows in view, with the full height kept below and above them.
    this.step(0);
  }

  private stopSteps(): void {
    if (!this.stepping) return;
    this.stepping = false;
    drawSteps.remove(this);
    this.list?.removeEventListener('scroll', this.onListScroll);
    // The resize observer stays until unmounting: the blocks are cut at the measured columns.
  }

  override shouldComponentUpdate(next: EmojiGridProps, nextState: WindowState): boolean {
    return (
      nextState !== this.state ||
      next.records !== this.props.records ||
      next.onSelect !== this.props.onSelect ||
      next.gridKey !== this.props.gridKey ||
      next.label !== this.props.label ||
      next.windowed !== this.props.windowed ||
      next.skinTone !== this.props.skinTone ||
      next.inSteps !== this.props.inSteps
    );
  }

  override componentDidMount(): void {
    this.props.focus.drawn(this.props.gridKey);
    if (this.drawsInSteps() && this.element) {
      const list = this.element.closest<HTMLElement>('.emoji-list');
      if (list) this.startSteps(list);
      else this.setState({ whole: true });
      return;
    }
    if (!this.props.windowed || !this.element) return;
    this.list = this.element.closest<HTMLElement>('.emoji-list');
    if (!this.list) return;
    this.list.addEventListener('scroll', this.onListScroll, { passive: true });
    if (typeof ResizeObserver === 'function') {
      this.resizeObserver = new ResizeObserver(() => this.update(true));
      this.resizeObserver.observe(this.list);
    }
    // Measured before the first paint: the redraw this asks for runs before the frame is painted.
    this.update(true);
  }

  override componentDidUpdate(previous: EmojiGridProps): void {
    const recordsChanged = previous.records !== this.props.records;
    this.props.focus.drawn(this.props.gridKey);
    if (this.props.windowed) this.update(recordsChanged || !this.rowMeasured);
    else if (this.stepping && !this.rowMeasured && this.element) {
      // Measured from the column width before any cell existed; a drawn cell gives the true height.
      const layout = this.measureLayout(this.element);
      if (this.rowMeasured && layout && !sameLayout(this.state.layout, layout)) this.setState({ layout });
    }
  }

  override componentWillUnmount(): void {
    this.stopSteps();
    this.list?.removeEventListener('scroll', this.onListScroll);
    this.resizeObserver?.disconnect();
    this.resizeObserver = null;
    this.list = null;
  }

  private renderWindowed(records: readonly EmojiRecord[], gridKey: string, inBlocks: boolean) {
    const { layout, window } = this.state;
    // Until the grid is measured (before the first paint) it draws no cells.
    if (!layout) {
      const height = this.props.placeholderHeight;
      return { cells: [], style: inBlocks && height ? { minHeight: `${height}px` } : undefined };
    }
    const tone = this.props.skinTone ?? '';
    const pinned = Math.floor(this.props.focus.tabStop(gridKey) / layout.columns);
    const plan = planRows(records.length, layout, window, [pinned]);
    const cells = [];
    for (const [position, segment] of plan.segments.entries()) {
      if (position > 0) {
        cells.push(
          <div
            key={`spacer-${segment.first}`}
            class="emoji-grid-spacer"
            aria-hidden="true"
            style={{ height: `${segment.gapBefore}px` }}
          />,
        );
      }
      if (inBlocks) {
        for (let row = segment.first; row < segment.last; row = nextBlockRow(row)) {
          const last = Math.min(nextBlockRow(row), segment.last);
          cells.push(
            <CellRows
              key={`rows-${row}`}
              records={records}
              first={row * layout.columns}
              end={Math.min(last * layout.columns, records.length)}
              tone={tone}
            />,
          );
        }
        continue;
      }
      const end = Math.min(segment.last * layout.columns, records.length);
      for (let index = segment.first * layout.columns; index < end; index++) {
        cells.push(emojiCell(records[index]!, index, tone));
      }
    }
    if (this.state.whole) return { cells, style: undefined };
    const top = plan.segments[0]?.gapBefore ?? 0;
    return { cells, style: { paddingTop: `${top}px`, paddingBottom: `${plan.paddingBottom}px` } };
  }

  override render({ records, label, windowed, gridKey, focus, inSteps }: EmojiGridProps) {
    // Before the rows are planned around the tab stop: a list of new content starts at its first cell.
    focus.showRecords(gridKey, records);
    const inBlocks = inSteps === true && !windowed && (this.state.layout !== null || !this.state.whole);
    const { cells, style } =
      (windowed && records.length > DRAWN_WHOLE_UP_TO) || inBlocks
        ? this.renderWindowed(records, gridKey, inBlocks)
        : {
            cells: records.map((record, index) => emojiCell(record, index, this.props.skinTone ?? '')),
            style: undefined,
          };
    return (
      <div
        class="emoji-grid"
        role="group"
        aria-label={label}
        style={style}
        ref={this.bindElement}
        onClick={this.onClick}
        onKeyDown={this.onKeyDown}
        onFocusIn={this.onFocusIn}
      >
        {cells}
      </div>
    );
  }
}
