// The markup of emoji cells made in one piece: a block of a grid drawn in steps is parsed from one
// string and inserted in one call, where a cell per vnode costs a dozen calls into the page
// (element, attributes, span, text) and a diff. The grid listens for all its cells, so the cells
// need no listeners of their own. The markup is the same, byte for byte, as the cell vnodes'.
import { displayName } from '../../catalogue/display-name';
import { withSkinTone } from '../../catalogue/skin-tone';
import type { EmojiRecord } from '../../catalogue/types';

const ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', '\u00a0': '&nbsp;' };

/** Text for an attribute in double quotes or for an element's content, as the page serializes it. */
export function escapeMarkup(text: string): string {
  return /[&<>"\u00a0]/.test(text) ? text.replace(/[&<>"\u00a0]/g, (char) => ESCAPES[char]!) : text;
}

/** One cell, shown in the tone given ('' for none); out of the tab order until the grid focus sets its stop. */
export function cellMarkup(base: EmojiRecord, index: number, tone: string): string {
  const record = withSkinTone(base, tone);
  const title = escapeMarkup(displayName(record));
  const glyph = escapeMarkup(record.emoji);
  return (
    `<div class="emoji-cell" role="button" tabindex="-1" data-index="${index}" title="${title}" aria-label="${title}">` +
    `<span class="emoji-symbol" aria-hidden="true" data-glyph="${glyph}">${glyph}</span></div>`
  );
}

/** Cells `first` to `end` (exclusive) of the records. */
export function cellsMarkup(records: readonly EmojiRecord[], first: number, end: number, tone: string): string {
  let markup = '';
  for (let index = first; index < end; index++) markup += cellMarkup(records[index]!, index, tone);
  return markup;
}
