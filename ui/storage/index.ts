// The application's one storage layer, over the host's persisted store and the web view's
// local storage. Views import the named operations; tests build their own with createStorage.
//
// Writes (`save*`) reject when they fail, for callers that want to know; the view-facing
// operations (`commit*`, `setFeatureVisible`, `pushRecentEmoji`, the size saves) never do.

import { createMemoryStorage, type LocalStorageLike } from './local';
import { createStorage, type FeatureFlag, type LoadOptions, type StorageLayer } from './storage';
import { createHostStoreClient } from './store-client';
import type { FeatureVisibility, OptimizerHistoryEntry, StorageViewSink } from './types';

export { createStorage } from './storage';
export type { FeatureFlag, LoadOptions, StorageDeps, StorageLayer, Timers } from './storage';
export type { StoreClient, StoredEntry } from './store-client';
export type * from './types';

/** Local storage can be missing (no window) or refuse access; a memory copy then stands in. */
function browserLocalStorage(): LocalStorageLike {
  try {
    if (typeof window !== 'undefined' && window.localStorage) return window.localStorage;
  } catch {
    // Access denied: fall through.
  }
  return createMemoryStorage();
}

export const storage: StorageLayer = createStorage({
  host: createHostStoreClient(),
  local: browserLocalStorage(),
});

export function bindStorageView(sink: StorageViewSink | null): void {
  storage.bindView(sink);
}

export const openStore = () => storage.openStore();
export const readValue = (key: string, fallback: unknown) => storage.readValue(key, fallback);
export const writeValue = (key: string, value: unknown) => storage.writeValue(key, value);
export const readLocalSync = (key: string, fallback: unknown) => storage.readLocalSync(key, fallback);
export const writeLocalSync = (key: string, value: unknown) => storage.writeLocalSync(key, value);

export const loadFavorites = (options?: LoadOptions) => storage.loadFavorites(options);
export const loadRecentEmojis = (options?: LoadOptions) => storage.loadRecentEmojis(options);
export const loadFeatureVisibility = (options?: LoadOptions) => storage.loadFeatureVisibility(options);
export const loadOptimizerHistory = (options?: LoadOptions) => storage.loadOptimizerHistory(options);
export const loadPinyinSearch = (options?: LoadOptions) => storage.loadPinyinSearch(options);

export const saveFavorites = (list: string[]) => storage.saveFavorites(list);
export const saveRecentEmojis = (list: string[]) => storage.saveRecentEmojis(list);
export const saveFeatureVisibility = (record: FeatureVisibility) => storage.saveFeatureVisibility(record);
export const saveOptimizerHistory = (list: OptimizerHistoryEntry[]) => storage.saveOptimizerHistory(list);
export const savePinyinSearch = (on: boolean) => storage.savePinyinSearch(on);
export const saveEmojiSize = (size: number) => storage.saveEmojiSize(size);

export const commitFavorites = (list: string[]) => storage.commitFavorites(list);
export const commitOptimizerHistory = (list: OptimizerHistoryEntry[]) => storage.commitOptimizerHistory(list);
export const setFeatureVisible = (flag: FeatureFlag, state: boolean) => storage.setFeatureVisible(flag, state);
export const setPinyinSearch = (on: boolean) => storage.setPinyinSearch(on);

export const pushRecentEmoji = (hexcode: string) => storage.pushRecentEmoji(hexcode);
export const flushRecent = () => storage.flushRecent();

export const readSavedEmojiSize = () => storage.readSavedEmojiSize();
export const scheduleEmojiSizeSave = (size: number) => storage.scheduleEmojiSizeSave(size);
export const flushEmojiSizeSave = () => storage.flushEmojiSizeSave();
export const dropPendingEmojiSize = () => storage.dropPendingEmojiSize();

export const startIdlePrefetch = (isIdle: () => boolean) => storage.startIdlePrefetch(isIdle);
/** Call when the main view ends: drops a waiting size, flushes the recent list, stops the prefetch. */
export const endMainView = () => storage.endMainView();
export const currentStoredValues = () => storage.currentValues();
