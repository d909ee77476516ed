/**
 * The interface's one top-level view state and the values beside it that never redraw.
 *
 * State API (for every sub-view: detail pane, settings page, optimizer page, media sections):
 * - `ViewState` lists every field; read it in components with `useViewState()` (views/state/context.ts),
 *   which redraws the component on every change.
 * - `store.set(patch)` or `store.set(state => patch)` changes fields: a shallow merge, skipped when
 *   every given field is already identical (Object.is), so unchanged writes cause no redraw.
 *   Treat lists, sets and records as immutable: write a new one to change it.
 * - `store.get()` reads the current state outside a render (event handlers, timers).
 * - `store.subscribe((next, prev) => …)` watches changes; it yields the unsubscribe function.
 * - `ViewRefs` (`useViewRefs()`) holds the elements and times that must not redraw anything.
 * - The operations on the state (showToast, copyEmoji, selectEmoji, …) live in views/state/actions.ts and
 *   are reached with `useViewActions()`.
 * Two rules hold for every write: an active feature tab whose visibility flag is off falls back to
 * the first category, and `toastText` empties itself 1600 ms after it last changed (views/state/actions.ts).
 */
import type { EmojiRecord } from '../../catalogue/types';
import type { FeatureVisibility, OptimizerHistoryEntry } from '../../storage/types';
import {
  defaultFeatureVisibility,
  EMOJI_SIZE_DEFAULT,
  PINYIN_SEARCH_DEFAULT,
  PREFERENCE_DEFAULTS,
  type Preferences,
  type SkinTone,
} from '../../storage/values';
import type { AnimatedData } from '../../animated-emoji/animated-data';

export type Page = 'emoji' | 'settings';
export type FeatureTabId = 'recent' | 'favorites' | 'emoji-optimizer';
export type Platform = 'windows' | 'macos' | 'desktop';

export const FIRST_CATEGORY_KEY = 'smileys-emotion';

/** The update service's answer to a successful check; its members belong to the settings page. */
export type UpdateInfo = Record<string, unknown>;

/** What the host's desktop offers (`desktop_features`); neither until it has answered. */
export interface DesktopFeatures {
  /** A close can hide the window and a later start shows it again (not on Windows yet). */
  keepRunning: boolean;
  globalShortcut: boolean;
  pasteBack: boolean;
}

/** The settings (storage/values.ts `Preferences`) are fields of the state too. */
export interface ViewState extends Preferences {
  page: Page;
  /** As typed, untrimmed. */
  searchQuery: string;
  /** A category key or a feature tab id. */
  activeId: string;
  selectedEmoji: EmojiRecord | null;
  detailRevealed: boolean;
  /** Category keys whose grids are drawn; only grows. */
  renderedCategories: ReadonlySet<string>;
  /**
   * Every category's records are in (the later ones arrive after the first paint): until then a
   * category not in keeps its placeholder, and search and the lists cover the categories in.
   */
  catalogueComplete: boolean;
  /** Inner width of the category list in pixels; 0 while not measured. */
  listWidth: number;
  /** Empty means no toast. */
  toastText: string;
  favorites: readonly string[];
  recentEmojis: readonly string[];
  featureVisibility: FeatureVisibility;
  /** Search also by pinyin; read from the store on the first search or the settings page. */
  pinyinSearch: boolean;
  emojiSize: number;
  optimizerInput: string;
  optimizerOutput: string;
  optimizerHistory: readonly OptimizerHistoryEntry[];
  optimizerBusy: boolean;
  optimizerMessage: string;
  updateChecking: boolean;
  updateInfo: UpdateInfo | null;
  updateStatus: string;
  animatedData: AnimatedData | null;
  desktopFeatures: DesktopFeatures;
  /** Whether the desktop gave the program its summon shortcut; null until asked. */
  shortcutTaken: boolean | null;
}

export function initialViewState(emojiSize: number = EMOJI_SIZE_DEFAULT, skinTone: SkinTone = ''): ViewState {
  return {
    ...PREFERENCE_DEFAULTS,
    skinTone,
    desktopFeatures: { keepRunning: false, globalShortcut: false, pasteBack: false },
    shortcutTaken: null,
    page: 'emoji',
    searchQuery: '',
    activeId: FIRST_CATEGORY_KEY,
    selectedEmoji: null,
    detailRevealed: false,
    renderedCategories: new Set([FIRST_CATEGORY_KEY]),
    catalogueComplete: true,
    listWidth: 0,
    toastText: '',
    favorites: [],
    recentEmojis: [],
    featureVisibility: defaultFeatureVisibility(),
    pinyinSearch: PINYIN_SEARCH_DEFAULT,
    emojiSize,
    optimizerInput: '',
    optimizerOutput: '',
    optimizerHistory: [],
    optimizerBusy: false,
    optimizerMessage: '',
    updateChecking: false,
    updateInfo: null,
    updateStatus: '',
    animatedData: null,
  };
}

const TAB_FLAGS: Record<FeatureTabId, keyof Pick<FeatureVisibility, 'recent' | 'favorites' | 'optimizer'>> = {
  recent: 'recent',
  favorites: 'favorites',
  'emoji-optimizer': 'optimizer',
};

export function isFeatureTabId(id: string): id is FeatureTabId {
  return Object.prototype.hasOwnProperty.call(TAB_FLAGS, id);
}

/** The active feature tab cannot stay active once its tab is hidden. */
export function activeIdAfterHiddenTabFallback(activeId: string, visibility: FeatureVisibility): string {
  if (isFeatureTabId(activeId) && visibility[TAB_FLAGS[activeId]] === false) return FIRST_CATEGORY_KEY;
  return activeId;
}

export type StatePatch = Partial<ViewState>;
export type StateListener = (next: ViewState, prev: ViewState) => void;

export class ViewStore {
  private state: ViewState;
  private readonly listeners = new Set<StateListener>();
  /** Changes made by a listener wait their turn, so every listener sees the changes in order. */
  private readonly queued: [ViewState, ViewState][] = [];
  private notifying = false;

  constructor(initial: ViewState) {
    this.state = initial;
  }

  get(): ViewState {
    return this.state;
  }

  set(patch: StatePatch | ((state: ViewState) => StatePatch)): void {
    const prev = this.state;
    const changes = typeof patch === 'function' ? patch(prev) : patch;
    let next: ViewState | null = null;
    for (const key of Object.keys(changes) as (keyof ViewState)[]) {
      if (Object.is(prev[key], changes[key])) continue;
      next ??= { ...prev };
      (next as unknown as Record<string, unknown>)[key] = changes[key];
    }
    if (!next) return;
    if (next.activeId !== prev.activeId || next.featureVisibility !== prev.featureVisibility) {
      next.activeId = activeIdAfterHiddenTabFallback(next.activeId, next.featureVisibility);
    }
    this.state = next;
    this.queued.push([next, prev]);
    if (this.notifying) return;
    this.notifying = true;
    try {
      for (let change = this.queued.shift(); change; change = this.queued.shift()) {
        for (const listener of [...this.listeners]) listener(change[0], change[1]);
      }
    } finally {
      this.notifying = false;
      this.queued.length = 0;
    }
  }

  subscribe(listener: StateListener): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }
}

/** Values of the main view that are read and written without redrawing it. */
export interface ViewRefs {
  listElement: HTMLElement | null;
  /** The search box's text input while the emoji page shows. */
  searchInput: HTMLInputElement | null;
  detailPaneElement: HTMLElement | null;
  sectionElements: Map<string, HTMLElement>;
  tabElements: Map<string, HTMLElement>;
  scrollSyncPausedUntil: number;
  /**
   * Where a rail jump's smooth scroll is heading, until it gets there or the user takes over the
   * list; the scroll test waits for it as well as for the pause, since the scroll may outlast the pause.
   */
  jumpScrollTarget: number | null;
  lastActivityAt: number;
  platform: Platform;
}

export function detectPlatform(userAgent: string): Platform {
  const ua = userAgent.toLowerCase();
  if (ua.includes('windows')) return 'windows';
  if (ua.includes('mac os')) return 'macos';
  return 'desktop';
}

export function createViewRefs(now: number, userAgent: string): ViewRefs {
  return {
    listElement: null,
    searchInput: null,
    detailPaneElement: null,
    sectionElements: new Map(),
    tabElements: new Map(),
    scrollSyncPausedUntil: 0,
    jumpScrollTarget: null,
    lastActivityAt: now,
    platform: detectPlatform(userAgent),
  };
}
