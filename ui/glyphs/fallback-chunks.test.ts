import { describe, expect, it } from 'vitest';
import { CHUNK_MAP_PATH, loadChunkMap, parseChunkMap, type FetchJson } from './fallback-chunks';

const map = {
  chunks: [
    { variable: '--emoji-fallback-15-1', sequences: ['🐦‍🔥', '🍋‍🟩'] },
    { variable: '--emoji-fallback-flags', sequences: ['🇨🇳'] },
  ],
};

describe('the chunk map', () => {
  it("names each sequence's face, and none for a sequence the font does not carry", () => {
    const lookup = parseChunkMap(map)!;
    expect(['🐦‍🔥', '🍋‍🟩', '🇨🇳', '😀', '🐦'].map(lookup)).toEqual([
      '--emoji-fallback-15-1',
      '--emoji-fallback-15-1',
      '--emoji-fallback-flags',
      undefined,
      undefined,
    ]);
  });

  it.each([
    ['no chunks', {}],
    ['not an object', null],
    ['a chunk without sequences', { chunks: [{ variable: '--emoji-fallback-13-0' }] }],
    ['a sequence that is not text', { chunks: [{ variable: '--emoji-fallback-13-0', sequences: [1] }] }],
    // The name goes into a style rule as it is.
    ['a name that would end the rule', { chunks: [{ variable: '--x); } * { color: red', sequences: ['🫩'] }] }],
    ['a name of another property', { chunks: [{ variable: '--text-fonts', sequences: ['🫩'] }] }],
  ])('refuses %s', (_, data) => {
    expect(parseChunkMap(data)).toBeNull();
  });

  it.each([
    { name: 'the map', answer: { ok: true, status: 200, json: async () => map }, found: '--emoji-fallback-flags' },
    {
      name: 'an HTTP error',
      answer: { ok: false, status: 404, json: async () => map },
      error: 'emoji_fallback_chunks_http_404',
    },
    {
      name: 'another shape',
      answer: { ok: true, status: 200, json: async () => [] },
      error: 'invalid_emoji_fallback_chunks',
    },
    {
      name: 'a body that is not JSON',
      answer: { ok: true, status: 200, json: () => Promise.reject(new SyntaxError('Unexpected token')) },
      error: 'Unexpected token',
    },
  ])('loads $name', async ({ answer, found, error }) => {
    const urls: string[] = [];
    const fetchJson: FetchJson = async (url) => {
      urls.push(url);
      return answer;
    };
    const result = await loadChunkMap(fetchJson);
    expect(urls).toEqual([CHUNK_MAP_PATH]);
    if (found) expect('lookup' in result && result.lookup('🇨🇳')).toBe(found);
    else expect(result).toEqual({ error });
  });

  it('carries a failed request as an error', async () => {
    expect(await loadChunkMap(() => Promise.reject(new TypeError('Failed to fetch')))).toEqual({
      error: 'Failed to fetch',
    });
  });
});
