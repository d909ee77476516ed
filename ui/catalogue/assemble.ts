// Turns base records into the catalogue: the hexcode index, the category list and the search.

import type { Catalogue, CategoryEntry, EmojiRecord } from './types';
import { CATEGORY_TABLE, GROUP_NUMBER_BY_KEY } from './tables';
import { normalizeSearchText, trimWhiteSpace } from './normalize';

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
 * query against the emoji itself (so 👍 without U+FE0F still finds 👍️). No ranking and no limit.
 */
export function searchRecords(records: readonly EmojiRecord[], query: string): EmojiRecord[] {
  const normalized = normalizeSearchText(query);
  const trimmed = trimWhiteSpace(query);
  if (normalized === '' && trimmed === '') return [];
  // The length check only skips substring tests that cannot succeed; some engines pay a set-up cost
  // per call that would otherwise dominate for the short emoji texts.
  return records.filter(
    (record) =>
      record.searchText.includes(normalized) ||
      (trimmed !== '' && trimmed.length <= record.emoji.length && record.emoji.includes(trimmed)),
  );
}

/** The catalogue over base records that are already in catalogue order. */
export function assembleCatalogue(records: readonly EmojiRecord[]): Catalogue {
  // Built on the first lookup (the recent and favourite lists): it needs every skin variant made,
  // which the start-up build leaves for later.
  let index: Map<string, EmojiRecord> | undefined;
  return {
    records,
    categories: buildCategoryList(),
    listByGroup: (group) => records.filter((record) => record.group === group),
    findByHexcode: (hexcode) => (index ??= buildHexcodeIndex(records)).get(hexcode),
    searchCatalogue: (query) => searchRecords(records, query),
  };
}
