// Shapes shared by the storage layer and the views that show what it loads.

export interface FeatureVisibility {
  recent: boolean;
  favorites: boolean;
  optimizer: boolean;
  /** Members of other names that came with the stored record are kept. */
  [other: string]: unknown;
}

export interface OptimizerHistoryEntry {
  id: string;
  input: string;
  output: string;
  /** Milliseconds since 1970-01-01 UTC. */
  createdAt: number;
}

/** One of the five skin tone modifiers, or '' for none (the emoji's own yellow). */
export type SkinTone = '' | '1F3FB' | '1F3FC' | '1F3FD' | '1F3FE' | '1F3FF';

/** The settings of the typing flow and the default skin tone. */
export interface Preferences {
  /** Closing the window hides it; the program stays ready for the shortcut or the next start. */
  keepRunning: boolean;
  /** As "Super+Alt+E"; '' for none. */
  summonShortcut: string;
  /** Taking an emoji pastes it into the window the summon came from. */
  pasteBack: boolean;
  /** After such a paste the clipboard's earlier text is put back. */
  restoreClipboard: boolean;
  skinTone: SkinTone;
}

/** The view-state fields that the storage layer loads and publishes. */
export interface StoredViewFields extends Preferences {
  favorites: string[];
  recentEmojis: string[];
  featureVisibility: FeatureVisibility;
  optimizerHistory: OptimizerHistoryEntry[];
  /** Whether the search also finds emoji by the pinyin of their Chinese names and tags. */
  pinyinSearch: boolean;
}

/** What the storage layer may set in the view state: the stored values and the emoji size. */
export interface PublishedViewFields extends StoredViewFields {
  emojiSize: number;
}

export interface PublishOptions {
  /** Low-priority update that the interface may postpone behind user input. */
  deferred: boolean;
  /** Checked when the update is applied: publish only if still true. */
  isStillCurrent: () => boolean;
}

/** Implemented by the top-level view state; the storage layer pushes loaded and changed values through it. */
export interface StorageViewSink {
  publish<K extends keyof PublishedViewFields>(field: K, value: PublishedViewFields[K], options: PublishOptions): void;
}
