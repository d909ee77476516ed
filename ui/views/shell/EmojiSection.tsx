// The middle column: the optimizer page, a flat list (search, recent, favourites) or the category list.
import { useLayoutEffect, useMemo, useRef } from 'preact/hooks';
import type { EmojiRecord } from '../../catalogue/types';
import { CategoryList } from './CategoryList';
import { useViewModel, useViewState } from '../state/context';
import { flatListFor, sectionHeadFor, type FlatViewKind, type ViewKind } from '../state/derived';
import { EmojiGrid } from '../grid/EmojiGrid';
import { sameRecords } from '../grid/same-records';
import { OptimizerPage } from '../optimizer/OptimizerPage';

/** The flat list's one grid, for keyboard focus. */
export const FLAT_GRID_KEY = 'flat-list';

/**
 * The list last shown while a list built again has the same content: any value the list is built
 * from changing (a copy changes the recent list) leaves the shown list, and so the grid, alone.
 */
function useSameList(records: readonly EmojiRecord[]): readonly EmojiRecord[] {
  const shown = useRef(records);
  if (!sameRecords(shown.current, records)) shown.current = records;
  return shown.current;
}

function FlatList({ kind }: { kind: FlatViewKind }) {
  const { catalogue, actions, gridFocus } = useViewModel();
  const { searchQuery, pinyinSearch, favorites, recentEmojis, skinTone, catalogueComplete } = useViewState();
  // Built again when the later categories arrive: a query typed before then gets all its results.
  const built = useMemo(
    () => flatListFor(kind, { searchQuery, pinyinSearch, favorites, recentEmojis }, catalogue),
    [kind, searchQuery, pinyinSearch, favorites, recentEmojis, catalogue, catalogueComplete],
  );
  const records = useSameList(built);
  const head = sectionHeadFor(kind, records.length);
  useLayoutEffect(() => {
    gridFocus.setRun({ keys: [FLAT_GRID_KEY], counts: [records.length] });
    return () => gridFocus.setRun(null);
  }, [records]);
  return (
    <>
      <div class="section-head">
        <strong>{head.title}</strong>
        <span>{head.countText}</span>
      </div>
      {records.length > 0 ? (
        <div class="emoji-list emoji-list-simple">
          <EmojiGrid
            records={records}
            onSelect={actions.selectEmoji}
            gridKey={FLAT_GRID_KEY}
            label={head.title}
            focus={gridFocus}
            windowed
            skinTone={skinTone}
          />
        </div>
      ) : (
        // Nothing found yet is not nothing found while categories are still on their way.
        <div class="empty-state">{catalogueComplete ? head.emptyText : ''}</div>
      )}
    </>
  );
}

export function EmojiSection({ kind }: { kind: ViewKind }) {
  return (
    <div class="panel-frame">
      <section class="emoji-section">
        {kind === 'optimizer' ? <OptimizerPage /> : kind === 'category' ? <CategoryList /> : <FlatList kind={kind} />}
      </section>
    </div>
  );
}
