// What the emoji section shows, worked out from the view state on every redraw.
import type { Catalogue, EmojiRecord } from '../../catalogue/types';
import type { ViewState } from './view-state';

export type ViewKind = 'optimizer' | 'favorites' | 'recent' | 'search' | 'category';
export type FlatViewKind = 'search' | 'recent' | 'favorites';

export function isSearchActive(searchQuery: string): boolean {
  return searchQuery.trim() !== '';
}

export function deriveViewKind(state: Pick<ViewState, 'searchQuery' | 'activeId'>): ViewKind {
  if (isSearchActive(state.searchQuery)) return 'search';
  if (state.activeId === 'emoji-optimizer') return 'optimizer';
  if (state.activeId === 'favorites') return 'favorites';
  if (state.activeId === 'recent') return 'recent';
  return 'category';
}

export function isFlatView(kind: ViewKind): kind is FlatViewKind {
  return kind === 'search' || kind === 'recent' || kind === 'favorites';
}

type Lookup = Pick<Catalogue, 'findByHexcode' | 'searchCatalogue'>;

/** Hexcodes the catalogue lacks are left out; the stored lists keep them. */
export function recordsForHexcodes(hexcodes: readonly string[], catalogue: Lookup): EmojiRecord[] {
  const records: EmojiRecord[] = [];
  for (const hexcode of hexcodes) {
    const record = catalogue.findByHexcode(hexcode);
    if (record) records.push(record);
  }
  return records;
}

export function flatListFor(
  kind: FlatViewKind,
  state: Pick<ViewState, 'searchQuery' | 'pinyinSearch' | 'favorites' | 'recentEmojis'>,
  catalogue: Lookup,
): EmojiRecord[] {
  switch (kind) {
    case 'search':
      return catalogue.searchCatalogue(state.searchQuery, { pinyin: state.pinyinSearch });
    case 'favorites':
      return recordsForHexcodes(state.favorites, catalogue);
    case 'recent':
      return recordsForHexcodes(state.recentEmojis, catalogue);
  }
}

export interface SectionHead {
  title: string;
  countText: string;
  emptyText: string;
}

const HEADS: Record<FlatViewKind, { title: string; emptyText: string }> = {
  search: { title: '🔍 搜索结果', emptyText: '没有匹配的 emoji' },
  recent: { title: '🕘 最近复制', emptyText: '暂无最近复制的 emoji' },
  favorites: { title: '⭐ 我的收藏', emptyText: '暂无收藏的 emoji' },
};

export function countText(count: number): string {
  return `${count} 个`;
}

export function sectionHeadFor(kind: FlatViewKind, count: number): SectionHead {
  return { ...HEADS[kind], countText: countText(count) };
}

export interface CategorySection {
  key: string;
  group: number;
  label: string;
  icon: string;
  records: readonly EmojiRecord[];
  count: number;
}

export function buildCategorySections(
  catalogue: Pick<Catalogue, 'categories' | 'listByGroup' | 'countByGroup' | 'hasGroup'>,
): CategorySection[] {
  return catalogue.categories.map((category) => {
    let records: readonly EmojiRecord[] | undefined;
    return {
      key: category.key,
      group: category.group,
      label: category.label,
      icon: category.icon,
      // Read when the section's grid is first drawn: the catalogue makes a category's records on
      // first need, and the first paint draws only the categories in view. Kept once they are in.
      get records() {
        if (records) return records;
        const list = catalogue.listByGroup(category.group);
        if (catalogue.hasGroup(category.group)) records = list;
        return list;
      },
      count: catalogue.countByGroup(category.group),
    };
  });
}
