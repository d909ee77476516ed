import { describe, expect, it } from 'vitest';
import english from 'emojibase-data/en/compact.json';
import chinese from 'emojibase-data/zh/compact.json';
import shortcodes from 'emojibase-data/en/shortcodes/emojibase.json';
import type { Datasets, DatasetRecord } from './datasets';
import { buildRecord, buildRecordsFromDatasets, chineseIndex } from './build-records';
import { checkDatasets } from './prepare';
import { wholeCatalogue as catalogue } from '../testing/whole-catalogue';

const shipped: Datasets = { english, chinese, shortcodes: shortcodes as Datasets['shortcodes'] };

describe('dataset check', () => {
  it('accepts the pinned datasets', () => {
    expect(checkDatasets(shipped)).toEqual([]);
  });

  const dropLast = (records: readonly DatasetRecord[]) => records.slice(0, -1);
  const swapFirstTwo = (records: readonly DatasetRecord[]) => [records[1]!, records[0]!, ...records.slice(2)];
  const withoutSkins = (records: readonly DatasetRecord[]) =>
    records.map((record) => (record.hexcode === '1F44B' ? { ...record, skins: [] } : record));
  const { ['1F600']: _dropped, ...fewerShortcodes } = shipped.shortcodes;

  it.each([
    ['a record missing in English', { ...shipped, english: dropLast(english) }, /English dataset has 1948 records/],
    ['Chinese in another order', { ...shipped, chinese: swapFirstTwo(chinese) }, /datasets differ at record 0/],
    ['skins missing', { ...shipped, english: withoutSkins(english) }, /English dataset has 2025 skin records/],
    ['a shortcode entry missing', { ...shipped, shortcodes: fewerShortcodes }, /shortcode table has 3978 entries/],
  ])('rejects %s', (_name, datasets, problem) => {
    const problems = checkDatasets(datasets);
    expect(problems).toHaveLength(1);
    expect(problems[0]).toMatch(problem);
  });
});

describe('embedded table', () => {
  it('gives back exactly the records built from the datasets', () => {
    expect(catalogue.records).toEqual(buildRecordsFromDatasets(shipped));
  });
});

describe('buildRecord', () => {
  const noChinese = chineseIndex([]);
  const base: DatasetRecord = {
    hexcode: '1F44B',
    unicode: '👋',
    group: 1,
    order: 188,
    label: 'waving hand',
    tags: ['hand', '', 'wave'],
    skins: [{ hexcode: '1F44B-1F3FB', unicode: '👋🏻', group: 1, order: 189, label: '' }],
  };

  it.each([
    ['no hexcode', { ...base, hexcode: '' }],
    ['no emoji', { ...base, unicode: '' }],
    ['no group', { ...base, group: undefined }],
    ['a component', { ...base, group: 2 }],
    ['an unknown group', { ...base, group: 10 }],
  ])('yields nothing for %s', (_name, source) => {
    expect(buildRecord(source, noChinese, {})).toBeUndefined();
  });

  it('fills gaps: no Chinese counterpart, no shortcodes, no order, malformed tags', () => {
    const record = buildRecord({ ...base, order: undefined, tags: 'hand' }, noChinese, {})!;
    expect(record).toMatchObject({ labelZh: '', tagsZh: [], tagsEn: [], shortcodes: [], order: 0 });
  });

  it('lets an unnamed skin variant borrow the base name, tags, group and order', () => {
    const record = buildRecord(base, noChinese, { '1F44B-1F3FB': 'wave_tone1' })!;
    expect(record.tagsEn).toEqual(['hand', 'wave']);
    expect(record.skins).toHaveLength(1);
    expect(record.skins[0]).toMatchObject({
      labelEn: 'waving hand',
      tagsEn: ['hand', 'wave'],
      group: 1,
      order: 188,
      shortcodes: ['wave_tone1'],
      skins: [],
    });
  });
});
