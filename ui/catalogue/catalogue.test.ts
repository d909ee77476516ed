import { describe, expect, it } from 'vitest';
import { buildCatalogue, CATEGORY_TABLE } from './index';
import { PREPARED_TABLE } from './generated/prepared-table-data';
import { wholeCatalogue as catalogue } from '../testing/whole-catalogue';
import { buildHexcodeIndex } from './assemble';
import type { EmojiRecord } from './types';

const { records } = catalogue;
const hexcodes = (list: readonly EmojiRecord[]) => list.map((record) => record.hexcode);
const WALES = '1F3F4-E0067-E0062-E0077-E006C-E0073-E007F';

describe('catalogue built from the shipped data', () => {
  it('holds 1,914 base records and 3,944 indexed hexcodes', () => {
    expect(records).toHaveLength(1914);
    const index = buildHexcodeIndex(records);
    expect(index.size).toBe(3944);
    for (const [hexcode, record] of index) expect(catalogue.findByHexcode(hexcode)).toBe(record);
  });

  it('lists the nine categories in table order with their record counts', () => {
    expect(catalogue.categories.map(({ id, group, key }) => [id, group, key])).toEqual(
      CATEGORY_TABLE.map(({ key }, i) => [key, [0, 1, 3, 4, 5, 6, 7, 8, 9][i], key]),
    );
    expect(catalogue.categories[4]).toEqual({
      id: 'travel-places',
      group: 5,
      label: '旅行',
      icon: '\u2708\uFE0F',
      key: 'travel-places',
    });
    expect(catalogue.categories.map((category) => catalogue.listByGroup(category.group).length)).toEqual([
      171, 388, 160, 131, 219, 85, 266, 224, 270,
    ]);
    expect(catalogue.listByGroup(2)).toEqual([]);
    expect(catalogue.listByGroup(1)).not.toBe(catalogue.listByGroup(1));
  });

  it('keeps catalogue order: group, then Unicode order', () => {
    expect(records[0]!.hexcode).toBe('1F600');
    expect(records[1]!.hexcode).toBe('1F603');
    expect(records.at(-1)!.hexcode).toBe(WALES);
    expect(catalogue.listByGroup(1)[0]).toMatchObject({ hexcode: '1F44B', order: 188 });
    for (let i = 1; i < records.length; i++) {
      const [a, b] = [records[i - 1]!, records[i]!];
      expect(a.group < b.group || (a.group === b.group && a.order < b.order)).toBe(true);
    }
  });

  it('leaves out regional indicators and components entirely', () => {
    for (const hexcode of ['1F1E6', '1F3FB', '1F9B0']) {
      expect(catalogue.findByHexcode(hexcode)).toBeUndefined();
      expect(hexcodes(records)).not.toContain(hexcode);
    }
  });

  it('builds records with every field, in order', () => {
    const grinning = catalogue.findByHexcode('1F600')!;
    expect(Object.keys(grinning)).toEqual([
      'emoji',
      'hexcode',
      'group',
      'groupKey',
      'order',
      'labelEn',
      'labelZh',
      'tagsEn',
      'tagsZh',
      'shortcodes',
      'skins',
      'searchText',
    ]);
    expect(grinning).toMatchObject({
      emoji: '😀',
      group: 0,
      groupKey: 'smileys-emotion',
      order: 1,
      labelEn: 'grinning face',
      labelZh: '嘿嘿',
      tagsZh: ['笑脸', '脸', '高兴'],
      shortcodes: ['grinning', 'grinning_face'],
      skins: [],
    });
    expect(grinning.searchText.startsWith('😀1f600grinningface嘿嘿cheerfulcheeryface')).toBe(true);
    expect(grinning.searchText.endsWith('笑脸脸高兴grinninggrinningface')).toBe(true);
    expect(catalogue.findByHexcode('1F44D')).toMatchObject({
      emoji: '\u{1F44D}\uFE0F',
      shortcodes: ['+1', 'thumbsup', 'yes'],
    });
    expect(catalogue.findByHexcode('1F606')!.shortcodes).toEqual(['laughing', 'lol', 'satisfied', 'squinting_face']);
    expect(catalogue.findByHexcode('1F1E8-1F1F3')).toMatchObject({
      labelZh: '旗: 中国',
      order: 5012,
      shortcodes: ['china', 'flag_cn'],
    });
  });

  it('reaches skin variants through the index and their base, with borrowed fields', () => {
    const waving = catalogue.findByHexcode('1F44B')!;
    const light = catalogue.findByHexcode('1F44B-1F3FB')!;
    expect(hexcodes(waving.skins)).toEqual(
      ['1F3FB', '1F3FC', '1F3FD', '1F3FE', '1F3FF'].map((tone) => `1F44B-${tone}`),
    );
    expect(waving.skins[0]).toBe(light);
    expect(light).toMatchObject({
      emoji: '👋🏻',
      group: 1,
      groupKey: 'people-body',
      order: 188,
      labelEn: 'waving hand: light skin tone',
      labelZh: '',
      tagsZh: [],
      shortcodes: ['wave_tone1', 'waving_hand_tone1'],
      skins: [],
    });
    expect(light.tagsEn).toHaveLength(16);
    expect(light.tagsEn).toEqual(waving.tagsEn);

    const handshake = catalogue.findByHexcode('1F91D')!;
    expect(handshake.skins).toHaveLength(25);
    expect(catalogue.findByHexcode('1FAF1-1F3FB-200D-1FAF2-1F3FC')).toMatchObject({
      labelEn: 'handshake: light skin tone, medium-light skin tone',
      shortcodes: ['handshake_tone1-2'],
    });
    expect(records.reduce((sum, record) => sum + record.skins.length, 0)).toBe(2030);
    expect(records.filter((record) => record.skins.length > 0)).toHaveLength(330);
  });

  it('makes skin variants on first need, the same ones whichever way they are reached', () => {
    const fresh = buildCatalogue(PREPARED_TABLE);
    const light = fresh.findByHexcode('1F44B-1F3FB')!;
    const waving = fresh.records.find((record) => record.hexcode === '1F44B')!;
    expect(waving.skins[0]).toBe(light);
    expect(waving.skins).toBe(waving.skins);
    expect(Object.keys(waving)).toEqual(Object.keys(records[0]!));

    const other = buildCatalogue(PREPARED_TABLE);
    const handshake = other.records.find((record) => record.hexcode === '1F91D')!;
    const variants = handshake.skins;
    expect(other.findByHexcode(variants[3]!.hexcode)).toBe(variants[3]);
    expect(JSON.parse(JSON.stringify(handshake))).toEqual(JSON.parse(JSON.stringify(catalogue.findByHexcode('1F91D'))));
  });

  it('compares hexcodes exactly, case included', () => {
    expect(catalogue.findByHexcode('1f600')).toBeUndefined();
    expect(catalogue.findByHexcode('1F600 ')).toBeUndefined();
  });

  it('builds a fresh, equal catalogue on each call', () => {
    const again = buildCatalogue(PREPARED_TABLE);
    expect(again.records).not.toBe(records);
    expect(again.records).toEqual(records);
  });
});

describe('searchCatalogue over the shipped data', () => {
  const ALL = 1914;
  // query, result count, leading hexcodes
  const cases: [string, number, string[]][] = [
    ['笑', 40, ['1F600', '1F603', '1F604', '1F601']],
    ['smile', 26, []],
    ['1F600', 1, ['1F600']],
    ['1f600', 1, ['1F600']],
    [':joy:', 6, ['1F923', '1F602', '1F972', '1F979', '1F639', '1F579']],
    ['thumbs up', 1, ['1F44D']],
    ['\u{1F44D}', 1, ['1F44D']],
    ['中国', 4, ['1F409', '1F1E8-1F1F3', '1F1ED-1F1F0', '1F1F2-1F1F4']],
    ['旗', 276, []],
    ['facegrin', 9, []],
    ['hand wave', 0, []],
    ['GRINNING', 10, []],
    ['grinning', 10, []],
    ['grinning_face', 4, []],
    ['grinning face', 4, []],
    [':', ALL, ['1F600', '1F603']],
    [' - ', ALL, ['1F600', '1F603']],
    ['_', ALL, []],
    ['   ', 0, []],
    ['\u3000\u3000', 0, []],
    ['', 0, []],
    ['👋🏻', 0, []],
    ['1F44B-1F3FB', 0, []],
    ['wave_tone1', 0, []],
    ['\u2764', 9, []],
    ['  \u{1F44B}\u3000', 1, ['1F44B']],
  ];

  it.each(cases)('%j finds %i records', (query, count, leading) => {
    const found = catalogue.searchCatalogue(query);
    expect(found).toHaveLength(count);
    expect(hexcodes(found.slice(0, leading.length))).toEqual(leading);
    // Results are base records in catalogue order, never skin variants.
    const positions = found.map((record) => records.indexOf(record));
    expect(positions.every((position, i) => position >= 0 && (i === 0 || position > positions[i - 1]!))).toBe(true);
  });

  it.each(cases)('%j with pinyin search on still finds exactly %i records, same lead', (query, count, leading) => {
    const found = catalogue.searchCatalogue(query, { pinyin: true });
    expect(found).toHaveLength(count);
    expect(hexcodes(found.slice(0, leading.length))).toEqual(leading);
    expect(found).toEqual(catalogue.searchCatalogue(query));
  });

  it('matches upper and lower case alike', () => {
    expect(catalogue.searchCatalogue('GRINNING')).toEqual(catalogue.searchCatalogue('grinning'));
  });

  it('returns every base record for a query of separators only', () => {
    expect(catalogue.searchCatalogue(':')).toEqual(records);
  });

  it('finds by code point text and by the emoji itself', () => {
    const byHex = catalogue.searchCatalogue('2764');
    expect(hexcodes(byHex)).toContain('2764');
    expect(byHex.every((record) => record.searchText.includes('2764'))).toBe(true);
    const heavyHeart = catalogue.searchCatalogue('\u2764');
    expect(heavyHeart.every((record) => record.emoji.includes('\u2764'))).toBe(true);
    expect(records.filter((record) => record.emoji.includes('\u2764'))).toHaveLength(9);
  });
});
