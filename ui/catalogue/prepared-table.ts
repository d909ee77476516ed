// The compact table embedded in the interface: base records already joined, filtered and sorted at
// build time. What can be recomputed cheaply at start (hexcodes, groups, skin shortcodes, most skin
// names, search texts) is left out to keep the script small.

import type { EmojiRecord } from './types';
import type { DatasetRecord } from './datasets';
import { groups } from './tables';
import { createRecord, type RecordFields } from './record';

/** A skin variant: its emoji, or its emoji and English name when the name does not follow the usual pattern. */
export type PreparedSkin = string | [emoji: string, labelEn: string];

export type PreparedRecord =
  | [emoji: string, orderStep: number, labelEn: string, labelZh: string, tagsEn: string[], tagsZh: string[], shortcodes: string[]]
  | [
      emoji: string,
      orderStep: number,
      labelEn: string,
      labelZh: string,
      tagsEn: string[],
      tagsZh: string[],
      shortcodes: string[],
      skins: PreparedSkin[],
    ];

export interface PreparedTable {
  /** English names of skin tones 1 (light) to 5 (dark). */
  toneNames: string[];
  /** [group number, number of records] for consecutive runs of records. */
  groupRuns: [number, number][];
  /** Base records in catalogue order; `order` is stored as the step from the previous record. */
  records: PreparedRecord[];
}

const FIRST_TONE_MODIFIER = 0x1f3fb;
const LAST_TONE_MODIFIER = 0x1f3ff;
const VARIATION_SELECTOR_16 = 0xfe0f;

/** Hexcode of an emoji text; a lone code point drops its trailing U+FE0F, as the datasets spell it. */
export function hexcodeOf(emoji: string): string {
  const codePoints = Array.from(emoji, (char) => char.codePointAt(0)!);
  if (codePoints.length === 2 && codePoints[1] === VARIATION_SELECTOR_16) codePoints.pop();
  return codePoints.map((cp) => cp.toString(16).toUpperCase().padStart(4, '0')).join('-');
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

export function encodePreparedTable(records: readonly EmojiRecord[], toneNames: string[]): PreparedTable {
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
      orderStep,
      record.labelEn,
      record.labelZh,
      record.tagsEn,
      record.tagsZh,
      record.shortcodes,
    ];
    if (record.skins.length === 0) return fields;
    const skins = record.skins.map((skin): PreparedSkin => {
      const derived = derivedSkinLabel(record.labelEn, tonesOf(skin.emoji), toneNames);
      return skin.labelEn === derived ? skin.emoji : [skin.emoji, skin.labelEn];
    });
    return [...fields, skins];
  });
  return { toneNames, groupRuns, records: encoded };
}

function decodeSkin(skin: PreparedSkin, base: RecordFields, toneNames: readonly string[]): EmojiRecord {
  const emoji = typeof skin === 'string' ? skin : skin[0];
  const tones = tonesOf(emoji);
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
    shortcodes: base.shortcodes.map((code) => `${code}_tone${tones.join('-')}`),
  };
  return createRecord(fields, []);
}

/** Base records in catalogue order, with their skin variants, from the embedded table. */
export function decodePreparedTable(table: PreparedTable): EmojiRecord[] {
  const records: EmojiRecord[] = [];
  let position = 0;
  let order = 0;
  for (const [group, count] of table.groupRuns) {
    const groupKey = groups[group]!;
    for (const end = position + count; position < end; position++) {
      const [emoji, orderStep, labelEn, labelZh, tagsEn, tagsZh, shortcodes, skins] = table.records[position]!;
      order += orderStep;
      const fields: RecordFields = {
        emoji,
        hexcode: hexcodeOf(emoji),
        group,
        groupKey,
        order,
        labelEn,
        labelZh,
        tagsEn,
        tagsZh,
        shortcodes,
      };
      const variants = skins ? skins.map((skin) => decodeSkin(skin, fields, table.toneNames)) : [];
      records.push(createRecord(fields, variants));
    }
  }
  return records;
}
