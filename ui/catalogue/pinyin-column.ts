// The pinyin search forms of the base records, as the prepared table carries them, and the
// lookup over them. Kept apart from the record encoding: one text for the whole catalogue, so
// that the start-up build pays only for reading one string, and the lookup is made on the first
// pinyin query.
//
// Format: one entry per base record, in catalogue order, joined by "|"; an entry is the record's
// forms joined by " ". A form is the toneless pinyin of one run of Chinese characters with every
// syllable capitalised ("XiaoLian" for 笑脸), so the capitals mark the syllable boundaries and
// spell the initials.

export type PinyinColumn = string;

const RECORD_SEPARATOR = '|';
const FORM_SEPARATOR = ' ';
const FORM_SHAPE = /^(?:[A-Z][a-z]*)+$/;

/**
 * "full": the query is part of a form's pinyin from one of its syllables on ("lian" in XiaoLian);
 * "initials": the query begins a form's initials ("xl" for XiaoLian).
 */
export type PinyinMatch = 'none' | 'full' | 'initials';

export interface PinyinIndex {
  /** Number of records the column covers. */
  readonly size: number;
  /** How the record at this catalogue position matches a query of lower-case letters a–z. */
  match(position: number, query: string): PinyinMatch;
}

/** The column text for every record's forms, in catalogue order. Throws on a malformed form. */
export function encodePinyinColumn(formsPerRecord: readonly (readonly string[])[]): PinyinColumn {
  return formsPerRecord
    .map((forms) => {
      for (const form of forms) {
        if (!FORM_SHAPE.test(form)) throw new Error(`pinyin form ${JSON.stringify(form)} is not capitalised syllables of a–z`);
      }
      return forms.join(FORM_SEPARATOR);
    })
    .join(RECORD_SEPARATOR);
}

/** Every record's forms back from the column text. */
export function decodePinyinForms(column: PinyinColumn): string[][] {
  return column.split(RECORD_SEPARATOR).map((entry) => (entry === '' ? [] : entry.split(FORM_SEPARATOR)));
}

function isCapital(code: number): boolean {
  return code >= 65 && code <= 90;
}

/**
 * Lower-cased forms (for the substring test) and the initials of every form of two syllables or
 * more (a query has at least two letters, so one-syllable initials can never match), each behind
 * a space so that a prefix test is one substring test.
 */
interface RecordKeys {
  marked: string;
  lower: string;
  initials: string;
}

function keysOf(entry: string): RecordKeys {
  let initials = '';
  for (const form of entry.split(FORM_SEPARATOR)) {
    let letters = '';
    for (let i = 0; i < form.length; i++) if (isCapital(form.charCodeAt(i))) letters += form[i];
    if (letters.length >= 2) initials += FORM_SEPARATOR + letters.toLowerCase();
  }
  return { marked: entry, lower: entry.toLowerCase(), initials };
}

function matchKeys(keys: RecordKeys, query: string): PinyinMatch {
  // A hit counts only where a syllable begins, which the capital in the marked text shows.
  for (let at = keys.lower.indexOf(query); at >= 0; at = keys.lower.indexOf(query, at + 1)) {
    if (isCapital(keys.marked.charCodeAt(at))) return 'full';
  }
  return keys.initials.includes(FORM_SEPARATOR + query) ? 'initials' : 'none';
}

/** The lookup over a column; the per-record keys are worked out on the first match. */
export function decodePinyinColumn(column: PinyinColumn): PinyinIndex {
  const entries = column.split(RECORD_SEPARATOR);
  let keys: RecordKeys[] | undefined;
  return {
    size: entries.length,
    match(position, query) {
      keys ??= entries.map(keysOf);
      const record = keys[position];
      return record === undefined ? 'none' : matchKeys(record, query);
    },
  };
}

/** A column that matches nothing, for catalogues built without pinyin forms. */
export const NO_PINYIN: PinyinIndex = { size: 0, match: () => 'none' };
