// The animated-emoji data file: its validated shape, the index over it and the lookup by hexcode.
import { mediaKey } from './media-key';

export interface AnimatedEmojiRecord {
  unicode: string;
  hexcode: string;
  /** Already a media key; never empty. */
  codepoint: string;
  label: string;
  tags: string[];
}

/** Category key → non-empty list of records, in the order of the file. */
export type AnimatedData = Readonly<Record<string, readonly AnimatedEmojiRecord[]>>;
export type AnimatedIndex = ReadonlyMap<string, AnimatedEmojiRecord>;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Missing, null, false, zero and empty all read as "". */
function textOf(value: unknown): string {
  return value ? String(value) : '';
}

function hasVisibleCodepoint(value: unknown): value is Record<string, unknown> & { codepoint: string } {
  return isPlainObject(value) && typeof value.codepoint === 'string' && value.codepoint.trim() !== '';
}

function toRecord(stored: Record<string, unknown> & { codepoint: string }): AnimatedEmojiRecord {
  return {
    unicode: textOf(stored.unicode),
    hexcode: textOf(stored.hexcode),
    codepoint: mediaKey(stored.codepoint),
    label: textOf(stored.label),
    tags: Array.isArray(stored.tags) ? stored.tags.map((tag) => String(tag)).filter((tag) => tag !== '') : [],
  };
}

/** The parsed file reduced to what the views use; null when nothing usable is left. */
export function validateAnimatedData(parsed: unknown): AnimatedData | null {
  if (!isPlainObject(parsed)) return null;
  // No prototype: a category named "__proto__" stays an ordinary member.
  const kept: Record<string, AnimatedEmojiRecord[]> = Object.create(null);
  let any = false;
  for (const [key, value] of Object.entries(parsed)) {
    if (!Array.isArray(value)) continue;
    const records = value
      .filter(hasVisibleCodepoint)
      .map(toRecord)
      .filter((record) => record.codepoint !== '');
    if (records.length === 0) continue;
    kept[key] = records;
    any = true;
  }
  return any ? kept : null;
}

/** Each record under its codepoint and its hexcode; the first record to claim a key keeps it. */
export function buildAnimatedIndex(data: AnimatedData): AnimatedIndex {
  const index = new Map<string, AnimatedEmojiRecord>();
  for (const records of Object.values(data)) {
    for (const record of records) {
      for (const key of [mediaKey(record.codepoint), mediaKey(record.hexcode)]) {
        if (key !== '' && !index.has(key)) index.set(key, record);
      }
    }
  }
  return index;
}

const indexCache = new WeakMap<AnimatedData, AnimatedIndex>();

/** The index of this data, built once however often the views ask. */
export function animatedIndexOf(data: AnimatedData): AnimatedIndex {
  let index = indexCache.get(data);
  if (!index) {
    index = buildAnimatedIndex(data);
    indexCache.set(data, index);
  }
  return index;
}

export function findAnimatedMatch(data: AnimatedData | null, hexcode: string): AnimatedEmojiRecord | null {
  if (!data) return null;
  return animatedIndexOf(data).get(mediaKey(hexcode)) ?? null;
}
