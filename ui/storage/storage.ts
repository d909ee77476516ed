// The storage layer: opens the persisted store on first use (local storage when it cannot),
// loads each value at most once per run, merges changes made before a load finished, writes
// changes back (some at once, some after a pause) and prefetches the values when the user idles.
// Another copy of the app may share the store's file: when the window is left, the changes still
// waiting are written at once, and when it is come back to, the values loaded so far are read
// again from the file.

import { parseLocalText, readLocalSync, writeLocalSync, type LocalStorageLike } from './local';
import type { StoreClient, StoreHandle, StoredEntry } from './store-client';
import type {
  FeatureVisibility,
  OptimizerHistoryEntry,
  PublishedViewFields,
  StorageViewSink,
  StoredViewFields,
} from './types';
import {
  EMOJI_SIZE_DEFAULT,
  STORE_KEYS,
  cleanFeatureVisibility,
  cleanHexcodeList,
  cleanOptimizerHistory,
  cleanPinyinSearch,
  cleanPreference,
  cleanRecentList,
  defaultFeatureVisibility,
  mergeHexcodeLists,
  mergeOptimizerHistory,
  mergeRecentLists,
  normaliseSavedEmojiSize,
  PINYIN_SEARCH_DEFAULT,
  PREFERENCE_DEFAULTS,
  PREFERENCE_FIELDS,
  type Preferences,
  type SkinTone,
  withRecentInFront,
} from './values';

export const STORE_FILE = 'glyphery-store.json';
export const RECENT_FLUSH_DELAY_MS = 1600;
export const EMOJI_SIZE_SAVE_DELAY_MS = 450;
export const PREFETCH_FIRST_PASS_MS = 120_000;
export const PREFETCH_RETRY_MS = 15_000;

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(id: unknown): void;
}

export interface StorageDeps {
  host: StoreClient;
  local: LocalStorageLike;
  sink?: StorageViewSink;
  /** Defaults to the global timers, looked up at each call so fake timers take effect. */
  timers?: Timers;
}

export interface LoadOptions {
  /** Publish as a low-priority update that the view may postpone behind user input. */
  deferred?: boolean;
}

export type FeatureFlag = 'recent' | 'favorites' | 'optimizer';

/** An opened store, bound to its handle. */
export interface OpenedStore {
  get(key: string): Promise<StoredEntry>;
  set(key: string, value: unknown): Promise<void>;
  save(): Promise<void>;
  reload(): Promise<void>;
}

type Field = keyof StoredViewFields;

interface Tracked<T> {
  current: T;
  loaded: boolean;
  changed: boolean;
  loading: Promise<T> | null;
}

interface ValueRule<K extends Field> {
  key: string;
  absent(): unknown;
  clean(stored: unknown): StoredViewFields[K];
  merge(current: StoredViewFields[K], stored: StoredViewFields[K]): StoredViewFields[K];
  /** A local change makes reading pointless: the change wins and the stored value is dropped. */
  changeWins?: boolean;
}

type PreferenceField = keyof Preferences;

/** A setting: the change wins over a load under way, like a tab toggle. */
function preferenceRule<K extends PreferenceField>(field: K): ValueRule<K> {
  return {
    key: STORE_KEYS[field],
    absent: () => PREFERENCE_DEFAULTS[field],
    clean: (stored) => cleanPreference(field, stored) as StoredViewFields[K],
    merge: (current) => current,
    changeWins: true,
  };
}

const RULES: { [K in Field]: ValueRule<K> } = {
  keepRunning: preferenceRule('keepRunning'),
  summonShortcut: preferenceRule('summonShortcut'),
  pasteBack: preferenceRule('pasteBack'),
  restoreClipboard: preferenceRule('restoreClipboard'),
  skinTone: preferenceRule('skinTone'),
  favorites: {
    key: STORE_KEYS.favorites,
    absent: () => [],
    clean: cleanHexcodeList,
    merge: mergeHexcodeLists,
  },
  recentEmojis: {
    key: STORE_KEYS.recentEmojis,
    absent: () => [],
    clean: cleanRecentList,
    merge: mergeRecentLists,
  },
  featureVisibility: {
    key: STORE_KEYS.featureVisibility,
    absent: defaultFeatureVisibility,
    clean: cleanFeatureVisibility,
    merge: (current) => current,
    changeWins: true,
  },
  optimizerHistory: {
    key: STORE_KEYS.optimizerHistory,
    absent: () => [],
    clean: cleanOptimizerHistory,
    merge: mergeOptimizerHistory,
  },
  pinyinSearch: {
    key: STORE_KEYS.pinyinSearch,
    absent: () => PINYIN_SEARCH_DEFAULT,
    clean: cleanPinyinSearch,
    merge: (current) => current,
    changeWins: true,
  },
};

const globalTimers: Timers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (id) => globalThis.clearTimeout(id as ReturnType<typeof globalThis.setTimeout>),
};

const ignore = (): void => {};
const settleBoth = (a: Promise<void>, b: Promise<void>): Promise<void> => Promise.all([a, b]).then(ignore, ignore);

const sameJson = (a: unknown, b: unknown): boolean => JSON.stringify(a) === JSON.stringify(b);

export function createStorage(deps: StorageDeps) {
  const { host, local } = deps;
  const timers = deps.timers ?? globalTimers;
  let sink: StorageViewSink | null = deps.sink ?? null;

  const untracked = <T>(current: T): Tracked<T> => ({ current, loaded: false, changed: false, loading: null });
  const tracked: { [K in Field]: Tracked<StoredViewFields[K]> } = {
    keepRunning: untracked(PREFERENCE_DEFAULTS.keepRunning),
    summonShortcut: untracked(PREFERENCE_DEFAULTS.summonShortcut),
    pasteBack: untracked(PREFERENCE_DEFAULTS.pasteBack),
    restoreClipboard: untracked(PREFERENCE_DEFAULTS.restoreClipboard),
    skinTone: untracked(PREFERENCE_DEFAULTS.skinTone),
    favorites: { current: [], loaded: false, changed: false, loading: null },
    recentEmojis: { current: [], loaded: false, changed: false, loading: null },
    featureVisibility: { current: defaultFeatureVisibility(), loaded: false, changed: false, loading: null },
    optimizerHistory: { current: [], loaded: false, changed: false, loading: null },
    pinyinSearch: { current: PINYIN_SEARCH_DEFAULT, loaded: false, changed: false, loading: null },
  };

  let storeOpening: Promise<OpenedStore | null> | null = null;
  let pendingRecent: string[] | null = null;
  let recentTimer: unknown = null;
  let pendingSize: number | null = null;
  let sizeTimer: unknown = null;
  // The writes begun and not yet settled: a flush that finds nothing pending still waits for them,
  // so a closing window does not go while the write its blur began is under way.
  let recentWrites: Promise<void> = Promise.resolve();
  let sizeWrites: Promise<void> = Promise.resolve();
  /** The size the view shows, as read at start, moved by the slider or refreshed from the store. */
  let knownSize: number | null = null;
  /** Writes under way per key: until they end, the key's value here is newer than the file's. */
  const writesUnderWay = new Map<string, number>();
  let refreshing: Promise<void> | null = null;
  const prefetchCancels = new Set<() => void>();

  function bindView(viewSink: StorageViewSink | null): void {
    sink = viewSink;
  }

  /** The guard lets a later change win over a publish that the view applies late. */
  function publish<K extends Field>(field: K, value: StoredViewFields[K], deferred: boolean): void {
    sink?.publish(field, value as PublishedViewFields[K], {
      deferred,
      isStillCurrent: () => tracked[field].current === value,
    });
  }

  function setCurrent<K extends Field>(field: K, value: StoredViewFields[K]): void {
    tracked[field].current = value;
    publish(field, value, false);
  }

  function currentValues(): StoredViewFields {
    return {
      favorites: tracked.favorites.current,
      recentEmojis: tracked.recentEmojis.current,
      featureVisibility: tracked.featureVisibility.current,
      optimizerHistory: tracked.optimizerHistory.current,
      pinyinSearch: tracked.pinyinSearch.current,
      keepRunning: tracked.keepRunning.current,
      summonShortcut: tracked.summonShortcut.current,
      pasteBack: tracked.pasteBack.current,
      restoreClipboard: tracked.restoreClipboard.current,
      skinTone: tracked.skinTone.current,
    };
  }

  // --- store access -------------------------------------------------------------------------

  function bindStore(handle: StoreHandle): OpenedStore {
    return {
      get: (key) => host.get(handle, key),
      set: (key, value) => host.set(handle, key, value),
      save: () => host.save(handle),
      reload: () => host.reload(handle),
    };
  }

  /** One request per run; when it fails the run stays on local storage, silently. */
  function openStore(): Promise<OpenedStore | null> {
    storeOpening ??= new Promise<StoreHandle>((resolve) => resolve(host.load(STORE_FILE))).then(bindStore, () => null);
    return storeOpening;
  }

  async function readValue(key: string, fallback: unknown): Promise<unknown> {
    const store = await openStore();
    if (store) {
      const { value, exists } = await store.get(key);
      return !exists || value === null || value === undefined ? fallback : value;
    }
    return parseLocalText(local.getItem(key), fallback);
  }

  /** Every write saves the whole store, so what it set is on disk when it completes. */
  async function writeValue(key: string, value: unknown): Promise<void> {
    writesUnderWay.set(key, (writesUnderWay.get(key) ?? 0) + 1);
    try {
      const store = await openStore();
      if (store) {
        await store.set(key, value);
        await store.save();
        return;
      }
      local.setItem(key, JSON.stringify(value));
    } finally {
      const left = (writesUnderWay.get(key) ?? 1) - 1;
      if (left === 0) writesUnderWay.delete(key);
      else writesUnderWay.set(key, left);
    }
  }

  // --- loading once -------------------------------------------------------------------------

  function load<K extends Field>(field: K, options: LoadOptions = {}): Promise<StoredViewFields[K]> {
    const entry = tracked[field] as Tracked<StoredViewFields[K]>;
    const rule = RULES[field] as ValueRule<K>;
    // A refresh under way may bring a newer value; a change waits for it rather than undo it.
    if (entry.loaded && refreshing) return refreshing.then(() => entry.current);
    if (entry.loaded || (rule.changeWins && entry.changed)) return Promise.resolve(entry.current);
    if (entry.loading) return entry.loading;

    const loading = readValue(rule.key, rule.absent()).then((stored) => {
      let result = rule.clean(stored);
      if (entry.changed) {
        result = rule.merge(entry.current, result);
        // This run's copies have not been written yet; the merged list is what the next flush writes.
        if (field === 'recentEmojis') pendingRecent = result as string[];
      }
      entry.loaded = true;
      entry.current = result;
      publish(field, result, options.deferred ?? false);
      return result;
    });
    entry.loading = loading;
    const settle = (): void => {
      if (entry.loading === loading) entry.loading = null;
    };
    loading.then(settle, settle);
    return loading;
  }

  const loadFavorites = (options?: LoadOptions): Promise<string[]> => load('favorites', options);
  const loadRecentEmojis = (options?: LoadOptions): Promise<string[]> => load('recentEmojis', options);
  const loadFeatureVisibility = (options?: LoadOptions): Promise<FeatureVisibility> =>
    load('featureVisibility', options);
  const loadOptimizerHistory = (options?: LoadOptions): Promise<OptimizerHistoryEntry[]> =>
    load('optimizerHistory', options);
  /** Read on first need (the first search or the settings page); the prefetch leaves it alone. */
  const loadPinyinSearch = (options?: LoadOptions): Promise<boolean> => load('pinyinSearch', options);

  // --- writes -------------------------------------------------------------------------------

  const saveFavorites = (list: string[]): Promise<void> => writeValue(STORE_KEYS.favorites, list);
  const saveRecentEmojis = (list: string[]): Promise<void> => writeValue(STORE_KEYS.recentEmojis, list);
  const saveFeatureVisibility = (record: FeatureVisibility): Promise<void> =>
    writeValue(STORE_KEYS.featureVisibility, record);
  const saveOptimizerHistory = (list: OptimizerHistoryEntry[]): Promise<void> =>
    writeValue(STORE_KEYS.optimizerHistory, list);
  const savePinyinSearch = (on: boolean): Promise<void> => writeValue(STORE_KEYS.pinyinSearch, on);

  /** A user's change: it makes reading pointless, so the value counts as loaded. */
  function markChanged<K extends Field>(field: K, value: StoredViewFields[K]): void {
    tracked[field].loaded = true;
    tracked[field].changed = true;
    setCurrent(field, value);
  }

  function commitFavorites(list: string[]): void {
    markChanged('favorites', list);
    saveFavorites(list).catch(ignore);
  }

  function commitOptimizerHistory(list: OptimizerHistoryEntry[]): void {
    markChanged('optimizerHistory', list);
    saveOptimizerHistory(list).catch(ignore);
  }

  function setFeatureVisible(flag: FeatureFlag, state: boolean): void {
    const record: FeatureVisibility = { ...tracked.featureVisibility.current, [flag]: state };
    markChanged('featureVisibility', record);
    saveFeatureVisibility(record).catch(ignore);
  }

  /** Like a tab toggle: the change wins over a load still under way and is written at once. */
  function setPinyinSearch(on: boolean): void {
    markChanged('pinyinSearch', on);
    savePinyinSearch(on).catch(ignore);
  }

  /**
   * The settings, each read once per run (the start reads them); a failed read leaves the default.
   * The skin tone also keeps a local copy, which the next start reads before its first paint.
   */
  async function loadPreferences(options?: LoadOptions): Promise<Preferences> {
    const values = await Promise.all(PREFERENCE_FIELDS.map((field) => load(field, options).catch(() => null)));
    const loaded = { ...PREFERENCE_DEFAULTS } as Record<PreferenceField, unknown>;
    PREFERENCE_FIELDS.forEach((field, index) => {
      loaded[field] = values[index] ?? tracked[field].current;
    });
    writeLocalSync(local, STORE_KEYS.skinTone, loaded.skinTone);
    return loaded as unknown as Preferences;
  }

  /** Synchronous, so that the first paint already shows the tone. */
  function readSavedSkinTone(): SkinTone {
    return cleanPreference('skinTone', readLocalSync(local, STORE_KEYS.skinTone, PREFERENCE_DEFAULTS.skinTone));
  }

  /** Published at once; settles once the file holds it (the host reads some of them there). */
  function setPreference<K extends PreferenceField>(field: K, value: Preferences[K]): Promise<void> {
    markChanged(field, value as StoredViewFields[K]);
    if (field === 'skinTone') writeLocalSync(local, STORE_KEYS.skinTone, value);
    return writeValue(STORE_KEYS[field], value);
  }

  // --- recent list --------------------------------------------------------------------------

  function cancelRecentTimer(): void {
    if (recentTimer !== null) timers.clearTimeout(recentTimer);
    recentTimer = null;
  }

  /** Not read first: until loaded, the list holds only this run's copies and the flush merges. */
  function pushRecentEmoji(hexcode: string): void {
    const entry = tracked.recentEmojis;
    const list = withRecentInFront(entry.current, hexcode);
    entry.changed = true;
    setCurrent('recentEmojis', list);
    pendingRecent = list;
    cancelRecentTimer();
    recentTimer = timers.setTimeout(() => {
      recentTimer = null;
      void flushRecent();
    }, RECENT_FLUSH_DELAY_MS);
  }

  /** Never rejects: a failed read or write leaves nothing to report. Settles once every recent write begun so far has. */
  function flushRecent(): Promise<void> {
    cancelRecentTimer();
    const taken = pendingRecent;
    pendingRecent = null;
    if (taken !== null) recentWrites = settleBoth(recentWrites, writeRecent(taken));
    return recentWrites;
  }

  async function writeRecent(taken: string[]): Promise<void> {
    try {
      const list = tracked.recentEmojis.loaded ? taken : await loadRecentEmojis();
      await saveRecentEmojis(list);
      if (pendingRecent === list) pendingRecent = null;
    } catch {
      // The list stays in memory and in the view; the next copy makes a new pending list.
    }
  }

  // --- emoji size ---------------------------------------------------------------------------

  /** Synchronous, since the size has to be known before the first paint. */
  function readSavedEmojiSize(): number {
    knownSize = normaliseSavedEmojiSize(readLocalSync(local, STORE_KEYS.emojiSize, EMOJI_SIZE_DEFAULT));
    return knownSize;
  }

  function cancelSizeTimer(): void {
    if (sizeTimer !== null) timers.clearTimeout(sizeTimer);
    sizeTimer = null;
  }

  function scheduleEmojiSizeSave(size: number): void {
    knownSize = size;
    pendingSize = size;
    cancelSizeTimer();
    sizeTimer = timers.setTimeout(() => {
      sizeTimer = null;
      flushEmojiSizeSave();
    }, EMOJI_SIZE_SAVE_DELAY_MS);
  }

  function flushEmojiSizeSave(): void {
    void writePendingSize();
  }

  /** Settles once a waiting size, and every size write begun before, has reached the store (or failed to). */
  function writePendingSize(): Promise<void> {
    cancelSizeTimer();
    const size = pendingSize;
    pendingSize = null;
    if (size !== null) sizeWrites = settleBoth(sizeWrites, saveEmojiSize(size));
    return sizeWrites;
  }

  /** The local copy is the one read at start; the store's copy is read back only by a refresh. */
  function saveEmojiSize(size: number): Promise<void> {
    knownSize = size;
    writeLocalSync(local, STORE_KEYS.emojiSize, size);
    return writeValue(STORE_KEYS.emojiSize, size).catch(ignore);
  }

  function dropPendingEmojiSize(): void {
    cancelSizeTimer();
    pendingSize = null;
  }

  // --- another copy of the app on the same file ---------------------------------------------

  /**
   * The window was left or is closing: what waits for its pause is written now. Settles once both
   * writes have reached the store (or failed), so a closing window can wait for them.
   */
  async function flushPendingChanges(): Promise<void> {
    await Promise.all([writePendingSize(), flushRecent()]);
  }

  /** A change of this run that the file does not hold yet: a refresh must not replace it. */
  function isUnwritten(key: string): boolean {
    if (writesUnderWay.has(key)) return true;
    if (key === STORE_KEYS.recentEmojis) return pendingRecent !== null;
    if (key === STORE_KEYS.emojiSize) return pendingSize !== null;
    return false;
  }

  async function refreshValue<K extends Field>(store: OpenedStore, field: K): Promise<void> {
    const entry = tracked[field] as Tracked<StoredViewFields[K]>;
    const rule = RULES[field] as ValueRule<K>;
    if (!entry.loaded || isUnwritten(rule.key)) return;
    const before = entry.current;
    const { value, exists } = await store.get(rule.key);
    // A change made while the value was read is newer than what was read.
    if (entry.current !== before || isUnwritten(rule.key)) return;
    const result = rule.clean(!exists || value === null || value === undefined ? rule.absent() : value);
    if (sameJson(result, before)) return;
    setCurrent(field, result);
  }

  async function refreshEmojiSize(store: OpenedStore): Promise<void> {
    if (knownSize === null || isUnwritten(STORE_KEYS.emojiSize)) return;
    const before = knownSize;
    const { value, exists } = await store.get(STORE_KEYS.emojiSize);
    if (knownSize !== before || isUnwritten(STORE_KEYS.emojiSize)) return;
    if (!exists || value === null || value === undefined) return;
    const size = normaliseSavedEmojiSize(value);
    if (size === before) return;
    knownSize = size;
    // The local copy is what the next start reads.
    writeLocalSync(local, STORE_KEYS.emojiSize, size);
    publishSize(size);
  }

  function publishSize(size: number): void {
    sink?.publish('emojiSize', size, { deferred: false, isStillCurrent: () => knownSize === size });
  }

  /**
   * The window is come back to: the host reads the store's file again (keeping what this copy has
   * not saved yet), and each value loaded this run, and the size, takes what the file now holds
   * unless a change of this run has not reached the file. Without an open store there is nothing
   * to refresh: values come from the file on their first load anyway. Never rejects.
   */
  function refreshFromStore(): Promise<void> {
    if (refreshing) return refreshing;
    if (storeOpening === null) return Promise.resolve();
    const run = (async () => {
      const store = await storeOpening;
      if (!store) return;
      await store.reload();
      const fields = Object.keys(tracked) as Field[];
      await Promise.allSettled([...fields.map((field) => refreshValue(store, field)), refreshEmojiSize(store)]);
    })()
      .catch(ignore)
      .finally(() => {
        if (refreshing === run) refreshing = null;
      });
    refreshing = run;
    return run;
  }

  // --- idle prefetch ------------------------------------------------------------------------

  function startIdlePrefetch(isIdle: () => boolean): () => void {
    let timer: unknown = null;
    let cancelled = false;

    const schedule = (ms: number): void => {
      timer = timers.setTimeout(() => {
        timer = null;
        void pass();
      }, ms);
    };

    const pass = async (): Promise<void> => {
      if (!isIdle()) {
        schedule(PREFETCH_RETRY_MS);
        return;
      }
      const deferred = { deferred: true };
      const outcomes = await Promise.allSettled([
        loadFeatureVisibility(deferred),
        loadFavorites(deferred),
        loadRecentEmojis(deferred),
        loadOptimizerHistory(deferred),
      ]);
      if (cancelled) return;
      // A failing store will keep failing; leave further reads to the views' own needs.
      if (outcomes.some((outcome) => outcome.status === 'rejected')) return;
      if (!isIdle()) schedule(PREFETCH_RETRY_MS);
    };

    const cancel = (): void => {
      cancelled = true;
      if (timer !== null) timers.clearTimeout(timer);
      timer = null;
      prefetchCancels.delete(cancel);
    };

    prefetchCancels.add(cancel);
    schedule(PREFETCH_FIRST_PASS_MS);
    return cancel;
  }

  /**
   * The main view is going away: a size still waiting is dropped, the pending recent list is
   * written at once, and the prefetch stops.
   */
  function endMainView(): Promise<void> {
    dropPendingEmojiSize();
    for (const cancel of [...prefetchCancels]) cancel();
    return flushRecent();
  }

  return {
    bindView,
    currentValues,
    openStore,
    readValue,
    writeValue,
    readLocalSync: (key: string, fallback: unknown): unknown => readLocalSync(local, key, fallback),
    writeLocalSync: (key: string, value: unknown): void => writeLocalSync(local, key, value),
    loadFavorites,
    loadRecentEmojis,
    loadFeatureVisibility,
    loadOptimizerHistory,
    loadPinyinSearch,
    loadPreferences,
    readSavedSkinTone,
    setPreference,
    saveFavorites,
    saveRecentEmojis,
    saveFeatureVisibility,
    saveOptimizerHistory,
    savePinyinSearch,
    saveEmojiSize,
    commitFavorites,
    commitOptimizerHistory,
    setFeatureVisible,
    setPinyinSearch,
    pushRecentEmoji,
    flushRecent,
    readSavedEmojiSize,
    scheduleEmojiSizeSave,
    flushEmojiSizeSave,
    dropPendingEmojiSize,
    startIdlePrefetch,
    endMainView,
    flushPendingChanges,
    refreshFromStore,
  };
}

export type StorageLayer = ReturnType<typeof createStorage>;
