// Catalogues from the prepared tables: the whole table (tests, benchmarks), or the start table
// that the interface embeds, completed later by the later table.
import {
  assembleCatalogueByGroup,
  assembleGrowingCatalogue,
  type CatalogueByGroup,
  type GroupSource,
  type GrowingCatalogue,
} from './assemble';
import { decodePreparedGroup, type PreparedGroup, type PreparedTable } from './prepared-table';
import { decodePinyinColumn } from './pinyin-column';
import type { LaterTable, StartTable } from './split-table';

function sourcesOf(prepared: readonly PreparedGroup[], toneNames: readonly string[]): GroupSource[] {
  return prepared.map((group) => ({
    group: group.group,
    count: group.count,
    decode: () => decodePreparedGroup(group, toneNames),
  }));
}

/** The whole catalogue from a whole table (tests and benchmarks), its first category made. */
export function buildCatalogue(table: PreparedTable): CatalogueByGroup {
  const catalogue = assembleCatalogueByGroup(
    sourcesOf(table.groups, table.toneNames),
    decodePinyinColumn(table.pinyin),
  );
  catalogue.prepareNextGroup();
  return catalogue;
}

/** The catalogue of the start table's categories, its first category made; the rest come later. */
export function buildStartCatalogue(start: StartTable): GrowingCatalogue {
  const catalogue = assembleGrowingCatalogue(start.heads, sourcesOf(start.groups, start.toneNames));
  catalogue.prepareNextGroup();
  return catalogue;
}

/** Completes the catalogue with the later table (checked against the start table before). */
export function addLaterTable(catalogue: GrowingCatalogue, start: StartTable, later: LaterTable): void {
  catalogue.addLaterGroups(sourcesOf(later.groups, start.toneNames), decodePinyinColumn(later.pinyin));
}
