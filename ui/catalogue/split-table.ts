// The prepared table in two parts: what the first screen needs, embedded in the script, and the
// later categories with the pinyin column, a data file fetched after the first paint. Reading the
// later part as part of the script took about 10 ms before the first render; as a file it is read
// when the first screen is already painted.

import type { PreparedGroup, PreparedTable } from './prepared-table';
import type { PinyinColumn } from './pinyin-column';

/** A category as the start knows it before its records arrive: the list's placeholders need its size. */
export interface GroupHead {
  group: number;
  count: number;
}

/** Embedded in the script. */
export interface StartTable {
  /** English names of skin tones 1 (light) to 5 (dark). */
  toneNames: string[];
  /** Every category, in catalogue order. */
  heads: GroupHead[];
  /** The records of the first categories (those the first screen shows), in catalogue order. */
  groups: PreparedGroup[];
}

/** The data file: every category the start table leaves out, and the pinyin forms of all records. */
export interface LaterTable {
  groups: PreparedGroup[];
  pinyin: PinyinColumn;
}

/** The table cut after its first `startGroups` categories. */
export function splitPreparedTable(table: PreparedTable, startGroups = 1): { start: StartTable; later: LaterTable } {
  return {
    start: {
      toneNames: table.toneNames,
      heads: table.groups.map(({ group, count }) => ({ group, count })),
      groups: table.groups.slice(0, startGroups),
    },
    later: { groups: table.groups.slice(startGroups), pinyin: table.pinyin },
  };
}

/** The whole table again; the later part is checked to be the one cut from the same table. */
export function joinPreparedTable(start: StartTable, later: LaterTable): PreparedTable {
  const error = laterTableProblem(start, later);
  if (error) throw new Error(error);
  return { toneNames: start.toneNames, groups: [...start.groups, ...later.groups], pinyin: later.pinyin };
}

const isString = (value: unknown): value is string => typeof value === 'string';
const isCount = (value: unknown): value is number => Number.isInteger(value) && (value as number) >= 0;

function groupProblem(value: unknown, head: GroupHead | undefined, position: number): string | null {
  if (!head) return `later category ${position} is not one the start knows`;
  const group = value as Partial<Record<keyof PreparedGroup, unknown>> | null;
  if (typeof group !== 'object' || group === null) return `later category ${position} is not an object`;
  if (group.group !== head.group || group.count !== head.count) {
    return `later category ${position} is group ${String(group.group)} of ${String(group.count)}, expected group ${head.group} of ${head.count}`;
  }
  if (!isCount(group.orderBefore) || !isString(group.texts) || !isString(group.skins)) {
    return `later category ${position} lacks its order, texts or skins`;
  }
  if (group.searchTexts !== undefined && !isString(group.searchTexts)) {
    return `later category ${position} has search texts that are not a text`;
  }
  const shape = group.shape;
  if (!Array.isArray(shape) || shape.length !== head.count * 5 || !shape.every(isCount)) {
    return `later category ${position} has a shape that does not fit its ${head.count} records`;
  }
  return null;
}

/**
 * What is wrong with the data file's content for this start table, or null when it holds exactly
 * the categories the start table leaves out.
 */
export function laterTableProblem(start: StartTable, data: unknown): string | null {
  const later = data as Partial<Record<keyof LaterTable, unknown>> | null;
  if (typeof later !== 'object' || later === null) return 'the later categories are not an object';
  if (!isString(later.pinyin)) return 'the later categories lack the pinyin column';
  if (!Array.isArray(later.groups)) return 'the later categories lack their list';
  const expected = start.heads.slice(start.groups.length);
  if (later.groups.length !== expected.length) {
    return `${later.groups.length} later categories, expected ${expected.length}`;
  }
  for (const [position, group] of later.groups.entries()) {
    const problem = groupProblem(group, expected[position], position);
    if (problem) return problem;
  }
  return null;
}
