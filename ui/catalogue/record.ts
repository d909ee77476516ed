// The one place catalogue records are made, so that every record has the same fields in the same
// order (which also keeps them one object shape for the engine).

import type { EmojiRecord } from './types';
import { normalizeSearchText } from './normalize';

export type RecordFields = Omit<EmojiRecord, 'skins' | 'searchText'>;

/** The one text a record is searched by: its names, tags, shortcodes, emoji and hexcode run together. */
export function searchTextOf(record: RecordFields): string {
  return normalizeSearchText(
    [
      record.emoji,
      record.hexcode,
      record.labelEn,
      record.labelZh,
      ...record.tagsEn,
      ...record.tagsZh,
      ...record.shortcodes,
    ].join(' '),
  );
}

/** `searchText` may come ready-made from the prepared table; it is then what `searchTextOf` gives. */
export function createRecord(
  fields: RecordFields,
  skins: EmojiRecord[],
  searchText = searchTextOf(fields),
): EmojiRecord {
  return {
    emoji: fields.emoji,
    hexcode: fields.hexcode,
    group: fields.group,
    groupKey: fields.groupKey,
    order: fields.order,
    labelEn: fields.labelEn,
    labelZh: fields.labelZh,
    tagsEn: fields.tagsEn,
    tagsZh: fields.tagsZh,
    shortcodes: fields.shortcodes,
    skins,
    searchText,
  };
}

/**
 * A record whose skin variants are made on first read of `skins`: most runs look at few of them,
 * and making all 2,030 is most of the start-up build. Same fields, same order as `createRecord`.
 */
export function createRecordWithLazySkins(
  fields: RecordFields,
  makeSkins: () => EmojiRecord[],
  searchText = searchTextOf(fields),
): EmojiRecord {
  const settle = (skins: EmojiRecord[]) =>
    Object.defineProperty(record, 'skins', { value: skins, writable: true, enumerable: true, configurable: true });
  const record: EmojiRecord = {
    emoji: fields.emoji,
    hexcode: fields.hexcode,
    group: fields.group,
    groupKey: fields.groupKey,
    order: fields.order,
    labelEn: fields.labelEn,
    labelZh: fields.labelZh,
    tagsEn: fields.tagsEn,
    tagsZh: fields.tagsZh,
    shortcodes: fields.shortcodes,
    get skins(): EmojiRecord[] {
      const skins = makeSkins();
      settle(skins);
      return skins;
    },
    set skins(skins: EmojiRecord[]) {
      settle(skins);
    },
    searchText,
  };
  return record;
}
