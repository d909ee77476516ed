// Builds catalogue records straight from the datasets. The build step runs this to prepare the
// embedded table, and it stays the reference the prepared table is checked against.

import type { EmojiRecord } from './types';
import type { Datasets, DatasetRecord, DatasetSkinRecord, ShortcodeTable } from './datasets';
import { catalogueGroupKey } from './tables';
import { createRecord } from './record';
import { sortIntoCatalogueOrder } from './assemble';

type ChineseByHexcode = ReadonlyMap<string, DatasetRecord>;

function nonEmptyTexts(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value.filter((item): item is string => typeof item === 'string' && item !== '');
}

export function shortcodesOf(table: ShortcodeTable, hexcode: string): string[] {
  const entry = Object.hasOwn(table, hexcode) ? table[hexcode] : undefined;
  if (typeof entry === 'string') return [entry];
  return nonEmptyTexts(entry);
}

/** One catalogue record from an English dataset record, or undefined when it has no place in the catalogue. */
export function buildRecord(
  source: DatasetRecord,
  chineseByHexcode: ChineseByHexcode,
  shortcodes: ShortcodeTable,
): EmojiRecord | undefined {
  const hexcode = source.hexcode;
  if (typeof hexcode !== 'string' || hexcode === '') return undefined;
  const emoji = source.unicode;
  if (typeof emoji !== 'string' || emoji === '' || typeof source.group !== 'number') return undefined;
  const group = source.group;
  const groupKey = catalogueGroupKey(group);
  if (groupKey === undefined) return undefined;

  const chinese = chineseByHexcode.get(hexcode);
  const order = typeof source.order === 'number' ? source.order : 0;
  const labelEn = typeof source.label === 'string' ? source.label : '';
  const fields = {
    emoji,
    hexcode,
    group,
    groupKey,
    order,
    labelEn,
    labelZh: typeof chinese?.label === 'string' ? chinese.label : '',
    tagsEn: nonEmptyTexts(source.tags),
    tagsZh: nonEmptyTexts(chinese?.tags),
    shortcodes: shortcodesOf(shortcodes, hexcode),
  };

  const skins: EmojiRecord[] = [];
  for (const skin of source.skins ?? []) {
    const variant = buildRecord(skinAsRecord(skin, group, order, labelEn, source.tags), chineseByHexcode, shortcodes);
    if (variant) skins.push(variant);
  }
  return createRecord(fields, skins);
}

// A skin record lacks its own group, order and tags; it borrows them (and, if unnamed, the name) from its base.
function skinAsRecord(
  skin: DatasetSkinRecord,
  group: number,
  order: number,
  baseLabel: string,
  baseTags: unknown,
): DatasetRecord {
  const ownTags = nonEmptyTexts(skin.tags);
  return {
    hexcode: skin.hexcode,
    unicode: skin.unicode,
    group,
    order,
    label: typeof skin.label === 'string' && skin.label !== '' ? skin.label : baseLabel,
    tags: ownTags.length > 0 ? ownTags : baseTags,
  };
}

/** Only base records take part in the Chinese lookup; the Chinese names of skin variants are not used. */
export function chineseIndex(chinese: readonly DatasetRecord[]): ChineseByHexcode {
  const byHexcode = new Map<string, DatasetRecord>();
  for (const record of chinese) {
    if (typeof record.hexcode === 'string') byHexcode.set(record.hexcode, record);
  }
  return byHexcode;
}

/** Base records in catalogue order, built from the datasets. */
export function buildRecordsFromDatasets(datasets: Datasets): EmojiRecord[] {
  const chineseByHexcode = chineseIndex(datasets.chinese);
  const records: EmojiRecord[] = [];
  for (const source of datasets.english) {
    const record = buildRecord(source, chineseByHexcode, datasets.shortcodes);
    if (record) records.push(record);
  }
  return sortIntoCatalogueOrder(records);
}
