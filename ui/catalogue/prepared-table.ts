// The compact table embedded in the interface: base records already joined, filtered and sorted at
// build time, with their hexcodes and search texts, so that the start-up build only parses the table
// and makes the base records. Skin variants are kept short (groups, shortcodes, most names and the
// search texts follow from their base) and made only when first read.

import type { EmojiRecord } from './types';
import type { DatasetRecord } from './datasets';
import { groups } from './tables';
import { createRecord, createRecordWithLazySkins, type RecordFields } from './record';
import { normalizeSearchText } from './normalize';
import type { PinyinColumn } from './pinyin-column';

/** A skin variant: its emoji, or its emoji and English name when the name does not follow the usual pattern. */
export type PreparedSkin = string | [emoji: string, labelEn: string];

type PreparedFields = [
  emoji: string,
  hexcode: string,
  orderStep: number,
  labelEn: string,
  labelZh: string,
  tagsEn: string[],
  tagsZh: string[],
  shortcodes: string[],
  searchText: string,
];

export type PreparedRecord = PreparedFields | [...PreparedFields, skins: PreparedSkin[]];

export interface PreparedTable {
  /** English names of skin tones 1 (light) to 5 (dark). */
  toneNames: string[];
  /** [group number, number of records] for consecutive runs of records. */
  groupRuns: [number, number][];
  /** Base records in catalogue order; `order` is stored as the step from the previous record. */
  records: PreparedRecord[];
  /** Pinyin search forms of `records`, in the same order; its own encoding (pinyin-column.ts). */
  pinyin: PinyinColumn;
}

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

export function encodePreparedTable(
  records: readonly EmojiRecord[],
  toneNames: string[],
  pinyin: PinyinColumn,
): PreparedTable {
  const groupRuns: [number, number][] = [];
  let previousOrder = 0;
  const encoded = records.map((record): PreparedRecord => {
    const lastRun = groupRuns[groupRuns.length - 1];
    if (lastRun && lastRun[0] === record.group) lastRun[1] += 1;
    else groupRuns.push([record.group, 1]);
    const orderStep = record.order - previousOrder;
    previousOrder = record.order;
    const fields: PreparedRecord = [
      record.emoji,
      record.hexcode,
      orderStep,
      record.labelEn,
      record.labelZh,
      record.tagsEn,
      record.tagsZh,
      record.shortcodes,
      record.searchText,
    ];
    if (record.skins.length === 0) return fields;
    const skins = record.skins.map((skin): PreparedSkin => {
      const derived = derivedSkinLabel(record.labelEn, tonesOf(skin.emoji), toneNames);
      return skin.labelEn === derived ? skin.emoji : [skin.emoji, skin.labelEn];
    });
    return [...fields, skins];
  });
  return { toneNames, groupRuns, records: encoded, pinyin };
}

// A skin variant has no Chinese name or tags, and borrows its base's English tags: its search text
// is its own short parts around the base's normalised tags, which are worked out once per base.
function decodeSkin(skin: PreparedSkin, base: EmojiRecord, baseTagsText: string, toneNames: readonly string[]): EmojiRecord {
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

function decodeSkins(skins: readonly PreparedSkin[], base: EmojiRecord, toneNames: readonly string[]): EmojiRecord[] {
  const baseTagsText = normalizeSearchText(base.tagsEn.join(' '));
  return skins.map((skin) => decodeSkin(skin, base, baseTagsText, toneNames));
}

/** Base records in catalogue order from the embedded table; skin variants are made when first read. */
export function decodePreparedTable(table: PreparedTable): EmojiRecord[] {
  // Indexed reads and no per-record helpers: this runs once, at start, before the engine has
  // compiled anything, where each saved step counts 1,914 times.
  const { toneNames, groupRuns, records: prepared } = table;
  const records: EmojiRecord[] = [];
  let position = 0;
  let order = 0;
  for (const [group, count] of groupRuns) {
    const groupKey = groups[group]!;
    for (const end = position + count; position < end; position++) {
      const entry = prepared[position]!;
      order += entry[2];
      const fields: RecordFields = {
        emoji: entry[0],
        hexcode: entry[1],
        group,
        groupKey,
        order,
        labelEn: entry[3],
        labelZh: entry[4],
        tagsEn: entry[5],
        tagsZh: entry[6],
        shortcodes: entry[7],
      };
      const skins = entry[9];
      if (skins === undefined) {
        records.push(createRecord(fields, [], entry[8]));
      } else {
        const record: EmojiRecord = createRecordWithLazySkins(fields, () => decodeSkins(skins, record, toneNames), entry[8]);
        records.push(record);
      }
    }
  }
  return records;
}
