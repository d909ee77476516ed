import { describe, expect, it, vi } from 'vitest';
import { formatHistoryTime, newHistoryId, withHistoryEntry } from './history';
import { historyEntries } from './testing/optimizer-setup';

const entry = (input: string, output: string, createdAt = 5000) => ({
  id: `${createdAt}-zzzzzz`,
  input,
  output,
  createdAt,
});

describe('history ids', () => {
  it('are the time, "-" and six characters from 0-9a-z', () => {
    expect(newHistoryId(1735795500000)).toMatch(/^1735795500000-[0-9a-z]{6}$/);
    expect(newHistoryId(7, () => 0)).toBe('7-000000');
    expect(newHistoryId(7, () => 0.9999999)).toBe('7-zzzzzz');
  });
});

describe('adding to the history', () => {
  it('removes every earlier entry with the same input and output and puts the new one in front', () => {
    const list = [entry('a', 'A', 3), entry('b', 'B', 2), entry('a', 'A', 1)];
    const added = entry('a', 'A', 9);
    expect(withHistoryEntry(list, added)).toEqual([added, entry('b', 'B', 2)]);
  });

  it('keeps an entry with the same input but another output', () => {
    const list = [entry('a', 'A1', 1)];
    expect(withHistoryEntry(list, entry('a', 'A2', 2)).map((e) => e.output)).toEqual(['A2', 'A1']);
  });

  it('keeps at most 50 entries, dropping the oldest', () => {
    const list = historyEntries(50);
    const next = withHistoryEntry(list, entry('new', 'NEW'));
    expect(next).toHaveLength(50);
    expect(next[0].input).toBe('new');
    expect(next[49]).toEqual(list[48]);
    expect(next).not.toContainEqual(list[49]);
  });

  it('tolerates stored entries of unexpected shape', () => {
    const odd = [null, { id: 'x' }] as never[];
    expect(withHistoryEntry(odd, entry('a', 'A'))).toHaveLength(3);
  });
});

describe('formatHistoryTime', () => {
  it.each([
    [new Date(2025, 0, 2, 13, 45, 59).getTime(), '2025/01/02 13:45'],
    [new Date(2024, 11, 31, 0, 5).getTime(), '2024/12/31 00:05'],
    [new Date(2025, 9, 10, 23, 59).getTime(), '2025/10/10 23:59'],
  ])('writes %d as %s in local time', (ms, text) => {
    expect(formatHistoryTime(ms)).toBe(text);
  });

  it.each([undefined, null, 0, Number.NaN])('writes "暂无" for %s', (ms) => {
    expect(formatHistoryTime(ms)).toBe('暂无');
  });

  it('makes its formatter on first use, not when the script loads', async () => {
    const RealFormat = Intl.DateTimeFormat;
    let made = 0;
    Intl.DateTimeFormat = function (...args: ConstructorParameters<typeof Intl.DateTimeFormat>) {
      made++;
      return new RealFormat(...args);
    } as typeof Intl.DateTimeFormat;
    try {
      vi.resetModules();
      const fresh = await import('./history');
      expect(made).toBe(0);
      expect(fresh.formatHistoryTime(new Date(2025, 0, 2, 13, 45).getTime())).toBe('2025/01/02 13:45');
      fresh.formatHistoryTime(new Date(2025, 0, 3, 13, 45).getTime());
      expect(made).toBe(1);
    } finally {
      Intl.DateTimeFormat = RealFormat;
    }
  });
});
