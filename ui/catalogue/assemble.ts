// Turns base records into the catalogue: the hexcode index, the category list and the search.

import type { Catalogue, CategoryEntry, EmojiRecord } from './types';
import type { GroupHead } from './split-table';
import { CATEGORY_TABLE, GROUP_NUMBER_BY_KEY } from './tables';
import { normalizeSearchText, trimWhiteSpace } from './normalize';
import { NO_PINYIN, PINYIN_FULL, PINYIN_INITIALS, type PinyinIndex } from './pinyin-column';

export function sortIntoCatalogueOrder(records: EmojiRecord[]): EmojiRecord[] {
  return records.sort((a, b) => a.group - b.group || a.order - b.order);
}

export function buildCategoryList(): CategoryEntry[] {
  return CATEGORY_TABLE.map(({ key, label, icon }) => ({
    id: key,
    group: GROUP_NUMBER_BY_KEY.get(key)!,
    label,
    icon,
    key,
  }));
}

/** Every base record and, right after it, its skin variants; a repeated hexcode keeps the later record. */
export function buildHexcodeIndex(records: readonly EmojiRecord[]): Map<string, EmojiRecord> {
  const index = new Map<string, EmojiRecord>();
  for (const record of records) {
    index.set(record.hexcode, record);
    for (const skin of record.skins) index.set(skin.hexcode, skin);
  }
  return index;
}

/**
 * One substring test per base record: the normalised query against the search text, or the trimmed
 * query against the emoji itself (so 👍 without U+FE0F still finds 👍️). Null when the query
 * finds nothing at all.
 */
export function searchMatcher(query: string): ((record: EmojiRecord) => boolean) | null {
  const normalized = normalizeSearchText(query);
  const trimmed = trimWhiteSpace(query);
  if (normalized === '' && trimmed === '') return null;
  // The length check only skips substring tests that cannot succeed; some engines pay a set-up cost
  // per call that would otherwise dominate for the short emoji texts.
  return (record) =>
    record.searchText.includes(normalized) ||
    (trimmed !== '' && trimmed.length <= record.emoji.length && record.emoji.includes(trimmed));
}

/** The matching base records in catalogue order. No ranking and no limit. */
export function searchRecords(records: readonly EmojiRecord[], query: string): EmojiRecord[] {
  const matches = searchMatcher(query);
  return matches ? records.filter(matches) : [];
}

const PINYIN_QUERY = /^[a-z]{2,}$/;

/** The normalised query when it is one to look up by pinyin: two or more letters a–z, nothing else. */
export function pinyinQueryOf(query: string): string | null {
  const normalized = normalizeSearchText(query);
  return PINYIN_QUERY.test(normalized) ? normalized : null;
}

/**
 * The plain search's results, in their order, then the records found only by pinyin in catalogue
 * order: full-pinyin matches before initials-only ones. `pinyin` covers `records` by position.
 */
export function searchRecordsWithPinyin(
  records: readonly EmojiRecord[],
  pinyin: PinyinIndex,
  query: string,
): EmojiRecord[] {
  const key = pinyinQueryOf(query);
  if (key === null || pinyin.size !== records.length) return searchRecords(records, query);
  // A pinyin query is never empty, so the plain matcher exists.
  const matches = searchMatcher(query)!;
  const byPinyin = pinyin.matchRecords(key);
  const plain: EmojiRecord[] = [];
  const full: EmojiRecord[] = [];
  const initials: EmojiRecord[] = [];
  for (let position = 0; position < records.length; position++) {
    const record = records[position]!;
    if (matches(record)) {
      plain.push(record);
      continue;
    }
    const how = byPinyin[position];
    if (how === PINYIN_FULL) full.push(record);
    else if (how === PINYIN_INITIALS) initials.push(record);
  }
  return plain.concat(full, initials);
}

/** The catalogue over base records that are already in catalogue order, with their pinyin forms if any. */
export function assembleCatalogue(records: readonly EmojiRecord[], pinyin: PinyinIndex = NO_PINYIN): Catalogue {
  // Built on the first lookup (the recent and favourite lists): it needs every skin variant made,
  // which the start-up build leaves for later.
  let index: Map<string, EmojiRecord> | undefined;
  return {
    records,
    categories: buildCategoryList(),
    complete: true,
    whenComplete: () => Promise.resolve(),
    hasGroup: () => true,
    listByGroup: (group) => records.filter((record) => record.group === group),
    countByGroup: (group) => records.reduce((count, record) => count + (record.group === group ? 1 : 0), 0),
    findByHexcode: (hexcode) => (index ??= buildHexcodeIndex(records)).get(hexcode),
    searchCatalogue: (query, options) =>
      options?.pinyin ? searchRecordsWithPinyin(records, pinyin, query) : searchRecords(records, query),
  };
}

/** One category's base records in catalogue order, made by `decode` when first needed. */
export interface GroupSource extends GroupHead {
  decode(): EmojiRecord[];
}

export interface CatalogueByGroup extends Catalogue {
  /** Makes the records of the next category in and not made yet; false when there is none. */
  prepareNextGroup(): boolean;
}

export interface GrowingCatalogue extends CatalogueByGroup {
  /**
   * Adds the categories still on their way, in catalogue order, and the pinyin forms of every
   * record: the catalogue is then complete. Throws when they are not the categories it waits for.
   */
  addLaterGroups(later: readonly GroupSource[], pinyin: PinyinIndex): void;
}

/** Every category in from the start, as one catalogue made one category at a time. */
export function assembleCatalogueByGroup(
  sources: readonly GroupSource[],
  pinyin: PinyinIndex = NO_PINYIN,
): CatalogueByGroup {
  return assembleGrowingCatalogue(sources, sources, pinyin);
}

/**
 * The catalogue over categories made one at a time: a category's list is made on its first
 * `listByGroup`, and whatever needs every record (the record list, search, the hexcode index)
 * makes the rest first, so every answer is the one the whole catalogue gives. `heads` are all
 * categories, `first` the records of those that are in from the start (a prefix of `heads`); the
 * others come through `addLaterGroups`, and until then every answer covers the categories in.
 */
export function assembleGrowingCatalogue(
  heads: readonly GroupHead[],
  first: readonly GroupSource[],
  pinyin: PinyinIndex = NO_PINYIN,
): GrowingCatalogue {
  // Whether the sources are the categories of `heads` from `offset` on, in order.
  const fitsAt = (sources: readonly GroupSource[], offset: number) =>
    offset + sources.length <= heads.length &&
    sources.every(({ group, count }, i) => heads[offset + i]!.group === group && heads[offset + i]!.count === count);
  if (!fitsAt(first, 0)) throw new Error('the first categories are not the first of the catalogue');
  const sources: (GroupSource | undefined)[] = heads.map((_head, i) => first[i]);
  const made: (EmojiRecord[] | undefined)[] = heads.map(() => undefined);
  const groupRecords = (i: number) => (made[i] ??= sources[i]!.decode());
  const positionOf = new Map(heads.map((head, i) => [head.group, i]));
  let waitingFrom = first.length;
  let searchPinyin = pinyin;
  let all: EmojiRecord[] | undefined;
  const allRecords = () => (all ??= sources.flatMap((source, i) => (source ? groupRecords(i) : [])));
  let index: Map<string, EmojiRecord> | undefined;
  let markComplete = () => {};
  const completed = new Promise<void>((resolve) => (markComplete = resolve));
  if (waitingFrom === heads.length) markComplete();

  const catalogue: GrowingCatalogue = {
    get records() {
      return allRecords();
    },
    categories: buildCategoryList(),
    get complete() {
      return waitingFrom === heads.length;
    },
    whenComplete: () => completed,
    hasGroup: (group) => {
      const i = positionOf.get(group);
      return i === undefined || sources[i] !== undefined;
    },
    listByGroup: (group) => {
      const i = positionOf.get(group);
      return i === undefined || !sources[i] ? [] : groupRecords(i).slice();
    },
    countByGroup: (group) => {
      const i = positionOf.get(group);
      return i === undefined ? 0 : heads[i]!.count;
    },
    findByHexcode: (hexcode) => (index ??= buildHexcodeIndex(allRecords())).get(hexcode),
    searchCatalogue: (query, options) =>
      options?.pinyin ? searchRecordsWithPinyin(allRecords(), searchPinyin, query) : searchRecords(allRecords(), query),
    prepareNextGroup: () => {
      const next = made.findIndex((records, i) => records === undefined && sources[i] !== undefined);
      if (next < 0) return false;
      groupRecords(next);
      return true;
    },
    addLaterGroups: (later, laterPinyin) => {
      if (waitingFrom + later.length !== heads.length || !fitsAt(later, waitingFrom)) {
        throw new Error('the later categories are not the ones the catalogue waits for');
      }
      for (const [i, source] of later.entries()) sources[waitingFrom + i] = source;
      waitingFrom = heads.length;
      searchPinyin = laterPinyin;
      // Made again on next use, over every category.
      all = undefined;
      index = undefined;
      markComplete();
    },
  };
  return catalogue;
}
