// What each stored value looks like once read back: defaults, how a stored value of unknown
// shape is cleaned, and how a change made before the stored value arrived is merged with it.
// Pure functions, so the rules can be checked without a store.

import type { FeatureVisibility, OptimizerHistoryEntry, Preferences, SkinTone } from './types';

export type { Preferences, SkinTone } from './types';

export const RECENT_LIMIT = 60;
export const HISTORY_LIMIT = 50;

export const EMOJI_SIZE_DEFAULT = 31;
export const EMOJI_SIZE_MIN = 24;
export const EMOJI_SIZE_MAX = 48;

export const STORE_KEYS = {
  favorites: 'favorites',
  recentEmojis: 'recentEmojis',
  featureVisibility: 'featureVisibility',
  optimizerHistory: 'optimizerHistory',
  emojiSize: 'emojiSize',
  pinyinSearch: 'pinyinSearch',
  keepRunning: 'keepRunning',
  summonShortcut: 'summonShortcut',
  pasteBack: 'pasteBack',
  restoreClipboard: 'restoreClipboard',
  skinTone: 'skinTone',
} as const;

/** Pinyin search is on unless the user switched it off. */
export const PINYIN_SEARCH_DEFAULT = true;

/** The five skin tone modifiers, lightest first, as hexcodes. */
export const SKIN_TONES: readonly Exclude<SkinTone, ''>[] = ['1F3FB', '1F3FC', '1F3FD', '1F3FE', '1F3FF'];

/** Super+Alt+E: neither GNOME, KDE Plasma nor Windows binds it, and it holds no AltGr (Ctrl+Alt). */
export const DEFAULT_SUMMON_SHORTCUT = 'Super+Alt+E';

export const PREFERENCE_DEFAULTS: Readonly<Preferences> = {
  keepRunning: false,
  summonShortcut: DEFAULT_SUMMON_SHORTCUT,
  pasteBack: false,
  restoreClipboard: false,
  skinTone: '',
};

export const PREFERENCE_FIELDS = Object.keys(PREFERENCE_DEFAULTS) as (keyof Preferences)[];

/** A stored value of the setting's own kind, else the setting's default. */
export function cleanPreference<K extends keyof Preferences>(field: K, stored: unknown): Preferences[K] {
  const fallback = PREFERENCE_DEFAULTS[field];
  if (field === 'skinTone')
    return (stored === '' || SKIN_TONES.includes(stored as never) ? stored : fallback) as Preferences[K];
  return (typeof stored === typeof fallback ? stored : fallback) as Preferences[K];
}

export function defaultFeatureVisibility(): FeatureVisibility {
  return { recent: true, favorites: true, optimizer: true };
}

function isJsonObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Keeps the entries that are non-empty texts, in order; repeats stay. */
export function cleanHexcodeList(stored: unknown): string[] {
  if (!Array.isArray(stored)) return [];
  return stored.filter((entry): entry is string => typeof entry === 'string' && entry.length > 0);
}

export function cleanRecentList(stored: unknown): string[] {
  return cleanHexcodeList(stored).slice(0, RECENT_LIMIT);
}

/** History entries are passed through unexamined; only the length is bounded. */
export function cleanOptimizerHistory(stored: unknown): OptimizerHistoryEntry[] {
  return Array.isArray(stored) ? (stored.slice(0, HISTORY_LIMIT) as OptimizerHistoryEntry[]) : [];
}

/** Stored members are laid over the defaults, members of other names included. */
export function cleanFeatureVisibility(stored: unknown): FeatureVisibility {
  const record = defaultFeatureVisibility();
  return isJsonObject(stored) ? { ...record, ...stored } : record;
}

/** Only a stored false switches pinyin search off; a missing or malformed value leaves it on. */
export function cleanPinyinSearch(stored: unknown): boolean {
  return typeof stored === 'boolean' ? stored : PINYIN_SEARCH_DEFAULT;
}

/** This run's entries first, then the stored ones; each hexcode kept at its first occurrence. */
export function mergeHexcodeLists(current: readonly string[], stored: readonly string[]): string[] {
  const seen = new Set<string>();
  const merged: string[] = [];
  for (const hexcode of [...current, ...stored]) {
    if (seen.has(hexcode)) continue;
    seen.add(hexcode);
    merged.push(hexcode);
  }
  return merged;
}

export function mergeRecentLists(current: readonly string[], stored: readonly string[]): string[] {
  return mergeHexcodeLists(current, stored).slice(0, RECENT_LIMIT);
}

export function mergeOptimizerHistory(
  current: readonly OptimizerHistoryEntry[],
  stored: readonly OptimizerHistoryEntry[],
): OptimizerHistoryEntry[] {
  const kept = current.slice(0, HISTORY_LIMIT);
  const ids = new Set(kept.map((entry) => entry?.id));
  const older = stored.filter((entry) => !ids.has((entry as Partial<OptimizerHistoryEntry> | null)?.id as string));
  return [...kept, ...older].slice(0, HISTORY_LIMIT);
}

/** The hexcode in front, its earlier occurrence removed, at most 60 entries. */
export function withRecentInFront(current: readonly string[], hexcode: string): string[] {
  return [hexcode, ...current.filter((entry) => entry !== hexcode)].slice(0, RECENT_LIMIT);
}

/** Into the range of 24 to 48 px; fractions stay, since only out-of-range values are our business. */
export function clampEmojiSize(size: number): number {
  return Math.min(EMOJI_SIZE_MAX, Math.max(EMOJI_SIZE_MIN, size));
}

/** A saved size as the view may use it: anything that is not a number, or 0, gives the default. */
export function normaliseSavedEmojiSize(saved: unknown): number {
  const size = Number(saved);
  if (Number.isNaN(size) || size === 0) return EMOJI_SIZE_DEFAULT;
  return clampEmojiSize(size);
}
