import { describe, expect, it } from 'vitest';
import { wholeCatalogue as catalogue } from '../testing/whole-catalogue';
import { baseRecordOf, toneOf, withSkinTone } from './skin-tone';

const find = (hexcode: string) => {
  const record = catalogue.findByHexcode(hexcode);
  if (!record) throw new Error(`no ${hexcode} in the catalogue`);
  return record;
};

describe('default skin tone over the real catalogue', () => {
  it.each([
    ['a single person', '1F44B', '1F3FD', '1F44B-1F3FD'],
    ['two people, both toned', '1F9D1-200D-1F91D-200D-1F9D1', '1F3FF', '1F9D1-1F3FF-200D-1F91D-200D-1F9D1-1F3FF'],
    ['an emoji without variants', '1F600', '1F3FD', '1F600'],
    ['no tone chosen', '1F44B', '', '1F44B'],
    ['a variant already chosen', '1F44B-1F3FB', '1F3FD', '1F44B-1F3FB'],
  ])('%s', (_, base, tone, expected) => {
    expect(withSkinTone(find(base), tone).hexcode).toBe(expected);
  });

  it('finds the base of every variant of every record, variation selectors included', () => {
    let variants = 0;
    for (const record of catalogue.records) {
      for (const skin of record.skins) {
        variants += 1;
        expect(baseRecordOf(skin, catalogue)?.hexcode, skin.hexcode).toBe(record.hexcode);
      }
      expect(baseRecordOf(record, catalogue)).toBe(record);
    }
    expect(variants).toBeGreaterThan(1000);
  });

  it('names the tone a record carries', () => {
    expect(toneOf(find('1F44B-1F3FD'))).toBe('1F3FD');
    expect(toneOf(find('1F44B'))).toBe('');
    expect(toneOf(find('1F9D1-1F3FB-200D-1F91D-200D-1F9D1-1F3FF'))).toBe('');
  });
});
