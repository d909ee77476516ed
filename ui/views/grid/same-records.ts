// Whether two record lists show the same emoji in the same order. A list built again from equal
// inputs (a copy changes the recent list, which a search or favourites list does not show) is the
// same list to the grid: its tab stop, drawn rows and scroll position stay.
import type { EmojiRecord } from '../../catalogue/types';

export function sameRecords(a: readonly EmojiRecord[], b: readonly EmojiRecord[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let index = 0; index < a.length; index++) {
    if (a[index]!.hexcode !== b[index]!.hexcode) return false;
  }
  return true;
}
