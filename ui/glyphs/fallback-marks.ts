// The sequences that draw from the bundled emoji font first, because the system's own font has
// their pieces but draws them wrongly. Elements showing one glyph carry it in `data-glyph`; one
// generated style rule reaches them all, so cells already on screen change in place and no view
// renders again. Free text (toasts, results) wraps such graphemes in a marked span with the same
// data-glyph.

import { isLetterFlag } from './judge';

export const FALLBACK_CLASS = 'emoji-fallback-first';

export interface GlyphSegment {
  text: string;
  fallback: boolean;
}

export interface FallbackMarks {
  has(sequence: string): boolean;
  /** Adds sequences; the style rule is written again only when something new came. */
  add(sequences: Iterable<string>): void;
  list(): string[];
  /** Text cut where a marked grapheme starts and ends. */
  segments(text: string): GlyphSegment[];
  subscribe(listener: () => void): () => void;
}

/** `data-glyph` values inside a double-quoted CSS string: only quotes, backslashes and line ends need escaping. */
export function quoteAttributeValue(value: string): string {
  return `"${value.replace(/[\\"]/g, (char) => `\\${char}`).replace(/[\n\r\f]/g, (char) => `\\${char.charCodeAt(0).toString(16)} `)}"`;
}

/**
 * The same declarations as the marked class in style/base.css, for elements keyed by data-glyph.
 * Flags on Linux leave the system's emoji faces out: WebKitGTK draws a regional indicator pair from
 * a colour bitmap face of the list when it has both letters, ahead of the bundled SVG face named
 * first, and so keeps the system font's question-mark flag. The bundled font carries every flag.
 */
export function fallbackRule(sequences: readonly string[]): string {
  if (sequences.length === 0) return '';
  const selectors = (root: string, list: readonly string[] = sequences) =>
    list.map((sequence) => `${root} [data-glyph=${quoteAttributeValue(sequence)}]`).join(',\n');
  const flags = sequences.filter(isLetterFlag);
  return (
    `${selectors(':root.emoji-fallback')} {\n  font-family: var(--emoji-fallback), var(--emoji-system-fonts), var(--text-fonts);\n}\n` +
    `${selectors(':root.platform-linux.emoji-fallback')} {\n  display: inline-block;\n  width: var(--emoji-fallback-advance);\n  text-align: left;\n}\n` +
    (flags.length === 0
      ? ''
      : `${selectors(':root.platform-linux.emoji-fallback', flags)} {\n  font-family: var(--emoji-fallback), var(--text-fonts);\n}\n`)
  );
}

const segmenter =
  typeof Intl.Segmenter === 'function' ? new Intl.Segmenter(undefined, { granularity: 'grapheme' }) : null;

export function splitMarked(text: string, has: (sequence: string) => boolean): GlyphSegment[] {
  const segments: GlyphSegment[] = [];
  if (!segmenter) return text === '' ? segments : [{ text, fallback: false }];
  for (const { segment } of segmenter.segment(text)) {
    const fallback = has(segment);
    const last = segments.at(-1);
    if (last && last.fallback === fallback && !fallback) last.text += segment;
    else segments.push({ text: segment, fallback });
  }
  return segments;
}

export interface StyleHost {
  textContent: string | null;
}

/** `makeStyleHost` gives what receives the generated rule, on the first mark; null where there is no document. */
export function createFallbackMarks(makeStyleHost: () => StyleHost | null): FallbackMarks {
  const marked = new Set<string>();
  let styleHost: StyleHost | null = null;
  const listeners = new Set<() => void>();
  const has = (sequence: string) => marked.has(sequence);
  return {
    has,
    add(sequences) {
      const before = marked.size;
      for (const sequence of sequences) marked.add(sequence);
      if (marked.size === before) return;
      styleHost ??= makeStyleHost();
      if (styleHost) styleHost.textContent = fallbackRule([...marked]);
      for (const listener of listeners) listener();
    },
    list: () => [...marked],
    segments: (text) => splitMarked(text, has),
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

function documentStyleHost(): HTMLStyleElement | null {
  if (typeof document === 'undefined') return null;
  const style = document.createElement('style');
  style.dataset.glypheryFallback = '';
  document.head.append(style);
  return style;
}

let shared: FallbackMarks | null = null;

/** The page's marks; its style element is made with the first mark (detection runs after the first paint). */
export function fallbackMarks(): FallbackMarks {
  shared ??= createFallbackMarks(documentStyleHost);
  return shared;
}
