// The generated data file against the catalogue it is shipped with.
import { describe, expect, it } from 'vitest';
import { wholeCatalogue as catalogue } from '../testing/whole-catalogue';
import { buildAnimatedData } from '../scripts/gen-animated.mjs';
import { buildAnimatedIndex, findAnimatedMatch, validateAnimatedData } from './animated-data';
import { mediaKey } from './media-key';

describe('generated animated data', async () => {
  const { data, count, unmatched } = (await buildAnimatedData()) as {
    data: Record<string, unknown[]>;
    count: number;
    unmatched: string[];
  };
  const validated = validateAnimatedData(JSON.parse(JSON.stringify(data)))!;
  const records = Object.values(validated).flat();

  it('survives validation whole, grouped under the "_" category keys', () => {
    expect(records).toHaveLength(count);
    expect(Object.values(data).flat()).toEqual(records);
    const categoryKeys = catalogue.categories.map((category) => category.key.replaceAll('-', '_'));
    expect(Object.keys(validated).every((key) => categoryKeys.includes(key))).toBe(true);
    expect(unmatched).toEqual([]);
  });

  it('holds base records of the catalogue only, each with keys of its own', () => {
    for (const record of records) {
      const base = catalogue.findByHexcode(record.hexcode);
      expect(base && catalogue.records.includes(base), record.hexcode).toBe(true);
      expect([mediaKey(record.hexcode), `${mediaKey(record.hexcode)}_fe0f`]).toContain(record.codepoint);
      expect(record.label).not.toBe('');
    }
    const keys = new Set(records.flatMap((record) => [record.codepoint, mediaKey(record.hexcode)]));
    expect(buildAnimatedIndex(validated).size).toBe(keys.size);
  });

  it('has the telling rows that the package lists', () => {
    expect(findAnimatedMatch(validated, '1F600')).toEqual({
      unicode: '😀',
      hexcode: '1F600',
      codepoint: '1f600',
      label: '嘿嘿',
      tags: ['笑脸', '脸', '高兴'],
    });
    expect(findAnimatedMatch(validated, '2764')?.codepoint).toBe('2764_fe0f');
    expect(findAnimatedMatch(validated, '1F3F3')?.unicode).toBe('🏳️');
    expect(findAnimatedMatch(validated, '1F44B-1F3FB')).toBeNull();
  });
});
