// The storage layer as the main view sees it.
import * as storage from '../storage';
import type { ViewStorage } from './storage-port';

export const appStorage: ViewStorage = {
  readSavedEmojiSize: storage.readSavedEmojiSize,
  loadRecentEmojis: () => storage.loadRecentEmojis(),
  loadFavorites: () => storage.loadFavorites(),
  loadOptimizerHistory: () => storage.loadOptimizerHistory(),
  loadFeatureVisibility: () => storage.loadFeatureVisibility(),
  loadPinyinSearch: () => storage.loadPinyinSearch(),
  setFeatureVisible: storage.setFeatureVisible,
  setPinyinSearch: storage.setPinyinSearch,
  scheduleEmojiSizeSave: storage.scheduleEmojiSizeSave,
  flushEmojiSizeSave: storage.flushEmojiSizeSave,
  commitFavorites: storage.commitFavorites,
  pushRecentEmoji: storage.pushRecentEmoji,
  endMainView: storage.endMainView,
  bindStorageView: storage.bindStorageView,
  startIdlePrefetch: storage.startIdlePrefetch,
};
