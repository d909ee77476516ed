// Operations on the top-level view state: toast, copying, selection, navigation, activity.
import type { Catalogue, CategoryEntry, EmojiRecord } from '../../catalogue/types';
import { waitAnimationFrames } from '../../scheduling/frames';
import { withSkinTone } from '../../catalogue/skin-tone';
import { copyText as copyWithFallback } from './clipboard';
import { deriveViewKind, flatListFor, isSearchActive } from './derived';
import { copyAndPasteBack, hostPasteBackPort, type PasteBackPort } from './paste-back';
import { placeholderHeight as computePlaceholderHeight } from '../grid/metrics';
import { pageOffsetTop, pickActiveCategory, scrollStopFor } from './scroll-geometry';
import type { StoredViewFields } from '../../storage/types';
import type { FeatureTabId, ViewRefs, ViewStore } from './view-state';
import type { ViewStorage } from './storage-port';

export const TOAST_DURATION_MS = 1600;
export const RAIL_JUMP_SCROLL_PAUSE_MS = 700;
export const IDLE_AFTER_MS = 5000;

export interface ViewActions {
  showToast(text: string): void;
  copyText(text: string): Promise<boolean>;
  copyEmoji(record: EmojiRecord, options?: { recordRecent?: boolean }): Promise<boolean>;
  /**
   * Takes a cell: shows it in the detail pane and copies it, in the default skin tone; with
   * pasteBack on (and a desktop that can) pastes it into the window the summon came from.
   */
  selectEmoji(record: EmojiRecord): Promise<boolean>;
  /** Enter in the search box: takes the first result; false when there is none. */
  takeFirstResult(): Promise<boolean>;
  jumpToCategory(key: string): Promise<void>;
  openFeatureTab(id: FeatureTabId): Promise<void>;
  /** Shows the settings page once the stored tab visibility and pinyin setting are loaded. */
  openSettings(): Promise<void>;
  markActivity(): void;
  isIdle(): boolean;
  syncActiveFromScroll(): void;
  /** The user took over the list (wheel, touch, pointer, keys) or its scrolling ended: a rail jump's scroll is over. */
  endJumpScroll(): void;
  markCategoriesRendered(keys: readonly string[]): void;
  placeholderHeight(count: number): number;
  /** Cancels the toast timer and stops watching the state. */
  dispose(): void;
}

export interface ViewActionDeps {
  store: ViewStore;
  refs: ViewRefs;
  categories: readonly Pick<CategoryEntry, 'key'>[];
  storage: ViewStorage;
  /** For the first result of a search. */
  catalogue?: Pick<Catalogue, 'findByHexcode' | 'searchCatalogue' | 'whenComplete'>;
  pasteBack?: PasteBackPort;
  copyText?: (text: string) => Promise<boolean>;
  now?: () => number;
  /** Resolves after the given number of display frames. */
  waitFrames?: (count: number) => Promise<void>;
}

export function createViewActions(deps: ViewActionDeps): ViewActions {
  const { store, refs, storage } = deps;
  const now = deps.now ?? (() => Date.now());
  const waitFrames = deps.waitFrames ?? waitAnimationFrames;
  const writeClipboard = deps.copyText ?? ((text: string) => copyWithFallback(text));
  const categoryKeys = deps.categories.map((category) => category.key);
  const pasteBackPort = deps.pasteBack ?? hostPasteBackPort(writeClipboard);

  // The toast empties itself 1600 ms after its text last changed, whoever changed it.
  let toastTimer: ReturnType<typeof setTimeout> | undefined;
  const unsubscribe = store.subscribe((next, prev) => {
    if (next.toastText === prev.toastText) return;
    clearTimeout(toastTimer);
    toastTimer = undefined;
    if (next.toastText !== '') {
      toastTimer = setTimeout(() => {
        toastTimer = undefined;
        store.set({ toastText: '' });
      }, TOAST_DURATION_MS);
    }
  });

  // The pinyin setting is read when the user first searches: nothing but the size is read at start.
  const ignoreFailure = () => {};
  const unwatchSearch = store.subscribe((next, prev) => {
    if (next.searchQuery === prev.searchQuery || !isSearchActive(next.searchQuery)) return;
    storage.loadPinyinSearch().then((on) => store.set({ pinyinSearch: on }), ignoreFailure);
  });

  const markActivity = () => {
    refs.lastActivityAt = now();
  };

  const showToast = (text: string) => store.set({ toastText: text });

  const copyEmoji = async (record: EmojiRecord, options: { recordRecent?: boolean } = {}) => {
    const recordRecent = options.recordRecent ?? true;
    const copied = await writeClipboard(record.emoji);
    if (copied && recordRecent) storage.pushRecentEmoji(record.hexcode);
    showToast(copied ? `已复制 ${record.emoji}` : '复制失败，请手动复制');
    return copied;
  };

  const pasteEmoji = async (record: EmojiRecord, recordRecent: boolean, restore: boolean) => {
    const { copied, pasted } = await copyAndPasteBack(record.emoji, pasteBackPort, restore);
    if (copied && recordRecent) storage.pushRecentEmoji(record.hexcode);
    // Shown when the window comes back; a paste that could not be made leaves a plain copy.
    showToast(copied ? `已复制 ${record.emoji}` : '复制失败，请手动复制');
    return copied && pasted;
  };

  const selectEmoji = (record: EmojiRecord) => {
    markActivity();
    const state = store.get();
    const taken = withSkinTone(record, state.skinTone);
    // Copying from the recent list must not reorder the list being looked at.
    const recordRecent = deriveViewKind(state) !== 'recent';
    store.set({ selectedEmoji: taken });
    if (state.pasteBack && state.desktopFeatures.pasteBack)
      return pasteEmoji(taken, recordRecent, state.restoreClipboard);
    return copyEmoji(taken, { recordRecent });
  };

  // The load publishes its own result through the storage layer's guard; this second set only
  // makes sure the tab shows it, and must not put back a list that a later change replaced.
  const showIfCurrent = <K extends keyof StoredViewFields>(field: K, value: StoredViewFields[K]) => {
    if (storage.currentValues()[field] === value) store.set({ [field]: value });
  };

  const loadTabList = async (id: FeatureTabId) => {
    switch (id) {
      case 'recent':
        showIfCurrent('recentEmojis', await storage.loadRecentEmojis());
        break;
      case 'favorites':
        showIfCurrent('favorites', await storage.loadFavorites());
        break;
      case 'emoji-optimizer':
        showIfCurrent('optimizerHistory', await storage.loadOptimizerHistory());
        break;
    }
  };

  return {
    showToast,
    copyText: writeClipboard,
    copyEmoji,

    selectEmoji,

    async takeFirstResult() {
      const state = store.get();
      if (!deps.catalogue || !isSearchActive(state.searchQuery)) return false;
      // The first of all results for the query as it was: a later category may hold a plain match,
      // which comes before a pinyin match of the first category.
      await deps.catalogue.whenComplete();
      const first = flatListFor('search', state, deps.catalogue)[0];
      if (!first) return false;
      await selectEmoji(first);
      return true;
    },

    async jumpToCategory(key) {
      refs.scrollSyncPausedUntil = now() + RAIL_JUMP_SCROLL_PAUSE_MS;
      store.set((state) => ({
        searchQuery: '',
        activeId: key,
        renderedCategories: state.renderedCategories.has(key)
          ? state.renderedCategories
          : new Set([...state.renderedCategories, key]),
      }));
      // The list may only now be built (leaving search) and the new grid laid out.
      await waitFrames(2);
      const list = refs.listElement;
      const section = refs.sectionElements.get(key);
      if (!list || !section || !list.isConnected || !section.isConnected) return;
      const top = Math.max(pageOffsetTop(section) - pageOffsetTop(list), 0);
      refs.jumpScrollTarget = Math.abs(scrollStopFor(list, top) - list.scrollTop) <= 1 ? null : top;
      list.scrollTo({ top, behavior: 'smooth' });
    },

    async openFeatureTab(id) {
      markActivity();
      store.set({ activeId: id, searchQuery: '' });
      try {
        await loadTabList(id);
      } catch {
        // The tab shows what the state already held; the next visit reads again.
      }
    },

    async openSettings() {
      markActivity();
      // Each failed load is ignored: the page opens with what the state holds.
      const [visibility, pinyin] = await Promise.allSettled([
        storage.loadFeatureVisibility(),
        storage.loadPinyinSearch(),
      ]);
      if (visibility.status === 'fulfilled') store.set({ featureVisibility: visibility.value });
      if (pinyin.status === 'fulfilled') store.set({ pinyinSearch: pinyin.value });
      store.set({ page: 'settings' });
    },

    markActivity,

    isIdle() {
      return store.get().page !== 'settings' && now() - refs.lastActivityAt >= IDLE_AFTER_MS;
    },

    syncActiveFromScroll() {
      const state = store.get();
      const list = refs.listElement;
      if (deriveViewKind(state) !== 'category' || !list) return;
      // The jump's own scroll, up to its last event: that event leaves the section's top at the
      // list's top, where the test would still pick the category before it.
      if (refs.jumpScrollTarget !== null) {
        if (Math.abs(list.scrollTop - scrollStopFor(list, refs.jumpScrollTarget)) <= 1) refs.jumpScrollTarget = null;
        return;
      }
      if (now() < refs.scrollSyncPausedUntil) return;
      const candidate = pickActiveCategory(
        categoryKeys,
        (key) => {
          const section = refs.sectionElements.get(key);
          return section ? pageOffsetTop(section) : undefined;
        },
        list.scrollTop,
        state.activeId,
      );
      if (candidate !== state.activeId) store.set({ activeId: candidate });
    },

    endJumpScroll() {
      refs.jumpScrollTarget = null;
    },

    markCategoriesRendered(keys) {
      const rendered = store.get().renderedCategories;
      const missing = keys.filter((key) => !rendered.has(key));
      if (missing.length === 0) return;
      store.set({ renderedCategories: new Set([...rendered, ...missing]) });
    },

    placeholderHeight(count) {
      const list = refs.listElement;
      return computePlaceholderHeight(count, store.get().listWidth, list ? list.clientWidth : null);
    },

    dispose() {
      clearTimeout(toastTimer);
      toastTimer = undefined;
      unsubscribe();
      unwatchSearch();
    },
  };
}
