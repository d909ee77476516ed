import { describe, expect, it } from 'vitest';
import { PREPARED_TABLE } from './generated/prepared-table-data';
import { START_TABLE } from './generated/start-table-data';
import { addLaterTable, buildStartCatalogue } from './build';
import { joinPreparedTable, laterTableProblem, splitPreparedTable, type LaterTable } from './split-table';
import { LATER_TABLE_PATH, loadLaterCategories, type FetchJson } from './later-loader';
import { wholeCatalogue } from '../testing/whole-catalogue';

const { start, later } = splitPreparedTable(PREPARED_TABLE);
const QUERIES = ['笑', 'cat', 'dog', ':', 'flag', '1F44B', '\u{1F44D}', '中国', 'xiao', 'qi', 'kaixin', 'zzz'];
const hexcodes = (records: readonly { hexcode: string }[]) => records.map((record) => record.hexcode);

function served(data: unknown, status = 200): FetchJson & { urls: string[] } {
  const urls: string[] = [];
  return Object.assign(
    async (url: string) => {
      urls.push(url);
      return { ok: status === 200, status, json: async () => structuredClone(data) };
    },
    { urls },
  );
}

describe('the table in two parts', () => {
  it('embeds the first category only; the later part holds the others and the pinyin column', () => {
    expect(START_TABLE).toEqual(start);
    expect(start.groups.map((group) => group.group)).toEqual([0]);
    expect(start.heads.map((head) => head.count)).toEqual([171, 388, 160, 131, 219, 85, 266, 224, 270]);
    expect(JSON.stringify(start)).not.toContain(PREPARED_TABLE.pinyin.slice(0, 200));
    for (const group of later.groups) expect(JSON.stringify(start)).not.toContain(group.texts.slice(0, 200));
    expect(joinPreparedTable(start, later)).toEqual(PREPARED_TABLE);
  });

  it.each([
    ['not an object', null, /not an object/],
    ['no pinyin', { groups: later.groups }, /pinyin/],
    ['a category short', { ...later, groups: later.groups.slice(1) }, /7 later categories, expected 8/],
    ['categories swapped', { ...later, groups: [later.groups[1], later.groups[0], ...later.groups.slice(2)] }, /group/],
    ['a shape cut', { ...later, groups: [{ ...later.groups[0]!, shape: [1, 2] }, ...later.groups.slice(1)] }, /shape/],
    ['texts missing', { ...later, groups: [{ ...later.groups[0]!, texts: 3 }, ...later.groups.slice(1)] }, /texts/],
  ])('refuses a later part with %s', (_case, data, problem) => {
    expect(laterTableProblem(start, data)).toMatch(problem);
  });
});

describe('the start catalogue before and after the later categories', () => {
  it('covers the first category until they arrive, then answers as the whole catalogue', async () => {
    const catalogue = buildStartCatalogue(start);
    let completed = false;
    void catalogue.whenComplete().then(() => (completed = true));
    expect(catalogue.complete).toBe(false);
    expect(catalogue.categories.map((category) => catalogue.countByGroup(category.group))).toEqual(
      start.heads.map((head) => head.count),
    );
    expect([catalogue.hasGroup(0), catalogue.hasGroup(1), catalogue.listByGroup(1)]).toEqual([true, false, []]);
    expect(catalogue.findByHexcode('1F44B')).toBeUndefined();
    for (const query of QUERIES) {
      for (const pinyin of [false, true]) {
        // With pinyin on, the first category's pinyin matches wait for the column too.
        const first = wholeCatalogue.searchCatalogue(query, { pinyin: false }).filter((record) => record.group === 0);
        expect(hexcodes(catalogue.searchCatalogue(query, { pinyin })), `${query} ${pinyin}`).toEqual(hexcodes(first));
      }
    }

    addLaterTable(catalogue, start, later);
    await Promise.resolve();
    expect([catalogue.complete, completed, catalogue.hasGroup(1)]).toEqual([true, true, true]);
    for (const query of QUERIES) {
      for (const pinyin of [false, true]) {
        expect(hexcodes(catalogue.searchCatalogue(query, { pinyin })), `${query} ${pinyin}`).toEqual(
          hexcodes(wholeCatalogue.searchCatalogue(query, { pinyin })),
        );
      }
    }
    expect(catalogue.findByHexcode('1F44B-1F3FB')?.emoji).toBe('👋🏻');
    expect(hexcodes(catalogue.records)).toEqual(hexcodes(wholeCatalogue.records));
    expect(hexcodes(catalogue.listByGroup(9))).toEqual(hexcodes(wholeCatalogue.listByGroup(9)));
    const steps: boolean[] = [];
    while (catalogue.prepareNextGroup()) steps.push(true);
    expect(steps).toHaveLength(0);
  });

  it('takes the later categories once, and only those it waits for', () => {
    const catalogue = buildStartCatalogue(start);
    const shifted: LaterTable = { ...later, groups: later.groups.slice(1) };
    expect(() => addLaterTable(catalogue, start, shifted)).toThrow(/waits for/);
    expect(catalogue.complete).toBe(false);
    addLaterTable(catalogue, start, later);
    expect(() => addLaterTable(catalogue, start, later)).toThrow(/waits for/);
  });
});

describe('loading the later categories', () => {
  it('reads the data file into the catalogue', async () => {
    const catalogue = buildStartCatalogue(start);
    const fetchJson = served(later);
    expect(await loadLaterCategories(catalogue, start, fetchJson)).toBeNull();
    expect(fetchJson.urls).toEqual([LATER_TABLE_PATH]);
    expect(catalogue.complete).toBe(true);
    expect(catalogue.searchCatalogue('dog')).toHaveLength(wholeCatalogue.searchCatalogue('dog').length);
  });

  it.each([
    ['a failed response', served(later, 404), /catalogue_later_http_404/],
    ['another table', served({ ...later, groups: later.groups.slice(2) }), /later categories, expected/],
    [
      'a broken connection',
      (async () => {
        throw new Error('connection reset');
      }) as FetchJson,
      /connection reset/,
    ],
  ])('leaves the catalogue waiting on %s, with the error', async (_case, fetchJson, problem) => {
    const catalogue = buildStartCatalogue(start);
    expect((await loadLaterCategories(catalogue, start, fetchJson))?.error).toMatch(problem);
    expect(catalogue.complete).toBe(false);
  });
});
