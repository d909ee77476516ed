// The storage operations the main view calls, as one replaceable object, so the view logic
// can run against the real storage layer in the app and against a stand-in in tests.
import type { FeatureFlag } from '../../storage/storage';
import type { FeatureVisibility, OptimizerHistoryEntry, StorageViewSink, StoredViewFields } from '../../storage/types';
import type { Preferences, SkinTone } from '../../storage/values';

export interface ViewStorage {
  readSavedEmojiSize(): number;
  loadRecentEmojis(): Promise<string[]>;
  loadFavorites(): Promise<string[]>;
  loadOptimizerHistory(): Promise<OptimizerHistoryEntry[]>;
  loadFeatureVisibility(): Promise<FeatureVisibility>;
  loadPinyinSearch(): Promise<boolean>;
  /** The settings, read once per run; each one that cannot be read keeps its default. */
  loadPreferences(): Promise<Preferences>;
  /** The skin tone as the last run left it, before the first paint. */
  readSavedSkinTone(): SkinTone;
  /** Publishes the setting into the view at once; settles once it is written. */
  setPreference<K extends keyof Preferences>(field: K, value: Preferences[K]): Promise<void>;
  /** The values as the storage layer last set or loaded them: what a late result must not replace. */
  currentValues(): StoredViewFields;
  /** Publishes the changed record into the view at once and writes it without waiting. */
  setFeatureVisible(flag: FeatureFlag, state: boolean): void;
  /** Publishes the new setting into the view at once and writes it without waiting. */
  setPinyinSearch(on: boolean): void;
  /** The size is written 450 ms after the last call. */
  scheduleEmojiSizeSave(size: number): void;
  /** Writes a waiting size at once. */
  flushEmojiSizeSave(): void;
  /** Makes the list current at once (published into the view) and writes it without waiting. */
  commitFavorites(list: string[]): void;
  /** Makes the history current at once (published into the view) and writes it without waiting. */
  commitOptimizerHistory(list: OptimizerHistoryEntry[]): void;
  pushRecentEmoji(hexcode: string): void;
  /** The main view ends: settles the pending recent list and stops the storage timers. */
  endMainView(): Promise<void> | void;
  /** Lets the storage layer publish loaded and changed values into the view state. */
  bindStorageView(sink: StorageViewSink): void;
  /** Yields the cancel function of the prefetch. */
  startIdlePrefetch(isIdle: () => boolean): () => void;
  /** The window lost the focus: the recent list and the size still waiting are written at once. */
  flushPendingChanges(): Promise<void> | void;
  /** The window got the focus back: the values loaded so far take what the store's file now holds. */
  refreshFromStore(): Promise<void> | void;
}
