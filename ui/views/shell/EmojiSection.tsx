// The middle column: the optimizer page, a flat list (search, recent, favourites) or the category list.
import { useLayoutEffect, useMemo } from 'preact/hooks';
import { CategoryList } from './CategoryList';
import { useViewModel, useViewState } from '../state/context';
import { flatListFor, sectionHeadFor, type FlatViewKind, type ViewKind } from '../state/derived';
import { EmojiGrid } from '../grid/EmojiGrid';
import { OptimizerPage } from '../optimizer/OptimizerPage';

/** The flat list's one grid, for keyboard focus. */
export const FLAT_GRID_KEY = 'flat-list';

function FlatList({ kind }: { kind: FlatViewKind }) {
  const { catalogue, actions, gridFocus } = useViewModel();
  const { searchQuery, pinyinSearch, favorites, recentEmojis } = useViewState();
  const records = useMemo(
    () => flatListFor(kind, { searchQuery, pinyinSearch, favorites, recentEmojis }, catalogue),
    [kind, searchQuery, pinyinSearch, favorites, recentEmojis, catalogue],
  );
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
          />
        </div>
      ) : (
        <div class="empty-state">{head.emptyText}</div>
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
