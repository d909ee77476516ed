// What the detail pane computes from a record and the favourites list.
import type { Catalogue, EmojiRecord } from '../../catalogue/types';
import type { ViewStorage } from '../state/storage-port';

export const TAGS_LIMIT = 10;

/** Chinese tags first, then English ones, duplicates kept; "无" when there are none. */
export function tagsLine(record: Pick<EmojiRecord, 'tagsZh' | 'tagsEn'>): string {
  const tags = [...record.tagsZh, ...record.tagsEn].slice(0, TAGS_LIMIT);
  return tags.length === 0 ? '无' : tags.join(' / ');
}

/** Taken out wherever it occurs, or put in front of the whole list. */
export function toggledFavorites(list: readonly string[], hexcode: string): string[] {
  return list.includes(hexcode) ? list.filter((entry) => entry !== hexcode) : [hexcode, ...list];
}

/**
 * The heart: wait for the list to be read (once per run), then commit the toggled list, which shows
 * at once and is written to the store. The toggle works on the list current when the wait ends, so
 * clicks made during the first read each count. An unreadable list changes nothing.
 */
export async function toggleFavorite(
  storage: Pick<ViewStorage, 'loadFavorites' | 'commitFavorites' | 'currentValues'>,
  hexcode: string,
): Promise<string[] | null> {
  try {
    await storage.loadFavorites();
  } catch {
    return null;
  }
  const next = toggledFavorites(storage.currentValues().favorites, hexcode);
  storage.commitFavorites(next);
  return next;
}

// The record the pane's type sample shows: the first with skin tones, so the sample holds every part
// of the pane, looked for category by category so that only the categories before it are made.
export function sampleRecord(catalogue: Pick<Catalogue, 'categories' | 'listByGroup'>): EmojiRecord | undefined {
  let first: EmojiRecord | undefined;
  for (const { group } of catalogue.categories) {
    const records = catalogue.listByGroup(group);
    first ??= records[0];
    const withSkins = records.find((record) => record.skins.length > 0);
    if (withSkins) return withSkins;
  }
  return first;
}
