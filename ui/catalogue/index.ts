// The emoji catalogue: built when this module is first imported, so any view that imports it has
// the catalogue before its first paint. The build makes the first category's records only; each
// other category is made on its first use, or earlier through `prepareNextGroup` in idle time.

import { assembleCatalogueByGroup, type CatalogueByGroup } from './assemble';
import { decodePreparedGroup, type PreparedTable } from './prepared-table';
import { decodePinyinColumn } from './pinyin-column';
import { PREPARED_TABLE } from './generated/prepared-table-data';

export type { Catalogue, CategoryEntry, EmojiRecord, SearchOptions } from './types';
export type { CatalogueByGroup } from './assemble';
export { normalizeSearchText } from './normalize';
export { CATEGORY_TABLE, EXCLUDED_GROUP_KEYS, GROUP_NUMBER_BY_KEY, groups } from './tables';

/** The catalogue from the table embedded at build time, its first category made. */
export function buildCatalogue(table: PreparedTable = PREPARED_TABLE): CatalogueByGroup {
  const catalogue = assembleCatalogueByGroup(
    table.groups.map((prepared) => ({
      group: prepared.group,
      count: prepared.count,
      decode: () => decodePreparedGroup(prepared, table.toneNames),
    })),
    decodePinyinColumn(table.pinyin),
  );
  catalogue.prepareNextGroup();
  return catalogue;
}

// The marks let the benchmark read the start-up build's time in the real web view.
performance.mark('glyphery:catalogue-start');
export const catalogue: CatalogueByGroup = buildCatalogue();
performance.mark('glyphery:catalogue-end');
