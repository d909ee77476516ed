// The compact table embedded in the interface: base records already joined, filtered and sorted at
// build time, one text per category, so that the start-up build reads only the first category and
// the others are read when first asked for. A category's names, tags and shortcodes are one text of
// fields, which is also what its search texts are made from in one pass; skin variants are kept
// short (groups, shortcodes, most names and the search texts follow from their base) and made only
// when first read.

import type { EmojiRecord } from './types';
import type { DatasetRecord } from './datasets';
import { groups } from './tables';
import { createRecord, createRecordWithLazySkins, type RecordFields } from './record';
import { normalizeSearchText } from './normalize';
import type { PinyinColumn } from './pinyin-column';

/**
 * One category's records. `texts`: per record its emoji, hexcode, English name, Chinese name,
 * English tags, Chinese tags and shortcodes, then RECORD_END, each ended by FIELD_END.
 * `shape`: five numbers per record: the step of `order` from the previous record, the number of
 * English tags, of Chinese tags, of shortcodes and of skin variants. `skins`: the category's skin
 * variants in record order, each ended by FIELD_END: the emoji, or the emoji, SKIN_LABEL and its
 * English name when that does not follow the usual pattern.
 */
export interface PreparedGroup {
  group: number;
  count: number;
  /** The `order` of the record just before the category (0 for the first category). */
  orderBefore: number;
  texts: string;
  /**
   * The records' search texts, each ended by RECORD_END, ready-made for the category that start-up
   * makes (the first): normalising its text would be a third of that build. Others leave it out.
   */
  searchTexts?: string;
  shape: number[];
  skins: string;
}

export interface PreparedTable {
  /** English names of skin tones 1 (light) to 5 (dark). */
  toneNames: string[];
  /** The categories' records in catalogue order. */
  groups: PreparedGroup[];
  /** Pinyin search forms of all records in catalogue order; its own encoding (pinyin-column.ts). */
  pinyin: PinyinColumn;
}

/** A skin variant as the encoder sees it: its emoji, or its emoji and English name when that is not the derived one. */
export type PreparedSkin = string | [emoji: string, labelEn: string];

// A tab ends a field: search normalisation removes it, as it removes the spaces that join the
// parts of a search text, so a category's search texts are its normalised text cut at RECORD_END,
// which normalisation keeps. None of the three occurs in the data (the encoder checks).
const FIELD_END = '\t';
const RECORD_END = '\u001e';
const SKIN_LABEL = '\u001f';
const SHAPE_WIDTH = 5;

const FIRST_TONE_MODIFIER = 0x1f3fb;
const LAST_TONE_MODIFIER = 0x1f3ff;
const VARIATION_SELECTOR_16 = 0xfe0f;

/** Hexcode of an emoji text; a lone code point drops its trailing U+FE0F, as the datasets spell it. */
export function hexcodeOf(emoji: string): string {
  // A plain loop: this runs for every record at start, before the engine has compiled anything.
  let hexcode = '';
  let codePoints = 0;
  for (let i = 0; i < emoji.length; i++) {
    let cp = emoji.charCodeAt(i);
    if (cp >= 0xd800 && cp <= 0xdbff && i + 1 < emoji.length) {
      const low = emoji.charCodeAt(i + 1);
      if (low >= 0xdc00 && low <= 0xdfff) {
        cp = (cp - 0xd800) * 0x400 + (low - 0xdc00) + 0x10000;
        i++;
      }
    }
    codePoints++;
    if (codePoints === 2 && cp === VARIATION_SELECTOR_16 && i === emoji.length - 1) break;
    const hex = cp.toString(16).toUpperCase();
    hexcode += (codePoints > 1 ? '-' : '') + (hex.length < 4 ? '0000'.slice(hex.length) + hex : hex);
  }
  return hexcode;
}

/** Tone numbers (1–5) in the order they occur; a tone repeated throughout counts once. */
function tonesOf(emoji: string): number[] {
  const tones: number[] = [];
  for (const char of emoji) {
    const cp = char.codePointAt(0)!;
    if (cp >= FIRST_TONE_MODIFIER && cp <= LAST_TONE_MODIFIER) tones.push(cp - FIRST_TONE_MODIFIER + 1);
  }
  return tones.every((tone) => tone === tones[0]) ? tones.slice(0, 1) : tones;
}

function derivedSkinLabel(baseLabel: string, tones: number[], toneNames: readonly string[]): string {
  return `${baseLabel}: ${tones.map((tone) => toneNames[tone - 1]).join(', ')}`;
}

/** The English tone names as the English dataset gives them (skin-tone modifier records). */
export function toneNamesFrom(english: readonly DatasetRecord[]): string[] {
  return [0, 1, 2, 3, 4].map((offset) => {
    const hexcode = (FIRST_TONE_MODIFIER + offset).toString(16).toUpperCase();
    const label = english.find((record) => record.hexcode === hexcode)?.label;
    if (typeof label !== 'string' || label === '') throw new Error(`no English name for skin tone ${hexcode}`);
    return label;
  });
}

function checkedField(text: string): string {
  if (text.includes(FIELD_END) || text.includes(RECORD_END) || text.includes(SKIN_LABEL)) {
    throw new Error(`catalogue text ${JSON.stringify(text)} holds a separator of the prepared table`);
  }
  return text;
}

export function encodePreparedTable(
  records: readonly EmojiRecord[],
  toneNames: string[],
  pinyin: PinyinColumn,
): PreparedTable {
  const prepared: PreparedGroup[] = [];
  let previousOrder = 0;
  for (const record of records) {
    let current = prepared[prepared.length - 1];
    if (!current || current.group !== record.group) {
      current = { group: record.group, count: 0, orderBefore: previousOrder, texts: '', shape: [], skins: '' };
      prepared.push(current);
    }
    current.count += 1;
    const fields = [
      record.emoji,
      record.hexcode,
      record.labelEn,
      record.labelZh,
      ...record.tagsEn,
      ...record.tagsZh,
      ...record.shortcodes,
    ];
    current.texts += fields.map((field) => checkedField(field) + FIELD_END).join('') + RECORD_END + FIELD_END;
    current.shape.push(
      record.order - previousOrder,
      record.tagsEn.length,
      record.tagsZh.length,
      record.shortcodes.length,
      record.skins.length,
    );
    previousOrder = record.order;
    for (const skin of record.skins) {
      const derived = derivedSkinLabel(record.labelEn, tonesOf(skin.emoji), toneNames);
      const own = skin.labelEn === derived ? '' : SKIN_LABEL + checkedField(skin.labelEn);
      current.skins += checkedField(skin.emoji) + own + FIELD_END;
    }
  }
  const first = prepared[0];
  if (first) first.searchTexts = searchTextsOf(first.texts);
  return { toneNames, groups: prepared, pinyin };
}

/** A category's search texts from its text, each ended by RECORD_END. */
function searchTextsOf(texts: string): string {
  return normalizeSearchText(texts);
}

// A skin variant has no Chinese name or tags, and borrows its base's English tags: its search text
// is its own short parts around the base's normalised tags, which are worked out once per base.
function decodeSkin(
  skin: PreparedSkin,
  base: EmojiRecord,
  baseTagsText: string,
  toneNames: readonly string[],
): EmojiRecord {
  const emoji = typeof skin === 'string' ? skin : skin[0];
  const tones = tonesOf(emoji);
  const toneSuffix = `_tone${tones.join('-')}`;
  const fields: RecordFields = {
    emoji,
    hexcode: hexcodeOf(emoji),
    group: base.group,
    groupKey: base.groupKey,
    order: base.order,
    labelEn: typeof skin === 'string' ? derivedSkinLabel(base.labelEn, tones, toneNames) : skin[1],
    labelZh: '',
    tagsEn: base.tagsEn,
    tagsZh: [],
    shortcodes: base.shortcodes.map((code) => code + toneSuffix),
  };
  const searchText =
    normalizeSearchText(`${fields.emoji} ${fields.hexcode} ${fields.labelEn}`) +
    baseTagsText +
    normalizeSearchText(fields.shortcodes.join(' '));
  return createRecord(fields, [], searchText);
}

function decodeSkins(entries: readonly string[], base: EmojiRecord, toneNames: readonly string[]): EmojiRecord[] {
  const baseTagsText = normalizeSearchText(base.tagsEn.join(' '));
  return entries.map((entry) => {
    const label = entry.indexOf(SKIN_LABEL);
    const skin: PreparedSkin = label < 0 ? entry : [entry.slice(0, label), entry.slice(label + 1)];
    return decodeSkin(skin, base, baseTagsText, toneNames);
  });
}

/** One category's base records in catalogue order; their skin variants are made when first read. */
export function decodePreparedGroup(prepared: PreparedGroup, toneNames: readonly string[]): EmojiRecord[] {
  // A few native passes over the category's text and indexed reads after them: this runs at start
  // for the first category, before the engine has compiled anything.
  const { group, count, shape } = prepared;
  const groupKey = groups[group]!;
  const fields = prepared.texts.split(FIELD_END);
  const searchTexts = (prepared.searchTexts ?? searchTextsOf(prepared.texts)).split(RECORD_END);
  let skinEntries: string[] | undefined;
  const skinsFrom = (start: number, length: number) =>
    (skinEntries ??= prepared.skins.split(FIELD_END)).slice(start, start + length);
  const records: EmojiRecord[] = [];
  let at = 0;
  let order = prepared.orderBefore;
  let skinStart = 0;
  for (let position = 0; position < count; position++) {
    const s = position * SHAPE_WIDTH;
    order += shape[s]!;
    const tagsEnStart = at + 4;
    const tagsZhStart = tagsEnStart + shape[s + 1]!;
    const shortcodesStart = tagsZhStart + shape[s + 2]!;
    const end = shortcodesStart + shape[s + 3]!;
    const skinCount = shape[s + 4]!;
    const recordFields: RecordFields = {
      emoji: fields[at]!,
      hexcode: fields[at + 1]!,
      group,
      groupKey,
      order,
      labelEn: fields[at + 2]!,
      labelZh: fields[at + 3]!,
      tagsEn: fields.slice(tagsEnStart, tagsZhStart),
      tagsZh: fields.slice(tagsZhStart, shortcodesStart),
      shortcodes: fields.slice(shortcodesStart, end),
    };
    const searchText = searchTexts[position]!;
    if (skinCount === 0) {
      records.push(createRecord(recordFields, [], searchText));
    } else {
      const start = skinStart;
      const record: EmojiRecord = createRecordWithLazySkins(
        recordFields,
        () => decodeSkins(skinsFrom(start, skinCount), record, toneNames),
        searchText,
      );
      records.push(record);
      skinStart += skinCount;
    }
    // The record's RECORD_END is a field of its own.
    at = end + 1;
  }
  return records;
}

/** Every base record in catalogue order, all categories at once. */
export function decodePreparedTable(table: PreparedTable): EmojiRecord[] {
  return table.groups.flatMap((prepared) => decodePreparedGroup(prepared, table.toneNames));
}
