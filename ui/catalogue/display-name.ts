// The name under which every view shows a record: the Chinese one, or the English one where a
// record has no Chinese name (skin variants, for one).
import type { EmojiRecord } from './types';

export function displayName(record: Pick<EmojiRecord, 'labelZh' | 'labelEn'>): string {
  return record.labelZh !== '' ? record.labelZh : record.labelEn;
}
