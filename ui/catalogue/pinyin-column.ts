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

/**
 * The lookup over a column. It searches the column text as a whole rather than record by record:
 * its only set-up, on the first query, is a lower-case copy and the start of each entry, so that
 * the first pinyin keystroke costs about what the later ones do.
 */
export function decodePinyinColumn(column: PinyinColumn): PinyinIndex {
  let lower: string | undefined;
  let starts: Int32Array | undefined;

  const prepare = (): [string, Int32Array] => {
    if (lower === undefined || starts === undefined) {
      lower = column.toLowerCase();
      const offsets = [0];
      for (let at = column.indexOf(RECORD_SEPARATOR); at >= 0; at = column.indexOf(RECORD_SEPARATOR, at + 1)) {
        offsets.push(at + 1);
      }
      starts = Int32Array.from(offsets);
    }
    return [lower, starts];
  };

  return {
    get size() {
      return prepare()[1].length;
    },
    matchRecords(query) {
      const [text, entryStarts] = prepare();
      const found = new Uint8Array(entryStarts.length);
      // Full pinyin: a hit counts only where a syllable begins, which the capital shows.
      for (let at = text.indexOf(query); at >= 0; at = text.indexOf(query, at + 1)) {
        if (isCapital(column.charCodeAt(at))) found[recordAt(entryStarts, at)] = PINYIN_FULL;
      }
      // Initials: a form (after a separator or at the start) whose syllables begin with the letters in turn.
      const initials = new RegExp(
        `(?:^|[${FORM_SEPARATOR}\\${RECORD_SEPARATOR}])${[...query].map((letter) => letter.toUpperCase()).join('[a-z]*')}`,
        'g',
      );
      for (let match = initials.exec(column); match !== null; match = initials.exec(column)) {
        const formStart = isCapital(column.charCodeAt(match.index)) ? match.index : match.index + 1;
        const position = recordAt(entryStarts, formStart);
        if (found[position] === PINYIN_NONE) found[position] = PINYIN_INITIALS;
      }
      return found;
    },
  };
}

/** A column that matches nothing, for catalogues built without pinyin forms. */
export const NO_PINYIN: PinyinIndex = { size: 0, matchRecords: () => new Uint8Array(0) };
