// A stand-in for the storage layer in view tests: keeps the lists for the run only.
import type { FeatureVisibility, OptimizerHistoryEntry, StorageViewSink } from '../../../storage/types';
import { EMOJI_SIZE_DEFAULT } from '../../../storage/values';
import type { ViewStorage } from '../storage-port';

const RECENT_LIMIT = 60;

export function createMemoryStorage(savedEmojiSize = EMOJI_SIZE_DEFAULT): ViewStorage {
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
    commitOptimizerHistory(list) {
      history = list;
      sink?.publish('optimizerHistory', history, current);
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
