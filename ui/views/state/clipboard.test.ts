import { describe, expect, it } from 'vitest';
import { copyText, type ClipboardWriters } from './clipboard';

function writers(hostOk: boolean, webOk: boolean, calls: string[]): ClipboardWriters {
  return {
    host: async (text) => {
      calls.push(`host:${text}`);
      if (!hostOk) throw new Error('host_unavailable');
    },
    web: async (text) => {
      calls.push(`web:${text}`);
      if (!webOk) throw new Error('denied');
    },
  };
}

describe('copyText', () => {
  it.each([
    [true, false, true, ['host:😀']],
    [false, true, true, ['host:😀', 'web:😀']],
    [false, false, false, ['host:😀', 'web:😀']],
  ])('host ok %s, web ok %s → %s', async (hostOk, webOk, result, expectedCalls) => {
    const calls: string[] = [];
    expect(await copyText('😀', writers(hostOk, webOk, calls))).toBe(result);
    expect(calls).toEqual(expectedCalls);
  });
});
