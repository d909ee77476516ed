// A grid of emoji cells. Cells behave as buttons: click, Enter or Space selects and copies.
import { Component } from 'preact';
import type { EmojiRecord } from '../catalogue/types';
import { cellTitle } from './derived';

export interface EmojiGridProps {
  records: readonly EmojiRecord[];
  onSelect: (record: EmojiRecord) => void;
}

function EmojiCell({ record, onSelect }: { record: EmojiRecord; onSelect: (record: EmojiRecord) => void }) {
  return (
    <div
      class="emoji-cell"
      role="button"
      tabIndex={0}
      title={cellTitle(record)}
      onClick={() => onSelect(record)}
      onKeyDown={(event) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        // Space would otherwise scroll the list.
        event.preventDefault();
        onSelect(record);
      }}
    >
      <span class="emoji-symbol">{record.emoji}</span>
    </div>
  );
}

/** Redraws only when its list changes: a grid of hundreds of cells must not follow every toast. */
export class EmojiGrid extends Component<EmojiGridProps> {
  override shouldComponentUpdate(next: EmojiGridProps): boolean {
    return next.records !== this.props.records || next.onSelect !== this.props.onSelect;
  }

  override render({ records, onSelect }: EmojiGridProps) {
    return (
      <div class="emoji-grid">
        {records.map((record) => (
          <EmojiCell key={record.hexcode} record={record} onSelect={onSelect} />
        ))}
      </div>
    );
  }
}
