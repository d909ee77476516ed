// A stand-in for the storage layer in view tests: keeps the lists for the run only.
import type { FeatureVisibility, OptimizerHistoryEntry, StorageViewSink } from '../../../storage/types';
import {
  defaultFeatureVisibility,
  EMOJI_SIZE_DEFAULT,
  PINYIN_SEARCH_DEFAULT,
  PREFERENCE_DEFAULTS,
  type Preferences,
  withRecentInFront,
} from '../../../storage/values';
import type { ViewStorage } from '../storage-port';

export function createMemoryViewStorage(savedEmojiSize = EMOJI_SIZE_DEFAULT): ViewStorage {
  let sink: StorageViewSink | null = null;
  let recent: string[] = [];
  let favorites: string[] = [];
  let history: OptimizerHistoryEntry[] = [];
  let visibility: FeatureVisibility = defaultFeatureVisibility();
  let pinyinSearch = PINYIN_SEARCH_DEFAULT;
  let preferences: Preferences = { ...PREFERENCE_DEFAULTS };
  const current = { deferred: false, isStillCurrent: () => true };
  return {
    readSavedEmojiSize: () => savedEmojiSize,
    loadRecentEmojis: async () => recent,
    loadFavorites: async () => favorites,
    loadOptimizerHistory: async () => history,
    loadFeatureVisibility: async () => visibility,
    loadPinyinSearch: async () => pinyinSearch,
    loadPreferences: async () => preferences,
    readSavedSkinTone: () => preferences.skinTone,
    async setPreference(field, value) {
      preferences = { ...preferences, [field]: value };
      sink?.publish(field, value as never, current);
    },
    currentValues: () => ({
      favorites,
      recentEmojis: recent,
      featureVisibility: visibility,
      optimizerHistory: history,
      pinyinSearch,
      ...preferences,
    }),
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
    commitOptimizerHistory(list) {
      history = list;
      sink?.publish('optimizerHistory', history, current);
    },
    pushRecentEmoji(hexcode) {
      recent = withRecentInFront(recent, hexcode);
      sink?.publish('recentEmojis', recent, current);
    },
    endMainView() {},
    bindStorageView(next) {
      sink = next;
      favorites = [];
      history = [];
    },
    startIdlePrefetch: () => () => {},
    flushPendingChanges() {},
    refreshFromStore() {},
  };
}
