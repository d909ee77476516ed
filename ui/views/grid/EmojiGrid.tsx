// A grid of emoji cells. Cells behave as buttons: click, Enter or Space selects and copies. The grid
// is one tab stop; arrow keys, Home, End, PageUp and PageDown move the focus (focus.ts).
// The grid listens once for all its cells. A windowed grid (a long flat list) draws only the rows in
// or near the visible part of its list and the row of its tab stop (row-window.ts).
import { Component } from 'preact';
import { displayName } from '../../catalogue/display-name';
import { withSkinTone } from '../../catalogue/skin-tone';
import type { EmojiRecord } from '../../catalogue/types';
import type { GridFocus } from './focus';
import { readGridColumns } from './columns';
import { planRows, windowCovers, windowFor, type GridLayout, type RowRange, type ViewSpan } from './row-window';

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
}

/**
 * A plain element, not a component: a grid holds up to 1,914 cells, and a component per cell would
 * add an instance to create, diff and unmount for each.
 */
function emojiCell(base: EmojiRecord, index: number, tone: string) {
  const record = withSkinTone(base, tone);
  const title = displayName(record);
  // The tab stop (tabindex 0 or -1) is set by the grid focus once the cells are in the document.
  return (
    <div key={record.hexcode} class="emoji-cell" role="button" data-index={index} title={title} aria-label={title}>
      <span class="emoji-symbol" aria-hidden="true" data-glyph={record.emoji}>
        {record.emoji}
      </span>
    </div>
  );
}

/** Within the layout's rounding: a cell's measured height and its column's width may differ by that. */
function sameLayout(a: GridLayout | null, b: GridLayout): boolean {
  return a !== null && a.columns === b.columns && Math.abs(a.rowHeight - b.rowHeight) < 0.1 && a.gap === b.gap;
}

/** Redraws only when its list or its window changes: a grid of hundreds of cells must not follow every toast. */
export class EmojiGrid extends Component<EmojiGridProps, WindowState> {
  override state: WindowState = { layout: null, window: { first: 0, last: 0 } };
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
    if (!cell || cell.parentElement !== this.element) return undefined;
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
    return { columns: widths.length, rowHeight, gap };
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

  private readonly onListScroll = () => this.update(false);

  override shouldComponentUpdate(next: EmojiGridProps, nextState: WindowState): boolean {
    return (
      nextState !== this.state ||
      next.records !== this.props.records ||
      next.onSelect !== this.props.onSelect ||
      next.gridKey !== this.props.gridKey ||
      next.label !== this.props.label ||
      next.windowed !== this.props.windowed ||
      next.skinTone !== this.props.skinTone
    );
  }

  override componentDidMount(): void {
    this.props.focus.drawn(this.props.gridKey);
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
  }

  override componentWillUnmount(): void {
    this.list?.removeEventListener('scroll', this.onListScroll);
    this.resizeObserver?.disconnect();
    this.resizeObserver = null;
    this.list = null;
  }

  private renderWindowed(records: readonly EmojiRecord[], gridKey: string) {
    const { layout, window } = this.state;
    // Until the grid is measured (before the first paint) it draws no cells.
    if (!layout) return { cells: [], style: undefined };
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
      const end = Math.min(segment.last * layout.columns, records.length);
      for (let index = segment.first * layout.columns; index < end; index++) {
        const record = records[index]!;
        cells.push(emojiCell(record, index, this.props.skinTone ?? ''));
      }
    }
    const top = plan.segments[0]?.gapBefore ?? 0;
    return { cells, style: { paddingTop: `${top}px`, paddingBottom: `${plan.paddingBottom}px` } };
  }

  override render({ records, label, windowed, gridKey, focus }: EmojiGridProps) {
    // Before the rows are planned around the tab stop: a list of new content starts at its first cell.
    focus.showRecords(gridKey, records);
    const { cells, style } =
      windowed && records.length > DRAWN_WHOLE_UP_TO
        ? this.renderWindowed(records, gridKey)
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
