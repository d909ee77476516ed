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

/** How each record matched a query, by catalogue position. */
export const PINYIN_NONE = 0;
/** The query is part of a form's pinyin from one of its syllables on ("lian" in XiaoLian). */
export const PINYIN_FULL = 1;
/** The query begins a form's initials ("xl" for XiaoLian). */
export const PINYIN_INITIALS = 2;

export interface PinyinIndex {
  /** Number of records the column covers. */
  readonly size: number;
  /** For a query of lower-case letters a–z: PINYIN_FULL, PINYIN_INITIALS or PINYIN_NONE per record. */
  matchRecords(query: string): Uint8Array;
}

/** The column text for every record's forms, in catalogue order. Throws on a malformed form. */
export function encodePinyinColumn(formsPerRecord: readonly (readonly string[])[]): PinyinColumn {
  return formsPerRecord
    .map((forms) => {
      for (const form of forms) {
        if (!FORM_SHAPE.test(form))
          throw new Error(`pinyin form ${JSON.stringify(form)} is not capitalised syllables of a–z`);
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

/** Position of the record whose entry holds the text offset (`starts` ascending, starts[0] = 0). */
function recordAt(starts: Int32Array, offset: number): number {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (starts[mid]! <= offset) low = mid;
    else high = mid - 1;
  }
  return low;
}

/** Where each entry of a column-shaped text begins. */
function entryStarts(text: string): Int32Array {
  const offsets = [0];
  for (let at = text.indexOf(RECORD_SEPARATOR); at >= 0; at = text.indexOf(RECORD_SEPARATOR, at + 1)) {
    offsets.push(at + 1);
  }
  return Int32Array.from(offsets);
}

/** Every record the query hits, where `accept` likes the text just before the hit. */
function markHits(
  text: string,
  starts: Int32Array,
  query: string,
  accept: (at: number) => boolean,
  found: Uint8Array,
  how: number,
): void {
  for (let at = text.indexOf(query); at >= 0; at = text.indexOf(query, at + 1)) {
    if (!accept(at)) continue;
    const position = recordAt(starts, at);
    if (found[position] === PINYIN_NONE) found[position] = how;
  }
}

interface SearchTexts {
  /** The column lower-cased: same offsets as the column. */
  full: string;
  fullStarts: Int32Array;
  /** The column's capitals only, lower-cased ("xl gx|xa"): the initials of every form. */
  initials: string;
  initialsStarts: Int32Array;
}

/**
 * The lookup over a column. It searches two texts made from the column as a whole rather than
 * record by record, so that the set-up on the first query is three native string passes and
 * every query is a few substring scans.
 */
export function decodePinyinColumn(column: PinyinColumn): PinyinIndex {
  let texts: SearchTexts | undefined;

  const prepare = (): SearchTexts => {
    if (texts === undefined) {
      const initials = column.replace(/[a-z]+/g, '').toLowerCase();
      texts = {
        full: column.toLowerCase(),
        fullStarts: entryStarts(column),
        initials,
        initialsStarts: entryStarts(initials),
      };
    }
    return texts;
  };

  return {
    get size() {
      return prepare().fullStarts.length;
    },
    matchRecords(query) {
      const { full, fullStarts, initials, initialsStarts } = prepare();
      const found = new Uint8Array(fullStarts.length);
      // Full pinyin counts only where a syllable begins, which the capital in the column shows.
      markHits(full, fullStarts, query, (at) => isCapital(column.charCodeAt(at)), found, PINYIN_FULL);
      // Initials count only from a form's first syllable on.
      const formStart = (at: number) =>
        at === 0 || initials[at - 1] === FORM_SEPARATOR || initials[at - 1] === RECORD_SEPARATOR;
      markHits(initials, initialsStarts, query, formStart, found, PINYIN_INITIALS);
      return found;
    },
  };
}

/** A column that matches nothing, for catalogues built without pinyin forms. */
export const NO_PINYIN: PinyinIndex = { size: 0, matchRecords: () => new Uint8Array(0) };
