// Fixed tables joined to the emoji data: Unicode's group numbers and the nine categories the views show.

/** Unicode emoji group number → group key. */
export const groups: readonly string[] = [
  'smileys-emotion',
  'people-body',
  'component',
  'animals-nature',
  'food-drink',
  'travel-places',
  'activities',
  'objects',
  'symbols',
  'flags',
];

/** Group key → group number; the other direction of `groups`. */
export const GROUP_NUMBER_BY_KEY: ReadonlyMap<string, number> = new Map(groups.map((key, number) => [key, number]));

export interface CategoryTableEntry {
  key: string;
  label: string;
  icon: string;
}

export const CATEGORY_TABLE: readonly CategoryTableEntry[] = [
  { key: 'smileys-emotion', label: '笑脸', icon: '\u{1F600}' },
  { key: 'people-body', label: '人物', icon: '\u{1F44B}' },
  { key: 'animals-nature', label: '自然', icon: '\u{1F33F}' },
  { key: 'food-drink', label: '食物', icon: '\u{1F34E}' },
  { key: 'travel-places', label: '旅行', icon: '\u2708\uFE0F' },
  { key: 'activities', label: '活动', icon: '\u26BD' },
  { key: 'objects', label: '物品', icon: '\u{1F4A1}' },
  { key: 'symbols', label: '符号', icon: '\u2764\uFE0F' },
  { key: 'flags', label: '旗帜', icon: '\u{1F3F3}\uFE0F' },
];

/** Skin tones and hair parts are building blocks, not emoji to pick; both spellings of the key are kept out. */
export const EXCLUDED_GROUP_KEYS: ReadonlySet<string> = new Set(['component', 'components']);

const CATEGORY_KEYS: ReadonlySet<string> = new Set(CATEGORY_TABLE.map((entry) => entry.key));

/** The group key of a group number when records of that group belong in the catalogue. */
export function catalogueGroupKey(group: number): string | undefined {
  const key = groups[group];
  if (key === undefined || EXCLUDED_GROUP_KEYS.has(key) || !CATEGORY_KEYS.has(key)) return undefined;
  return key;
}
