// Build-time side of the catalogue: checks that the pinned datasets hold what the catalogue expects
// and turns them into the embedded table, refusing a table that would not give back the same records.

import type { EmojiRecord } from './types';
import type { Datasets } from './datasets';
import { buildRecordsFromDatasets } from './build-records';
import { decodePreparedTable, encodePreparedTable, toneNamesFrom, type PreparedTable } from './prepared-table';
import { decodePinyinForms, encodePinyinColumn } from './pinyin-column';
import { recordPinyinForms } from './pinyin-forms';

export const EXPECTED_DATASET_RECORDS = 1949;
export const EXPECTED_SKIN_RECORDS = 2030;
export const EXPECTED_SHORTCODE_ENTRIES = 3979;

function skinCount(records: Datasets['english']): number {
  return records.reduce((sum, record) => sum + (record.skins?.length ?? 0), 0);
}

/** Everything wrong with the datasets, empty when they are the ones the catalogue is made for. */
export function checkDatasets({ english, chinese, shortcodes }: Datasets): string[] {
  const problems: string[] = [];
  if (english.length !== EXPECTED_DATASET_RECORDS) {
    problems.push(`English dataset has ${english.length} records, expected ${EXPECTED_DATASET_RECORDS}`);
  }
  if (chinese.length !== EXPECTED_DATASET_RECORDS) {
    problems.push(`Chinese dataset has ${chinese.length} records, expected ${EXPECTED_DATASET_RECORDS}`);
  }
  const firstMismatch = english.findIndex((record, i) => record.hexcode !== chinese[i]?.hexcode);
  if (firstMismatch >= 0) {
    problems.push(
      `datasets differ at record ${firstMismatch}: ${english[firstMismatch]!.hexcode} vs ${chinese[firstMismatch]?.hexcode}`,
    );
  }
  for (const [name, records] of [
    ['English', english],
    ['Chinese', chinese],
  ] as const) {
    const skins = skinCount(records);
    if (skins !== EXPECTED_SKIN_RECORDS) {
      problems.push(`${name} dataset has ${skins} skin records, expected ${EXPECTED_SKIN_RECORDS}`);
    }
  }
  const entries = Object.keys(shortcodes).length;
  if (entries !== EXPECTED_SHORTCODE_ENTRIES) {
    problems.push(`shortcode table has ${entries} entries, expected ${EXPECTED_SHORTCODE_ENTRIES}`);
  }
  return problems;
}

/** The first record (base or skin, by hexcode) whose decoded form differs from the reference, if any. */
export function firstDifference(expected: readonly EmojiRecord[], actual: readonly EmojiRecord[]): string | undefined {
  const flatten = (records: readonly EmojiRecord[]) => records.flatMap((record) => [record, ...record.skins]);
  const want = flatten(expected);
  const got = flatten(actual);
  if (want.length !== got.length) return `${got.length} records instead of ${want.length}`;
  for (let i = 0; i < want.length; i++) {
    const { skins: wantSkins, ...wantFields } = want[i]!;
    const { skins: gotSkins, ...gotFields } = got[i]!;
    if (JSON.stringify(wantFields) !== JSON.stringify(gotFields) || wantSkins.length !== gotSkins.length) {
      return `record ${want[i]!.hexcode} comes back as ${JSON.stringify(gotFields)}`;
    }
  }
  return undefined;
}

export function prepareTable(datasets: Datasets): PreparedTable {
  const problems = checkDatasets(datasets);
  if (problems.length > 0) throw new Error(`emoji datasets are not as expected:\n  ${problems.join('\n  ')}`);
  const records = buildRecordsFromDatasets(datasets);
  const pinyinForms = records.map(recordPinyinForms);
  const table = encodePreparedTable(records, toneNamesFrom(datasets.english), encodePinyinColumn(pinyinForms));
  const decoded: PreparedTable = JSON.parse(JSON.stringify(table));
  const difference = firstDifference(records, decodePreparedTable(decoded));
  if (difference) throw new Error(`prepared emoji table does not reproduce the datasets: ${difference}`);
  if (JSON.stringify(decodePinyinForms(decoded.pinyin)) !== JSON.stringify(pinyinForms)) {
    throw new Error('prepared emoji table does not reproduce the pinyin forms');
  }
  return table;
}
