import { describe, expect, it } from 'vitest';
import { createFallbackMarks, fallbackRule, quoteAttributeValue, splitMarked } from './fallback-marks';

describe('the fallback rule', () => {
  it('names each marked sequence by its data-glyph value', () => {
    expect(fallbackRule(['🐦‍🔥', '🇨🇳'])).toBe(
      ':root.emoji-fallback [data-glyph="🐦‍🔥"],\n:root.emoji-fallback [data-glyph="🇨🇳"] {\n' +
        '  font-family: var(--emoji-fallback), var(--emoji-system-fonts), var(--text-fonts);\n}\n' +
        ':root.platform-linux.emoji-fallback [data-glyph="🐦‍🔥"],\n:root.platform-linux.emoji-fallback [data-glyph="🇨🇳"] {\n' +
        '  display: inline-block;\n  width: var(--emoji-fallback-advance);\n  text-align: left;\n}\n' +
        // WebKitGTK would take a regional indicator pair from the system face in the list.
        ':root.platform-linux.emoji-fallback [data-glyph="🇨🇳"] {\n  font-family: var(--emoji-fallback), var(--text-fonts);\n}\n',
    );
    expect(fallbackRule(['🫩'])).not.toContain('var(--emoji-fallback), var(--text-fonts)');
    expect(fallbackRule([])).toBe('');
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
