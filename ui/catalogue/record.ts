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

export function createRecord(fields: RecordFields, skins: EmojiRecord[]): EmojiRecord {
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
    searchText: searchTextOf(fields),
  };
}
