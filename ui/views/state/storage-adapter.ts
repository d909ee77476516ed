// A storage layer seen through the main view's storage port: the app binds its one layer, tests
// bind a layer over an in-memory store.
import type { StorageLayer } from '../../storage/storage';
import type { ViewStorage } from './storage-port';

export function viewStorageOf(layer: StorageLayer): ViewStorage {
  return {
    readSavedEmojiSize: () => layer.readSavedEmojiSize(),
    loadRecentEmojis: () => layer.loadRecentEmojis(),
    loadFavorites: () => layer.loadFavorites(),
    loadOptimizerHistory: () => layer.loadOptimizerHistory(),
    loadFeatureVisibility: () => layer.loadFeatureVisibility(),
    loadPinyinSearch: () => layer.loadPinyinSearch(),
    loadPreferences: () => layer.loadPreferences(),
    readSavedSkinTone: () => layer.readSavedSkinTone(),
    setPreference: (field, value) => layer.setPreference(field, value),
    currentValues: () => layer.currentValues(),
    setFeatureVisible: (flag, state) => layer.setFeatureVisible(flag, state),
    setPinyinSearch: (on) => layer.setPinyinSearch(on),
    scheduleEmojiSizeSave: (size) => layer.scheduleEmojiSizeSave(size),
    flushEmojiSizeSave: () => layer.flushEmojiSizeSave(),
    commitFavorites: (list) => layer.commitFavorites(list),
    commitOptimizerHistory: (list) => layer.commitOptimizerHistory(list),
    pushRecentEmoji: (hexcode) => layer.pushRecentEmoji(hexcode),
    endMainView: () => layer.endMainView(),
    bindStorageView: (sink) => layer.bindView(sink),
    startIdlePrefetch: (isIdle) => layer.startIdlePrefetch(isIdle),
    flushPendingChanges: () => layer.flushPendingChanges(),
    refreshFromStore: () => layer.refreshFromStore(),
  };
}
