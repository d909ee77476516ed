// The emoji catalogue: built when this module is first imported, so any view that imports it has
// the first screen's categories before its first paint. The script carries only those (the start
// table); the other categories and the pinyin column are a data file that `loadLaterCategories`
// (later-loader.ts) reads after the first paint. Each category's records are made on its first
// use, or earlier through `prepareNextGroup` in idle time.

import type { GrowingCatalogue } from './assemble';
import { buildStartCatalogue } from './build';
import { START_TABLE } from './generated/start-table-data';

export type { Catalogue, CategoryEntry, EmojiRecord, SearchOptions } from './types';
export type { CatalogueByGroup, GrowingCatalogue } from './assemble';
export { addLaterTable, buildCatalogue, buildStartCatalogue } from './build';
export { normalizeSearchText } from './normalize';
export { CATEGORY_TABLE, EXCLUDED_GROUP_KEYS, GROUP_NUMBER_BY_KEY, groups } from './tables';
export { START_TABLE };

// The marks let the benchmark read the start-up build's time in the real web view.
performance.mark('glyphery:catalogue-start');
export const catalogue: GrowingCatalogue = buildStartCatalogue(START_TABLE);
performance.mark('glyphery:catalogue-end');
