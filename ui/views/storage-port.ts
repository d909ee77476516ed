// The storage operations the main view calls, as one replaceable object, so the view logic
// can run against the real storage layer in the app and against a stand-in in tests.
import type { FeatureFlag } from '../storage/storage';
import type { FeatureVisibility, OptimizerHistoryEntry, StorageViewSink, StoredViewFields } from '../storage/types';

export interface ViewStorage {
  readSavedEmojiSize(): number;
  loadRecentEmojis(): Promise<string[]>;
  loadFavorites(): Promise<string[]>;
  loadOptimizerHistory(): Promise<OptimizerHistoryEntry[]>;
  loadFeatureVisibility(): Promise<FeatureVisibility>;
  loadPinyinSearch(): Promise<boolean>;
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
  pushRecentEmoji(hexcode: string): void;
  /** The main view ends: settles the pending recent list and stops the storage timers. */
  endMainView(): Promise<void> | void;
  /** Lets the storage layer publish loaded and changed values into the view state. */
  bindStorageView(sink: StorageViewSink): void;
  /** Yields the cancel function of the prefetch. */
  startIdlePrefetch(isIdle: () => boolean): () => void;
}

const RECENT_LIMIT = 60;

/** Keeps the lists for the run only; stands in for the storage layer in tests. */
export function createMemoryStorage(savedEmojiSize = 31): ViewStorage {
  let sink: StorageViewSink | null = null;
  let recent: string[] = [];
  let favorites: string[] = [];
  let history: OptimizerHistoryEntry[] = [];
  let visibility: FeatureVisibility = { recent: true, favorites: true, optimizer: true };
  let pinyinSearch = true;
  const current = { deferred: false, isStillCurrent: () => true };
  return {
    readSavedEmojiSize: () => savedEmojiSize,
    loadRecentEmojis: async () => recent,
    loadFavorites: async () => favorites,
    loadOptimizerHistory: async () => history,
    loadFeatureVisibility: async () => visibility,
    loadPinyinSearch: async () => pinyinSearch,
    currentValues: () => ({ favorites, recentEmojis: recent, featureVisibility: visibility, optimizerHistory: history, pinyinSearch }),
    setFeatureVisible(flag, state) {
      visibility = { ...visibility, [flag]: state };
      sink?.publish('featureVisibility', visibility, current);
    },
    setPinyinSearch(on) {
      pinyinSearch = on;
      sink?.publish('pinyinSearch', on, current);
    },
    scheduleEmojiSizeSave() {},
    flushEmojiSizeSave() {},
    commitFavorites(list) {
      favorites = list;
      sink?.publish('favorites', favorites, current);
    },
    pushRecentEmoji(hexcode) {
      recent = [hexcode, ...recent.filter((entry) => entry !== hexcode)].slice(0, RECENT_LIMIT);
      sink?.publish('recentEmojis', recent, current);
    },
    endMainView() {},
    bindStorageView(next) {
      sink = next;
      favorites = [];
      history = [];
    },
    startIdlePrefetch: () => () => {},
  };
}
