import { describe, expect, it } from 'vitest';
import { assembleCatalogue, assembleCatalogueByGroup } from './assemble';
import { decodePreparedGroup, decodePreparedTable, encodePreparedTable, type PreparedTable } from './prepared-table';
import { decodePinyinColumn } from './pinyin-column';
import { PREPARED_TABLE } from './generated/prepared-table-data';
import { buildCatalogue } from './index';
import { record as fixtureRecord } from '../testing/catalogue-fixture';

const CATEGORY_COUNTS = [171, 388, 160, 131, 219, 85, 266, 224, 270];

/** The catalogue over the shipped table, noting which categories (by position) were made, in order. */
function watchedCatalogue(table: PreparedTable = PREPARED_TABLE) {
  const made: number[] = [];
  const catalogue = assembleCatalogueByGroup(
    table.groups.map((prepared, i) => ({
      group: prepared.group,
      count: prepared.count,
      decode: () => {
        made.push(i);
        return decodePreparedGroup(prepared, table.toneNames);
      },
    })),
    decodePinyinColumn(table.pinyin),
  );
  return { catalogue, made };
}

// The reference: every record made at once, as one list.
const whole = assembleCatalogue(decodePreparedTable(PREPARED_TABLE), decodePinyinColumn(PREPARED_TABLE.pinyin));

describe('catalogue made one category at a time', () => {
  it('makes a category on its first listing only, and knows every count without making any', () => {
    const { catalogue, made } = watchedCatalogue();
    expect(catalogue.categories.map((category) => catalogue.countByGroup(category.group))).toEqual(CATEGORY_COUNTS);
    expect(catalogue.countByGroup(2)).toBe(0);
    expect(made).toEqual([]);

    expect(catalogue.listByGroup(3)).toEqual(whole.listByGroup(3));
    expect(catalogue.listByGroup(3)).not.toBe(catalogue.listByGroup(3));
    expect(catalogue.listByGroup(2)).toEqual([]);
    expect(made).toEqual([2]);
  });

  it('makes every category before a search or a lookup, and answers as the whole catalogue does', () => {
    const queries = ['笑', ':', 'flag', '1F44B', '\u{1F44D}', 'wales', '中国', 'xiao', 'xl', 'kaixin', 'aixin'];
    for (const query of queries) {
      const { catalogue } = watchedCatalogue();
      for (const pinyin of [false, true]) {
        expect(catalogue.searchCatalogue(query, { pinyin })).toEqual(whole.searchCatalogue(query, { pinyin }));
      }
    }
    const { catalogue, made } = watchedCatalogue();
    catalogue.listByGroup(0);
    expect(catalogue.findByHexcode('1F3F4-E0067-E0062-E0077-E006C-E0073-E007F')).toEqual(whole.records.at(-1));
    expect(made).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8]);
    expect(catalogue.records).toEqual(whole.records);
  });

  it('finds pinyin matches in every category, where the column puts them', () => {
    const { catalogue } = watchedCatalogue();
    // 旗 (Qi) names every flag, the last category; 笑 (Xiao) the smileys of the first.
    const flags = catalogue.searchCatalogue('qi', { pinyin: true }).filter((record) => record.group === 9);
    expect(flags.length).toBeGreaterThan(250);
    expect(catalogue.searchCatalogue('xiao', { pinyin: true })[0]!.hexcode).toBe('1F600');
  });

  it('prepares the categories not made yet one per call, in catalogue order, then stops', () => {
    const { catalogue, made } = watchedCatalogue();
    catalogue.listByGroup(1);
    const steps: boolean[] = [];
    for (let i = 0; i < 10; i++) steps.push(catalogue.prepareNextGroup());
    expect(steps).toEqual([true, true, true, true, true, true, true, true, false, false]);
    expect(made).toEqual([1, 0, 2, 3, 4, 5, 6, 7, 8]);
    catalogue.searchCatalogue('smile');
    expect(made).toHaveLength(9);
  });

  it('is built at start with only its first category made', () => {
    const catalogue = buildCatalogue(PREPARED_TABLE);
    const steps: boolean[] = [];
    while (catalogue.prepareNextGroup()) steps.push(true);
    expect(steps).toHaveLength(8);
  });
});

describe('prepared table encoding', () => {
  it('refuses a text that holds one of its separators', () => {
    for (const labelEn of ['tab\there', 'record\u001eend', 'skin\u001flabel']) {
      expect(() => encodePreparedTable([fixtureRecord('😀', '1F600', 0, '', labelEn)], ['light'], '')).toThrow(
        /separator/,
      );
    }
  });

  it('keeps each category apart, with the order it starts from', () => {
    expect(PREPARED_TABLE.groups.map((prepared) => [prepared.group, prepared.count])).toEqual(
      [0, 1, 3, 4, 5, 6, 7, 8, 9].map((group, i) => [group, CATEGORY_COUNTS[i]]),
    );
    // Only the category made at start carries its search texts ready-made.
    expect(PREPARED_TABLE.groups.map((prepared) => prepared.searchTexts !== undefined)).toEqual([
      true,
      ...Array(8).fill(false),
    ]);
    const people = decodePreparedGroup(PREPARED_TABLE.groups[1]!, PREPARED_TABLE.toneNames);
    expect(people[0]).toMatchObject({ hexcode: '1F44B', order: 188, group: 1, groupKey: 'people-body' });
  });
});
