// The optimizer history as plain values: new entries, the list after adding one, the time label.
import type { OptimizerHistoryEntry } from '../../storage/types';
import { HISTORY_LIMIT } from '../../storage/values';

const ID_ALPHABET = '0123456789abcdefghijklmnopqrstuvwxyz';

export function newHistoryId(now: number, random: () => number = Math.random): string {
  let suffix = '';
  for (let i = 0; i < 6; i += 1) suffix += ID_ALPHABET[Math.floor(random() * ID_ALPHABET.length) % ID_ALPHABET.length];
  return `${now}-${suffix}`;
}

/**
 * The new entry in front, every earlier entry with the same input and output removed, at most
 * 50 entries. Stored lists are not examined when read, so odd entries are tolerated here.
 */
export function withHistoryEntry(
  list: readonly OptimizerHistoryEntry[],
  entry: OptimizerHistoryEntry,
): OptimizerHistoryEntry[] {
  const older = list.filter((item) => !(item?.input === entry.input && item?.output === entry.output));
  return [entry, ...older].slice(0, HISTORY_LIMIT);
}

// Made on first use, not at start: a formatter loads the locale's calendar data, which takes
// tens of milliseconds of the script's start, and only the optimizer page shows times.
let timeFormat: Intl.DateTimeFormat | undefined;
const historyTimeFormat = () =>
  (timeFormat ??= new Intl.DateTimeFormat('zh-CN', {
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }));

/** Local time as "2025/01/02 13:45"; "暂无" when the entry carries no time. */
export function formatHistoryTime(ms: number | null | undefined): string {
  if (!ms || !Number.isFinite(ms)) return '暂无';
  const parts: Record<string, string> = {};
  for (const part of historyTimeFormat().formatToParts(new Date(ms))) parts[part.type] = part.value;
  return `${parts.year}/${parts.month}/${parts.day} ${parts.hour}:${parts.minute}`;
}
