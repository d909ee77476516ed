// Shared shapes of the emoji catalogue; every view identifies an emoji by `hexcode`.

export interface EmojiRecord {
  emoji: string;
  hexcode: string;
  group: number;
  groupKey: string;
  order: number;
  labelEn: string;
  labelZh: string;
  tagsEn: string[];
  tagsZh: string[];
  shortcodes: string[];
  skins: EmojiRecord[];
  searchText: string;
}

export interface CategoryEntry {
  id: string;
  group: number;
  label: string;
  icon: string;
  key: string;
}

export interface SearchOptions {
  /** Also find records by the pinyin of their Chinese name and tags, after the plain results. */
  pinyin?: boolean;
}

export interface Catalogue {
  /** Base records in catalogue order (no skin variants). */
  readonly records: readonly EmojiRecord[];
  /** The nine categories in table order. */
  readonly categories: readonly CategoryEntry[];
  /**
   * False while some categories' records are still on their way (the start has the first screen's
   * only; the rest arrive after the first paint). Until then `records`, lookups and search cover the
   * categories that are in.
   */
  readonly complete: boolean;
  /** Resolves once every category's records are in. */
  whenComplete(): Promise<void>;
  /** Whether the group's records are in; `listByGroup` gives none before. */
  hasGroup(group: number): boolean;
  /** Base records of one group, in catalogue order; a new array on each call. */
  listByGroup(group: number): EmojiRecord[];
  /** The number of base records of one group, without making them. */
  countByGroup(group: number): number;
  /** A base record or skin variant with exactly this hexcode. */
  findByHexcode(hexcode: string): EmojiRecord | undefined;
  /**
   * Matching base records in catalogue order for the raw, untrimmed query; with pinyin, the
   * records found only by pinyin follow them.
   */
  searchCatalogue(query: string, options?: SearchOptions): EmojiRecord[];
}
