import { describe, expect, it } from 'vitest';
import {
  cleanFeatureVisibility,
  cleanHexcodeList,
  cleanOptimizerHistory,
  cleanPinyinSearch,
  cleanRecentList,
  mergeOptimizerHistory,
  mergeRecentLists,
  normaliseSavedEmojiSize,
  withRecentInFront,
} from './values';
import type { OptimizerHistoryEntry } from './types';

const hexcodes = (count: number, prefix = 'S'): string[] => Array.from({ length: count }, (_, i) => `${prefix}${i}`);
const entry = (id: string): OptimizerHistoryEntry => ({ id, input: `in ${id}`, output: `out ${id}`, createdAt: 1 });

describe('cleaning stored values', () => {
  it.each([
    [false, false],
    [true, true],
    [undefined, true],
    [null, true],
    ['false', true],
    [0, true],
    [{ on: false }, true],
  ])('reads a stored pinyin setting %j as %j: only false switches it off', (stored, on) => {
    expect(cleanPinyinSearch(stored)).toBe(on);
  });

  it('keeps the non-empty texts of a favourites list, repeats included', () => {
    expect(cleanHexcodeList(['1F600', '', 7, '1F600'])).toEqual(['1F600', '1F600']);
  });

  it.each([null, 'text', 3, { 0: '1F600' }])('turns a stored %j that is not a list into an empty list', (stored) => {
    expect(cleanHexcodeList(stored)).toEqual([]);
    expect(cleanOptimizerHistory(stored)).toEqual([]);
  });

  it('bounds the recent list after dropping bad entries', () => {
    const stored = [null, ...hexcodes(70)];
    expect(cleanRecentList(stored)).toEqual(hexcodes(60));
  });

  it('keeps the first 50 history entries without examining them', () => {
    const stored = [42, ...Array.from({ length: 60 }, (_, i) => entry(`e${i}`))];
    const cleaned = cleanOptimizerHistory(stored);
    expect(cleaned).toHaveLength(50);
    expect(cleaned[0]).toBe(42);
  });

  it('lays a stored visibility record over the defaults, keeping members of other names', () => {
    expect(cleanFeatureVisibility({ recent: false })).toEqual({ recent: false, favorites: true, optimizer: true });
    expect(cleanFeatureVisibility({ optimizer: false, extra: 1 })).toEqual({
      recent: true,
      favorites: true,
      optimizer: false,
      extra: 1,
    });
  });

  it.each([null, [false, false], 'x', false])('ignores a stored visibility %j that is not an object', (stored) => {
    expect(cleanFeatureVisibility(stored)).toEqual({ recent: true, favorites: true, optimizer: true });
  });
});

describe('merging a change made before the load', () => {
  it('puts this run’s recent copies in front of the stored ones, without repeats, at most 60', () => {
    const merged = mergeRecentLists(['A', 'S3', 'B'], hexcodes(60));
    expect(merged).toHaveLength(60);
    expect(merged.slice(0, 6)).toEqual(['A', 'S3', 'B', 'S0', 'S1', 'S2']);
    expect(merged).not.toContain('S58');
  });

  it('adds the stored history entries whose ids are new, after the current ones', () => {
    const merged = mergeOptimizerHistory([entry('n'), entry('a')], [entry('a'), entry('b')]);
    expect(merged.map((e) => e.id)).toEqual(['n', 'a', 'b']);
    expect(merged[1]).toEqual(entry('a'));
    const long = mergeOptimizerHistory(
      Array.from({ length: 49 }, (_, i) => entry(`c${i}`)),
      [entry('x'), entry('y')],
    );
    expect(long.map((e) => e.id).slice(-1)).toEqual(['x']);
  });
});

describe('recent list push', () => {
  it('moves a repeated copy to the front and drops the oldest beyond 60', () => {
    expect(withRecentInFront(['A', 'B', 'C'], 'B')).toEqual(['B', 'A', 'C']);
    const full = hexcodes(60);
    const pushed = withRecentInFront(full, 'NEW');
    expect(pushed).toHaveLength(60);
    expect(pushed[0]).toBe('NEW');
    expect(pushed).not.toContain('S59');
  });
});

describe('saved emoji size', () => {
  it.each([
    [100, 48],
    [10, 24],
    ['abc', 31],
    [0, 31],
    [null, 31],
    [40, 40],
    ['36', 36],
    [30.5, 30.5],
    [-5, 24],
  ])('reads %j as %d', (saved, size) => {
    expect(normaliseSavedEmojiSize(saved)).toBe(size);
  });
});
