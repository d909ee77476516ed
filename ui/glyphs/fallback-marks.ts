// The sequences that draw from the bundled emoji font first, because the system's own font has
// their pieces but draws them wrongly. Elements showing one glyph carry it in `data-glyph`; one
// generated style sheet reaches them all, so cells already on screen change in place and no view
// renders again. Free text (toasts, results) wraps such graphemes in a marked span with the same
// data-glyph. Each sequence names the face of its own chunk of the font (fallback-chunks.ts), so
// the engine fetches only the chunks of what is marked.

import type { ChunkLookup } from './fallback-chunks';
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
  /**
   * The bundled faces for a text area that holds marked graphemes (a family list for
   * --emoji-fallback-text): the chunks of those it holds; '' when it holds none the font carries.
   */
  textFaces(text: string): string;
  /** Names each sequence's own chunk from now on; the style rule is written again. */
  useChunks(lookup: ChunkLookup): void;
  subscribe(listener: () => void): () => void;
}

/** Every chunk at once, as one face would be named: before the map comes, or when it cannot. */
const ALL_CHUNKS = '--emoji-fallback';
const noMap: ChunkLookup = () => ALL_CHUNKS;
// A marked sequence the bundled font does not carry (the map names no chunk): first in the list the
// font could only split it or swap in its pieces, so it keeps the order of an unmarked cell.
const NOT_CARRIED = '';

/** `data-glyph` values inside a double-quoted CSS string: only quotes, backslashes and line ends need escaping. */
export function quoteAttributeValue(value: string): string {
  return `"${value.replace(/[\\"]/g, (char) => `\\${char}`).replace(/[\n\r\f]/g, (char) => `\\${char.charCodeAt(0).toString(16)} `)}"`;
}

/** The sequences by the custom property of their chunk's face, in order of first appearance. */
function byChunk(sequences: readonly string[], chunkOf: ChunkLookup): Map<string, string[]> {
  const groups = new Map<string, string[]>();
  for (const sequence of sequences) {
    const variable = chunkOf(sequence) ?? NOT_CARRIED;
    const group = groups.get(variable);
    if (group) group.push(sequence);
    else groups.set(variable, [sequence]);
  }
  return groups;
}

/**
 * The same declarations as the marked class in style/base.css, for elements keyed by data-glyph,
 * with each sequence's own chunk in place of the whole font: a face is fetched whole as soon as one
 * element uses it. A sequence the font does not carry keeps the system's faces first.
 *
 * Flags on Linux leave the system's emoji faces out: WebKitGTK draws a regional indicator pair
 * from a colour bitmap face of the list when it has both letters, ahead of the bundled SVG face
 * named first, and so keeps the system font's question-mark flag. The bundled font carries every
 * flag.
 */
export function fallbackRule(sequences: readonly string[], chunkOf: ChunkLookup = noMap): string {
  if (sequences.length === 0) return '';
  const selectors = (root: string, list: readonly string[]) =>
    list.map((sequence) => `${root} [data-glyph=${quoteAttributeValue(sequence)}]`).join(',\n');
  const rules = (root: string, list: readonly string[], fonts: (face: string) => string) =>
    [...byChunk(list, chunkOf)]
      .map(([face, group]) => `${selectors(root, group)} {\n  font-family: ${fonts(face)};\n}\n`)
      .join('');
  return (
    rules(':root.emoji-fallback', sequences, (face) =>
      face === NOT_CARRIED
        ? 'var(--emoji-system-fonts), var(--emoji-fallback), var(--text-fonts)'
        : `var(${face}), var(--emoji-system-fonts), var(--text-fonts)`,
    ) +
    `${selectors(':root.platform-linux.emoji-fallback', sequences)} {\n  display: inline-block;\n  width: var(--emoji-fallback-advance);\n  text-align: left;\n}\n` +
    rules(
      ':root.platform-linux.emoji-fallback',
      sequences.filter(isLetterFlag),
      (face) => `var(${face === NOT_CARRIED ? ALL_CHUNKS : face}), var(--text-fonts)`,
    )
  );
}

// Made on the first text to split (a toast), not when the script loads: making a segmenter loads
// the engine's locale data, about 8 ms before the first render in WebKitGTK.
let segmenter: Intl.Segmenter | null | undefined;
const graphemeSegmenter = () =>
  (segmenter ??=
    typeof Intl.Segmenter === 'function' ? new Intl.Segmenter(undefined, { granularity: 'grapheme' }) : null);

export function splitMarked(text: string, has: (sequence: string) => boolean): GlyphSegment[] {
  const segments: GlyphSegment[] = [];
  const segmenter = graphemeSegmenter();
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
  let chunkOf = noMap;
  const listeners = new Set<() => void>();
  const has = (sequence: string) => marked.has(sequence);
  const changed = () => {
    styleHost ??= makeStyleHost();
    if (styleHost) styleHost.textContent = fallbackRule([...marked], chunkOf);
    for (const listener of listeners) listener();
  };
  return {
    has,
    add(sequences) {
      const before = marked.size;
      for (const sequence of sequences) marked.add(sequence);
      if (marked.size !== before) changed();
    },
    list: () => [...marked],
    segments: (text) => splitMarked(text, has),
    textFaces(text) {
      const held = splitMarked(text, has).flatMap((segment) => (segment.fallback ? [segment.text] : []));
      return [...byChunk(held, chunkOf).keys()]
        .filter((face) => face !== NOT_CARRIED)
        .map((face) => `var(${face})`)
        .join(', ');
    },
    useChunks(lookup) {
      chunkOf = lookup;
      if (marked.size > 0) changed();
    },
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
