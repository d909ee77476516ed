import { describe, expect, it } from 'vitest';
import { normalizeSearchText, trimWhiteSpace } from './normalize';

const WHITE_SPACE = [
  '\t',
  '\n',
  '\v',
  '\f',
  '\r',
  ' ',
  '\u00A0',
  '\u1680',
  '\u2000',
  '\u2001',
  '\u2002',
  '\u2003',
  '\u2004',
  '\u2005',
  '\u2006',
  '\u2007',
  '\u2008',
  '\u2009',
  '\u200A',
  '\u2028',
  '\u2029',
  '\u202F',
  '\u205F',
  '\u3000',
  '\uFEFF',
];

describe('normalizeSearchText', () => {
  it.each([
    ['Grinning Face', 'grinningface'],
    [':JOY:', 'joy'],
    ['thumbs_up-sign', 'thumbsupsign'],
    ['旗: 中国', '旗中国'],
    ['ÀÉÎ', 'àéî'],
    ['\u{1F468}\u200D\u{1F469}', '\u{1F468}\u200D\u{1F469}'],
    ['\u2764\uFE0F', '\u2764\uFE0F'],
    ['a+1', 'a+1'],
  ])('%j → %j', (input, expected) => {
    expect(normalizeSearchText(input)).toBe(expected);
  });

  it('removes each listed white-space character', () => {
    for (const space of WHITE_SPACE) expect(normalizeSearchText(`a${space}b`)).toBe('ab');
  });

  it('keeps characters outside the list', () => {
    for (const kept of ['\u0085', '\u180E', '\u200B', '\u200D', '\u2060']) {
      expect(normalizeSearchText(`a${kept}b`)).toBe(`a${kept}b`);
    }
  });
});

describe('trimWhiteSpace', () => {
  it('trims the listed white space at both ends only', () => {
    expect(trimWhiteSpace(`${WHITE_SPACE.join('')}a b${WHITE_SPACE.join('')}`)).toBe('a b');
    expect(trimWhiteSpace('\u200B👍\u200B')).toBe('\u200B👍\u200B');
  });
});
