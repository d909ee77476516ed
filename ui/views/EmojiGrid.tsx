// A grid of emoji cells. Cells behave as buttons: click, Enter or Space selects and copies. The grid
// is one tab stop; arrow keys, Home, End, PageUp and PageDown move the focus (views/grid-focus.ts).
import { Component } from 'preact';
import type { EmojiRecord } from '../catalogue/types';
import { cellTitle } from './derived';
import type { GridFocus } from './grid-focus';

export interface EmojiGridProps {
  records: readonly EmojiRecord[];
  onSelect: (record: EmojiRecord) => void;
  /** Names the grid for keyboard focus: a category key, or the flat list's key. */
  gridKey: string;
  /** What the grid holds, for assistive technology. */
  label: string;
  focus: GridFocus;
}

function EmojiCell({ record, index, onSelect }: { record: EmojiRecord; index: number; onSelect: (record: EmojiRecord) => void }) {
  const title = cellTitle(record);
  // The tab stop (tabindex 0 or -1) is set by the grid focus once the cells are in the document.
  return (
    <div class="emoji-cell" role="button" data-index={index} title={title} aria-label={title} onClick={() => onSelect(record)}>
      <span class="emoji-symbol" aria-hidden="true">
        {record.emoji}
      </span>
    </div>
  );
}

/** Redraws only when its list changes: a grid of hundreds of cells must not follow every toast. */
export class EmojiGrid extends Component<EmojiGridProps> {
  private readonly bindElement = (element: HTMLDivElement | null) => {
    this.props.focus.bindGrid(this.props.gridKey, element);
  };

  private readonly onKeyDown = (event: KeyboardEvent) => {
    const { records, onSelect, focus, gridKey } = this.props;
    if (event.isComposing) return;
    if (event.key === 'Enter' || event.key === ' ') {
      const cell = (event.target as Element).closest<HTMLElement>('[data-index]');
      const record = cell ? records[Number(cell.dataset.index)] : undefined;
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

  override shouldComponentUpdate(next: EmojiGridProps): boolean {
    return (
      next.records !== this.props.records ||
      next.onSelect !== this.props.onSelect ||
      next.gridKey !== this.props.gridKey ||
      next.label !== this.props.label
    );
  }

  override componentDidMount(): void {
    this.props.focus.drawn(this.props.gridKey);
  }

  override componentDidUpdate(previous: EmojiGridProps): void {
    if (previous.records !== this.props.records) this.props.focus.resetGrid(this.props.gridKey);
    this.props.focus.drawn(this.props.gridKey);
  }

  override render({ records, onSelect, label }: EmojiGridProps) {
    return (
      <div class="emoji-grid" role="group" aria-label={label} ref={this.bindElement} onKeyDown={this.onKeyDown} onFocusIn={this.onFocusIn}>
        {records.map((record, index) => (
          <EmojiCell key={record.hexcode} record={record} index={index} onSelect={onSelect} />
        ))}
      </div>
    );
  }
}
