import { describe, expect, it } from 'vitest';
import { buildAnimatedIndex, findAnimatedMatch, validateAnimatedData, type AnimatedEmojiRecord } from './animated-data';
import { mediaKey } from './media-key';

describe('media key', () => {
  it.each([
    ['1F44B-1F3FB', '1f44b_1f3fb'],
    ['26A0', '26a0'],
    ['  1F600-FE0F \n', '1f600_fe0f'],
    ['1f636_200d_1f32b_fe0f', '1f636_200d_1f32b_fe0f'],
    [undefined, ''],
    [null, ''],
    [42, '42'],
  ])('%j → %j', (value, expected) => {
    expect(mediaKey(value)).toBe(expected);
  });
});

describe('validating the animated data', () => {
  it.each([null, [], [{ codepoint: '1f600' }], 'text', 3, true])('%j yields nothing', (value) => {
    expect(validateAnimatedData(value)).toBeNull();
  });

  it('yields nothing when every member is empty or not an array', () => {
    expect(validateAnimatedData({ a: [], b: 'x', c: { codepoint: '1f600' }, d: [{ codepoint: '   ' }] })).toBeNull();
  });

  it('keeps valid records, normalises them and drops other members', () => {
    const data = validateAnimatedData({
      empty: [],
      smileys_emotion: [
        {
          unicode: '😀',
          hexcode: '1F600',
          codepoint: ' 1F600-FE0F ',
          label: '嘿嘿',
          tags: ['笑脸', '', 7, null],
          extra: 1,
        },
        { codepoint: '   ' },
        'not a record',
        null,
        { codepoint: 5 },
        { unicode: 0, hexcode: false, codepoint: '2764_fe0f', label: null, tags: 'not a list' },
      ],
      flags: 'no',
    });
    expect(data).not.toBeNull();
    expect(Object.keys(data!)).toEqual(['smileys_emotion']);
    expect(data!.smileys_emotion).toEqual<AnimatedEmojiRecord[]>([
      { unicode: '😀', hexcode: '1F600', codepoint: '1f600_fe0f', label: '嘿嘿', tags: ['笑脸', '7', 'null'] },
      { unicode: '', hexcode: '', codepoint: '2764_fe0f', label: '', tags: [] },
    ]);
  });

  it('keeps a category named __proto__ as an ordinary member', () => {
    const data = validateAnimatedData(JSON.parse('{"__proto__":[{"codepoint":"1f600"}]}'));
    expect(Object.keys(data!)).toEqual(['__proto__']);
    expect(findAnimatedMatch(data, '1F600')?.codepoint).toBe('1f600');
  });
});

describe('animated index and match', () => {
  const record = (codepoint: string, hexcode: string, label = codepoint) => ({ codepoint, hexcode, label });

  it('indexes codepoint and hexcode, the first claim winning across categories', () => {
    const data = validateAnimatedData({
      first: [record('26a0_fe0f', '26A0', 'warning'), record('1f600', '1F600', 'grin A')],
      second: [record('1f600', '1F600', 'grin B'), record('2764', '26A0', 'late claim')],
    })!;
    const index = buildAnimatedIndex(data);
    expect(index.get('1f600')?.label).toBe('grin A');
    expect(index.get('26a0')?.label).toBe('warning');
    expect(index.get('26a0_fe0f')?.label).toBe('warning');
    expect(index.get('2764')?.label).toBe('late claim');
    expect([...index.keys()]).toEqual(['26a0_fe0f', '26a0', '1f600', '2764']);
  });

  it('finds ⚠️ by its hexcode without the variation selector, and nothing without data', () => {
    const data = validateAnimatedData({ symbols: [record('26a0_fe0f', '26A0')] })!;
    expect(findAnimatedMatch(data, '26A0')?.codepoint).toBe('26a0_fe0f');
    expect(findAnimatedMatch(data, '1F44B-1F3FB')).toBeNull();
    expect(findAnimatedMatch(null, '26A0')).toBeNull();
  });
});
