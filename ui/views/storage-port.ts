// The storage operations the main view calls, as one replaceable object, so the view logic
// can run against the real storage layer in the app and against a stand-in in tests.
import type { OptimizerHistoryEntry, StorageViewSink } from '../storage/types';

export interface ViewStorage {
  readSavedEmojiSize(): number;
  loadRecentEmojis(): Promise<string[]>;
  loadFavorites(): Promise<string[]>;
  loadOptimizerHistory(): Promise<OptimizerHistoryEntry[]>;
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
  const current = { deferred: false, isStillCurrent: () => true };
  return {
    readSavedEmojiSize: () => savedEmojiSize,
    loadRecentEmojis: async () => recent,
    loadFavorites: async () => favorites,
    loadOptimizerHistory: async () => history,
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
