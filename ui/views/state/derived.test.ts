import { describe, expect, it } from 'vitest';
import { buildCategorySections, deriveViewKind, flatListFor, sectionHeadFor, type ViewKind } from './derived';
import type { SearchOptions } from '../../catalogue/types';
import { fixtureCatalogue, grinning, herb, wave, waveLight } from '../../testing/catalogue-fixture';

const catalogue = fixtureCatalogue();

describe('deriveViewKind', () => {
  const cases: [string, string, ViewKind][] = [
    ['', 'smileys-emotion', 'category'],
    ['', 'recent', 'recent'],
    ['', 'favorites', 'favorites'],
    ['', 'emoji-optimizer', 'optimizer'],
    ['   ', 'favorites', 'favorites'],
    [' \t ', 'emoji-optimizer', 'optimizer'],
    ['笑', 'recent', 'search'],
    [' face ', 'emoji-optimizer', 'search'],
    ['face', 'animals-nature', 'search'],
  ];
  it.each(cases)('query %j with activeId %s shows the %s view', (searchQuery, activeId, kind) => {
    expect(deriveViewKind({ searchQuery, activeId })).toBe(kind);
  });
});

describe('flat lists', () => {
  const state = { searchQuery: '', pinyinSearch: true, favorites: [] as string[], recentEmojis: [] as string[] };

  it('looks hexcodes up in order, skin variants included, and leaves out unknown ones', () => {
    const recentEmojis = ['1F33F', 'FFFFF', '1F44B-1F3FB', '1F600'];
    expect(flatListFor('recent', { ...state, recentEmojis }, catalogue)).toEqual([herb, waveLight, grinning]);
    expect(flatListFor('favorites', { ...state, favorites: ['1F44B', 'nope'] }, catalogue)).toEqual([wave]);
  });

  it('searches with the raw query and the pinyin setting', () => {
    const seen: [string, SearchOptions | undefined][] = [];
    const spy = {
      ...catalogue,
      searchCatalogue: (q: string, options?: SearchOptions) => (seen.push([q, options]), catalogue.searchCatalogue(q)),
    };
    expect(flatListFor('search', { ...state, searchQuery: ' herb ' }, spy)).toEqual([herb]);
    flatListFor('search', { ...state, searchQuery: 'yc', pinyinSearch: false }, spy);
    expect(seen).toEqual([
      [' herb ', { pinyin: true }],
      ['yc', { pinyin: false }],
    ]);
  });
});

describe('section heads', () => {
  it.each([
    ['search', 3, '🔍 搜索结果', '3 个', '没有匹配的 emoji'],
    ['recent', 0, '🕘 最近复制', '0 个', '暂无最近复制的 emoji'],
    ['favorites', 12, '⭐ 我的收藏', '12 个', '暂无收藏的 emoji'],
  ] as const)('%s with %i entries', (kind, count, title, countText, emptyText) => {
    expect(sectionHeadFor(kind, count)).toEqual({ title, countText, emptyText });
  });
});

describe('category sections', () => {
  it('follows the category table with each group in catalogue order and its count', () => {
    const sections = buildCategorySections(catalogue);
    expect(sections.map((s) => [s.key, s.label, s.icon, s.count])).toEqual([
      ['smileys-emotion', '笑脸', '😀', 2],
      ['people-body', '人物', '👋', 1],
      ['animals-nature', '自然', '🌿', 1],
    ]);
    expect(sections[0].records.map((r) => r.hexcode)).toEqual(['1F600', '1F602']);
  });

  it("asks the catalogue for a category's records only when its grid reads them, and once", () => {
    const listed: number[] = [];
    const sections = buildCategorySections({
      ...catalogue,
      listByGroup: (group) => {
        listed.push(group);
        return catalogue.listByGroup(group);
      },
    });
    expect(listed).toEqual([]);
    expect(sections[1].records).toBe(sections[1].records);
    expect(sections[1].count).toBe(1);
    expect(listed).toEqual([1]);
  });
});
