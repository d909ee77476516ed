// The emoji catalogue: built once, synchronously, when this module is first imported, so any view
// that imports it has the catalogue before its first paint.

import type { Catalogue } from './types';
import { assembleCatalogue } from './assemble';
import { decodePreparedTable, type PreparedTable } from './prepared-table';
import { decodePinyinColumn } from './pinyin-column';
import { PREPARED_TABLE_JSON } from './generated/prepared-table-data';

export type { Catalogue, CategoryEntry, EmojiRecord, SearchOptions } from './types';
export { normalizeSearchText } from './normalize';
export { CATEGORY_TABLE, EXCLUDED_GROUP_KEYS, GROUP_NUMBER_BY_KEY, groups } from './tables';

/** The catalogue from the table embedded at build time. */
export function buildCatalogue(): Catalogue {
  const table = JSON.parse(PREPARED_TABLE_JSON) as PreparedTable;
  return assembleCatalogue(decodePreparedTable(table), decodePinyinColumn(table.pinyin));
}

// The marks let the benchmark read the start-up build's time in the real web view.
performance.mark('glyphery:catalogue-start');
export const catalogue: Catalogue = buildCatalogue();
performance.mark('glyphery:catalogue-end');
