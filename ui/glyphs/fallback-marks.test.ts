import { describe, expect, it } from 'vitest';
import type { ChunkLookup } from './fallback-chunks';
import { createFallbackMarks, fallbackRule, quoteAttributeValue, splitMarked } from './fallback-marks';

const chunks: Record<string, string> = {
  '🐦‍🔥': '--emoji-fallback-15-1',
  '🍋‍🟩': '--emoji-fallback-15-1',
  '🫩': '--emoji-fallback-16-0-17-0',
  '🇨🇶': '--emoji-fallback-16-0-17-0',
  '🇨🇳': '--emoji-fallback-flags',
};
const chunkOf: ChunkLookup = (sequence) => chunks[sequence];

const fontRule = (selectors: string[], fonts: string) => `${selectors.join(',\n')} {\n  font-family: ${fonts};\n}\n`;
const cells = (...sequences: string[]) => sequences.map((s) => `:root.emoji-fallback [data-glyph="${s}"]`);
const linuxCells = (...sequences: string[]) =>
  sequences.map((s) => `:root.platform-linux.emoji-fallback [data-glyph="${s}"]`);
const linuxBox = (...sequences: string[]) =>
  `${linuxCells(...sequences).join(',\n')} {\n  display: inline-block;\n  width: var(--emoji-fallback-advance);\n  text-align: left;\n}\n`;
const systemAfter = 'var(--emoji-system-fonts), var(--text-fonts)';

describe('the fallback rule', () => {
  it.each([
    {
      name: 'one rule per chunk, each naming its own face, in order of first appearance',
      marked: ['🐦‍🔥', '🫩', '🍋‍🟩'],
      lookup: chunkOf,
      rule:
        fontRule(cells('🐦‍🔥', '🍋‍🟩'), `var(--emoji-fallback-15-1), ${systemAfter}`) +
        fontRule(cells('🫩'), `var(--emoji-fallback-16-0-17-0), ${systemAfter}`) +
        linuxBox('🐦‍🔥', '🫩', '🍋‍🟩'),
    },
    {
      // WebKitGTK would take a regional indicator pair from the system face in the list; a newer
      // flag has its own version's chunk.
      name: 'flags on Linux: their chunk and the text fonts only',
      marked: ['🇨🇳', '🐦‍🔥', '🇨🇶'],
      lookup: chunkOf,
      rule:
        fontRule(cells('🇨🇳'), `var(--emoji-fallback-flags), ${systemAfter}`) +
        fontRule(cells('🐦‍🔥'), `var(--emoji-fallback-15-1), ${systemAfter}`) +
        fontRule(cells('🇨🇶'), `var(--emoji-fallback-16-0-17-0), ${systemAfter}`) +
        linuxBox('🇨🇳', '🐦‍🔥', '🇨🇶') +
        fontRule(linuxCells('🇨🇳'), 'var(--emoji-fallback-flags), var(--text-fonts)') +
        fontRule(linuxCells('🇨🇶'), 'var(--emoji-fallback-16-0-17-0), var(--text-fonts)'),
    },
    {
      // The bundled font would only split it or swap in its pieces.
      name: 'a sequence the font does not carry: the system faces first, as in an unmarked cell',
      marked: ['🐘', '🐦‍🔥', '👨‍👩‍👦'],
      lookup: chunkOf,
      rule:
        fontRule(cells('🐘', '👨‍👩‍👦'), 'var(--emoji-system-fonts), var(--emoji-fallback), var(--text-fonts)') +
        fontRule(cells('🐦‍🔥'), `var(--emoji-fallback-15-1), ${systemAfter}`) +
        linuxBox('🐘', '🐦‍🔥', '👨‍👩‍👦'),
    },
    {
      name: 'without the map: every chunk first, as one face',
      marked: ['😀', '🐦‍🔥', '🇯🇵'],
      lookup: undefined,
      rule:
        fontRule(cells('😀', '🐦‍🔥', '🇯🇵'), `var(--emoji-fallback), ${systemAfter}`) +
        linuxBox('😀', '🐦‍🔥', '🇯🇵') +
        fontRule(linuxCells('🇯🇵'), 'var(--emoji-fallback), var(--text-fonts)'),
    },
    { name: 'nothing marked', marked: [], lookup: chunkOf, rule: '' },
  ])('$name', ({ marked, lookup, rule }) => {
    expect(fallbackRule(marked, lookup)).toBe(rule);
  });

  it.each([
    ['🫩', '"🫩"'],
    ['a"b', '"a\\"b"'],
    ['a\\b', '"a\\\\b"'],
    ['a\nb', '"a\\a b"'],
  ])('quotes %j as %s', (value, quoted) => {
    expect(quoteAttributeValue(value)).toBe(quoted);
  });
});

describe('marks', () => {
  it('writes the rule with the first mark and again only when a new sequence comes', () => {
    const host = { textContent: null as string | null };
    let hostsMade = 0;
    let changes = 0;
    const marks = createFallbackMarks(() => {
      hostsMade++;
      return host;
    });
    marks.subscribe(() => changes++);
    marks.add([]);
    expect(hostsMade).toBe(0);
    marks.add(['🫩', '🐦‍🔥']);
    marks.add(['🫩']);
    expect({ hostsMade, changes, list: marks.list() }).toEqual({ hostsMade: 1, changes: 1, list: ['🫩', '🐦‍🔥'] });
    expect(host.textContent).toContain('[data-glyph="🐦‍🔥"]');
    expect(marks.has('🫩') && !marks.has('😀')).toBe(true);
  });

  it('names the chunks once the map comes, writing the rule again', () => {
    const host = { textContent: null as string | null };
    let changes = 0;
    const marks = createFallbackMarks(() => host);
    marks.subscribe(() => changes++);
    marks.useChunks(chunkOf);
    expect({ changes, rule: host.textContent }).toEqual({ changes: 0, rule: null });
    marks.add(['🐦‍🔥']);
    expect(host.textContent).toBe(fallbackRule(['🐦‍🔥'], chunkOf));

    const early = createFallbackMarks(() => host);
    early.add(['🫩']);
    expect(host.textContent).toContain('var(--emoji-fallback), ');
    early.useChunks(chunkOf);
    expect(host.textContent).toBe(fallbackRule(['🫩'], chunkOf));
  });

  it.each([
    { text: '今天 🐦‍🔥 和 🫩 🍋‍🟩 😀', faces: 'var(--emoji-fallback-15-1), var(--emoji-fallback-16-0-17-0)' },
    { text: '🇨🇳🇨🇳 flags', faces: 'var(--emoji-fallback-flags)' },
    { text: '已复制 😀 🐦 🔥', faces: '' },
    { text: 'marked, not carried: 🐘', faces: '' },
    { text: '', faces: '' },
  ])('gives a text area the faces of the marked sequences it holds: $text', ({ text, faces }) => {
    const marks = createFallbackMarks(() => null);
    marks.add([...Object.keys(chunks), '🐘']);
    marks.useChunks(chunkOf);
    expect(marks.textFaces(text)).toBe(faces);
  });

  it('cuts free text at marked graphemes only, keeping a ZWJ sequence whole', () => {
    const marked = new Set(['🐦‍🔥', '🇨🇳']);
    expect(splitMarked('已复制 🐦‍🔥 和 🇨🇳🇨🇳!', (s) => marked.has(s))).toEqual([
      { text: '已复制 ', fallback: false },
      { text: '🐦‍🔥', fallback: true },
      { text: ' 和 ', fallback: false },
      { text: '🇨🇳', fallback: true },
      { text: '🇨🇳', fallback: true },
      { text: '!', fallback: false },
    ]);
    expect(splitMarked('🐦 🔥', (s) => marked.has(s))).toEqual([{ text: '🐦 🔥', fallback: false }]);
    expect(splitMarked('', () => true)).toEqual([]);
  });
});
