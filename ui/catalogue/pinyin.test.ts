import { describe, expect, it } from 'vitest';
import { pinyin } from 'pinyin-pro';
import english from 'emojibase-data/en/compact.json';
import chinese from 'emojibase-data/zh/compact.json';
import shortcodes from 'emojibase-data/en/shortcodes/emojibase.json';
import type { Datasets } from './datasets';
import type { EmojiRecord } from './types';
import { buildRecordsFromDatasets } from './build-records';
import { searchRecords, searchRecordsWithPinyin } from './assemble';
import {
  decodePinyinColumn,
  decodePinyinForms,
  encodePinyinColumn,
  PINYIN_FULL,
  PINYIN_INITIALS,
  PINYIN_NONE,
} from './pinyin-column';
import { pinyinFormsOf, recordPinyinForms, withoutRedundantForms } from './pinyin-forms';
import { PREPARED_TABLE } from './generated/prepared-table-data';
import { wholeCatalogue as catalogue } from '../testing/whole-catalogue';
import { record as fixtureRecord } from '../testing/catalogue-fixture';

describe('pinyin forms', () => {
  it.each([
    ['笑脸', ['XiaoLian']],
    ['旗: 中国', ['Qi', 'ZhongGuo']],
    ['绿色', ['LvSe']],
    ['银行', ['YinHang']],
    ['行人', ['XingRen']],
    ['OK手势', ['ShouShi']],
    ['CN', []],
  ])('%s gives %j', (text, forms) => {
    expect(pinyinFormsOf([text])).toEqual(forms);
  });

  it('drops repeats and forms that another form of the record already covers', () => {
    expect(pinyinFormsOf(['笑脸', '笑脸', '笑'])).toEqual(['XiaoLian', 'Xiao']);
    // Lian and Xiao lie inside XiaoLian; KaiKou begins KaiKouXiao; ChiEr is kept for its initials "ce".
    expect(withoutRedundantForms(['XiaoLian', 'Lian', 'Xiao', 'KaiKou', 'KaiKouXiao', 'LuChiErXiao', 'ChiEr'])).toEqual(
      ['XiaoLian', 'KaiKouXiao', 'LuChiErXiao', 'ChiEr'],
    );
  });
});

describe('pinyin column', () => {
  it("gives back every record's forms, empty entries included", () => {
    const forms = [['XiaoLian', 'GaoXing'], [], ['XiAn']];
    expect(decodePinyinForms(encodePinyinColumn(forms))).toEqual(forms);
  });

  it.each([['xiaolian'], ['Xiao Lian'], ['lü'], ['']])('refuses the form %j', (form) => {
    expect(() => encodePinyinColumn([[form]])).toThrow(/not capitalised syllables/);
  });

  const index = decodePinyinColumn(encodePinyinColumn([['XiaoLian', 'GaoXing'], ['XiAn'], [], ['LianXi', 'XiaoLu']]));
  const [none, full, initials] = [PINYIN_NONE, PINYIN_FULL, PINYIN_INITIALS];
  it.each([
    ['xiaolian', [full, none, none, none]],
    ['xiaol', [full, none, none, full]],
    ['lian', [full, none, none, full]],
    ['ian', [none, none, none, none]],
    ['aolian', [none, none, none, none]],
    ['lianga', [none, none, none, none]],
    ['xl', [initials, none, none, initials]],
    ['gx', [initials, none, none, none]],
    ['lg', [none, none, none, none]],
    ['xlg', [none, none, none, none]],
    ['xian', [none, full, none, none]],
    ['an', [none, full, none, none]],
    ['xa', [none, initials, none, none]],
    ['lx', [none, none, none, initials]],
    ['lxi', [none, none, none, none]],
    ['xi', [full, full, none, full]],
  ] as const)('%j matches the records %j', (query, how) => {
    expect(index.size).toBe(4);
    expect([...index.matchRecords(query)]).toEqual(how);
  });
});

describe('search with pinyin, small catalogue', () => {
  const withForms = (record: EmojiRecord, forms: string[]) => ({ record, forms });
  const rows = [
    withForms(fixtureRecord('🅰', 'A', 0, '小路', 'a'), ['XiaoLu']),
    withForms(fixtureRecord('🅱', 'B', 0, '笑脸', 'b'), ['XiaoLian']),
    withForms(fixtureRecord('🅲', 'C', 0, '西兰', 'xl tag'), ['XiLan']),
    withForms(fixtureRecord('🅳', 'D', 0, '', 'no chinese'), []),
    withForms(fixtureRecord('🅴', 'E', 0, '想', 'xiangs'), ['Xiang']),
  ];
  const records = rows.map((row) => row.record);
  const pinyin = decodePinyinColumn(encodePinyinColumn(rows.map((row) => row.forms)));
  const found = (query: string) => searchRecordsWithPinyin(records, pinyin, query).map((record) => record.hexcode);

  it.each([
    // The plain results first, then full pinyin, then initials, each in catalogue order.
    ['xl', ['C', 'A', 'B']],
    ['xia', ['E', 'A', 'B']],
    ['lian', ['B']],
    ['XIAO LIAN', ['B']],
    ['kai xin', []],
  ])('%j finds %j', (query, hexcodes) => {
    expect(found(query)).toEqual(hexcodes);
  });

  it.each([['x'], ['x1'], ['🅱'], ['笑'], ['b'], [':'], ['   ']])('leaves %j to the plain search', (query) => {
    expect(searchRecordsWithPinyin(records, pinyin, query)).toEqual(searchRecords(records, query));
  });

  it('leaves pinyin out when the forms do not cover the records', () => {
    expect(searchRecordsWithPinyin(records, decodePinyinColumn('XiaoLian'), 'xl')).toEqual(
      searchRecords(records, 'xl'),
    );
  });
});

describe('pinyin search over the shipped data', () => {
  const { records } = catalogue;
  const on = (query: string) => catalogue.searchCatalogue(query, { pinyin: true });
  const plain = (query: string) => catalogue.searchCatalogue(query);
  const chineseTexts = (record: EmojiRecord) => [record.labelZh, ...record.tagsZh];
  const carries = (text: string) => (record: EmojiRecord) => chineseTexts(record).some((t) => t.includes(text));
  // The readings pinyin-pro knows for one character, polyphones included.
  const readings = (char: string): string[] =>
    pinyin(char, { toneType: 'none', type: 'array', multiple: true, v: true });
  const charsOf = (record: EmojiRecord) => [...chineseTexts(record).join('')].filter((c) => /\p{Script=Han}/u.test(c));

  it('embeds the forms built from the datasets', () => {
    const shipped: Datasets = { english, chinese, shortcodes: shortcodes as Datasets['shortcodes'] };
    expect(decodePinyinForms(PREPARED_TABLE.pinyin)).toEqual(buildRecordsFromDatasets(shipped).map(recordPinyinForms));
  });

  /** The plain results in front, then only records the plain search missed. */
  function splitResults(query: string): { head: EmojiRecord[]; extra: EmojiRecord[] } {
    const found = on(query);
    const head = plain(query);
    expect(found.slice(0, head.length)).toEqual(head);
    const extra = found.slice(head.length);
    for (const record of extra) expect(head).not.toContain(record);
    return { head, extra };
  }

  it('"xiao" finds every record that carries 笑, 😀 and its neighbours first, and only records read xiao', () => {
    const { extra } = splitResults('xiao');
    const withXiao = plain('笑');
    expect(withXiao.length).toBeGreaterThan(0);
    expect(extra.filter((record) => withXiao.includes(record))).toEqual(withXiao);
    expect(extra.slice(0, 4)).toEqual(withXiao.slice(0, 4));
    expect(carries('笑')(extra[0]!)).toBe(true);
    for (const record of extra) {
      expect(
        charsOf(record).some((char) => readings(char).includes('xiao')),
        record.hexcode,
      ).toBe(true);
    }
  });

  it('"xl" finds the records named or tagged 笑脸… by initials, and only names that begin with x-l syllables', () => {
    const { extra } = splitResults('xl');
    // Initials count from the start of a name or tag only: 顶罩光环的笑脸 is not found by "xl".
    const smileyFaces = records.filter((record) => chineseTexts(record).some((text) => text.startsWith('笑脸')));
    expect(smileyFaces.length).toBeGreaterThan(0);
    for (const record of smileyFaces) expect(extra).toContain(record);
    const startsWith = (char: string | undefined, letter: string) =>
      char !== undefined && readings(char).some((reading) => reading.startsWith(letter));
    for (const record of extra) {
      const runs = chineseTexts(record).flatMap((text) => text.match(/\p{Script=Han}+/gu) ?? []);
      expect(
        runs.some((run) => startsWith(run[0], 'x') && startsWith(run[1], 'l')),
        record.hexcode,
      ).toBe(true);
    }
  });

  it('"kaixin" and "kai xin" find the same records, every one that carries 开心 among them', () => {
    const { extra } = splitResults('kaixin');
    expect(on('kai xin')).toEqual(on('kaixin'));
    const happy = records.filter(carries('开心'));
    expect(happy.length).toBeGreaterThan(0);
    for (const record of happy) expect(extra).toContain(record);
  });

  it('"lian" finds the 笑脸 records from a syllable start; "ian" finds nothing more than the plain search', () => {
    const { extra } = splitResults('lian');
    for (const record of records.filter(carries('笑脸'))) expect(extra).toContain(record);
    expect(on('ian')).toEqual(plain('ian'));
  });

  it.each([['smile'], ['GRINNING'], [':joy:'], ['1F600'], ['旗'], ['thumbs up'], ['hand wave'], ['facegrin']])(
    '%j gives exactly the plain results',
    (query) => {
      expect(on(query)).toEqual(plain(query));
    },
  );

  it.each([['xiao'], ['xl'], ['kaixin'], ['aixin']])('%j with pinyin off is the plain search', (query) => {
    expect(catalogue.searchCatalogue(query, { pinyin: false })).toEqual(searchRecords(records, query));
    expect(on(query).length).toBeGreaterThan(plain(query).length);
  });
});
