// Shapes of the emojibase "compact" datasets and shortcode table as they are read; every field is
// optional because the record builder must skip malformed entries rather than fail.

export interface DatasetSkinRecord {
  hexcode?: string;
  label?: string;
  unicode?: string;
  group?: number;
  order?: number;
  tags?: unknown;
}

export interface DatasetRecord extends DatasetSkinRecord {
  emoticon?: string | string[];
  skins?: DatasetSkinRecord[];
}

/** Hexcode → one shortcode or several. */
export type ShortcodeTable = Readonly<Record<string, string | readonly string[]>>;

export interface Datasets {
  english: readonly DatasetRecord[];
  chinese: readonly DatasetRecord[];
  shortcodes: ShortcodeTable;
}
