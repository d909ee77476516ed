import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createViewActions, type ViewActionDeps } from './actions';
import { createViewRefs, initialViewState, ViewStore, type ViewState } from './view-state';
import type { ViewStorage } from './storage-port';
import { createMemoryViewStorage } from './testing/memory-view-storage';
import { PREFERENCE_DEFAULTS } from '../../storage/values';
import { createStorageSink } from './storage-sink';
import { fixtureCatalogue, grinning, herb, joy, wave, waveLight } from '../../testing/catalogue-fixture';
import type { PasteBackPort } from './paste-back';

const catalogue = fixtureCatalogue();

function setup(
  options: {
    state?: Partial<ViewState>;
    copyOk?: boolean;
    storage?: Partial<ViewStorage>;
    pasteBack?: PasteBackPort;
    catalogue?: ViewActionDeps['catalogue'];
  } = {},
) {
  const store = new ViewStore({ ...initialViewState(31), ...options.state });
  const refs = createViewRefs(Date.now(), '');
  const storage = { ...createMemoryViewStorage(), ...options.storage };
  storage.bindStorageView(createStorageSink(store, (task) => task()));
  const copied: string[] = [];
  const deps: ViewActionDeps = {
    store,
    refs,
    categories: catalogue.categories,
    storage,
    copyText: async (text) => {
      copied.push(text);
      return options.copyOk ?? true;
    },
    waitFrames: () => Promise.resolve(),
    catalogue: options.catalogue ?? catalogue,
    pasteBack: options.pasteBack ?? {
      readClipboard: () => Promise.reject(new Error('not expected')),
      writeClipboard: () => Promise.reject(new Error('not expected')),
      pasteToPreviousWindow: () => Promise.reject(new Error('not expected')),
    },
  };
  const actions = createViewActions(deps);
  return { store, refs, actions, copied };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => {
  vi.useRealTimers();
});

describe('toast', () => {
  it('empties 1600 ms after it was set', () => {
    const { store, actions } = setup();
    actions.showToast('已复制 😀');
    vi.advanceTimersByTime(1599);
    expect(store.get().toastText).toBe('已复制 😀');
    vi.advanceTimersByTime(1);
    expect(store.get().toastText).toBe('');
  });

  it('is not extended by the same text', () => {
    const { store, actions } = setup();
    actions.showToast('已复制 😀');
    vi.advanceTimersByTime(1000);
    actions.showToast('已复制 😀');
    vi.advanceTimersByTime(600);
    expect(store.get().toastText).toBe('');
  });

  it('restarts its 1600 ms with a new text', () => {
    const { store, actions } = setup();
    actions.showToast('已复制 😀');
    vi.advanceTimersByTime(1000);
    actions.showToast('已复制 😂');
    vi.advanceTimersByTime(1599);
    expect(store.get().toastText).toBe('已复制 😂');
    vi.advanceTimersByTime(1);
    expect(store.get().toastText).toBe('');
  });

  it('copying the same emoji twice within 1600 ms lets the toast go 1600 ms after the first', async () => {
    const { store, actions } = setup();
    await actions.selectEmoji(grinning);
    vi.advanceTimersByTime(800);
    await actions.selectEmoji(grinning);
    vi.advanceTimersByTime(800);
    expect(store.get().toastText).toBe('');
  });
});

describe('select and copy', () => {
  it('records the copy at the front of the recent list outside the recent view', async () => {
    const { store, actions, copied } = setup({ state: { recentEmojis: ['1F602'] } });
    expect(await actions.selectEmoji(grinning)).toBe(true);
    expect(copied).toEqual(['😀']);
    expect(store.get()).toMatchObject({ selectedEmoji: grinning, toastText: '已复制 😀' });
    expect(store.get().recentEmojis).toEqual(['1F600']);
  });

  it('does not reorder the list when copying inside the recent view, but does from a search begun there', async () => {
    const { store, actions } = setup();
    await actions.selectEmoji(joy);
    await actions.selectEmoji(grinning);
    await actions.openFeatureTab('recent');
    expect(store.get().recentEmojis).toEqual(['1F600', '1F602']);

    await actions.selectEmoji(joy);
    expect(store.get().recentEmojis).toEqual(['1F600', '1F602']);
    expect(store.get().selectedEmoji).toBe(joy);
    expect(store.get().toastText).toBe('已复制 😂');

    store.set({ searchQuery: '笑哭' });
    await actions.selectEmoji(joy);
    expect(store.get().recentEmojis).toEqual(['1F602', '1F600']);
  });

  it('on a failed copy selects all the same, records nothing and says so', async () => {
    const { store, actions } = setup({ copyOk: false });
    expect(await actions.selectEmoji(herb)).toBe(false);
    expect(store.get()).toMatchObject({ selectedEmoji: herb, toastText: '复制失败，请手动复制', recentEmojis: [] });
  });

  it('copyEmoji can skip the recent list', async () => {
    const { store, actions } = setup();
    await actions.copyEmoji(herb, { recordRecent: false });
    expect(store.get().recentEmojis).toEqual([]);
    expect(store.get().selectedEmoji).toBeNull();
  });
});

describe('hidden tab fallback', () => {
  it.each([
    ['recent', 'recent'],
    ['favorites', 'favorites'],
    ['emoji-optimizer', 'optimizer'],
  ] as const)('hiding the active %s tab makes the first category active', (tab, flag) => {
    const { store } = setup({ state: { activeId: tab, searchQuery: 'x' } });
    store.set((s) => ({ featureVisibility: { ...s.featureVisibility, [flag]: false } }));
    expect(store.get().activeId).toBe('smileys-emotion');
    expect(store.get().searchQuery).toBe('x');
  });

  it('leaves the active tab alone when another tab is hidden, and refuses a hidden tab', async () => {
    const { store, actions } = setup({ state: { activeId: 'favorites' } });
    store.set((s) => ({ featureVisibility: { ...s.featureVisibility, recent: false } }));
    expect(store.get().activeId).toBe('favorites');
    await actions.openFeatureTab('recent');
    expect(store.get().activeId).toBe('smileys-emotion');
  });
});

describe('feature tabs', () => {
  it('empties the search and takes the loaded list', async () => {
    const loaded = ['1F33F', '1F600'];
    const { store, actions } = setup({
      state: { searchQuery: 'face' },
      storage: {
        loadFavorites: async () => loaded,
        currentValues: () => ({
          favorites: loaded,
          recentEmojis: [],
          optimizerHistory: [],
          featureVisibility: { recent: true, favorites: true, optimizer: true },
          ...PREFERENCE_DEFAULTS,
          pinyinSearch: true,
        }),
      },
    });
    await actions.openFeatureTab('favorites');
    expect(store.get()).toMatchObject({ activeId: 'favorites', searchQuery: '', favorites: ['1F33F', '1F600'] });
  });

  it('ignores a failed load and keeps what the state held', async () => {
    const { store, actions } = setup({
      state: { favorites: ['1F600'] },
      storage: { loadFavorites: () => Promise.reject(new Error('store down')) },
    });
    await expect(actions.openFeatureTab('favorites')).resolves.toBeUndefined();
    expect(store.get()).toMatchObject({ activeId: 'favorites', favorites: ['1F600'] });
  });
});

describe('activity', () => {
  it('is idle after 5000 ms without input, never on the settings page', async () => {
    const { store, actions } = setup();
    vi.advanceTimersByTime(4999);
    expect(actions.isIdle()).toBe(false);
    vi.advanceTimersByTime(1);
    expect(actions.isIdle()).toBe(true);
    await actions.openFeatureTab('recent');
    expect(actions.isIdle()).toBe(false);
    vi.advanceTimersByTime(5000);
    store.set({ page: 'settings' });
    expect(actions.isIdle()).toBe(false);
  });
});

describe('rendered categories', () => {
  it('only grows, and an update with nothing new causes no redraw', () => {
    const { store, actions } = setup();
    const listener = vi.fn();
    store.subscribe(listener);
    actions.markCategoriesRendered(['smileys-emotion']);
    expect(listener).not.toHaveBeenCalled();
    actions.markCategoriesRendered(['people-body', 'smileys-emotion']);
    expect([...store.get().renderedCategories]).toEqual(['smileys-emotion', 'people-body']);
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

/** Stand-ins for laid-out elements: a list 91 px below the page top and sections inside it. */
function fakeLayout(sectionOffsets: Record<string, number>) {
  const body = { offsetTop: 0, offsetParent: null, clientTop: 0 } as unknown as HTMLElement;
  const scrolls: ScrollToOptions[] = [];
  const list = {
    offsetTop: 91,
    offsetParent: body,
    scrollTop: 0,
    isConnected: true,
    clientWidth: 700,
    clientHeight: 600,
    scrollHeight: 3600,
    scrollTo: (options: ScrollToOptions) => scrolls.push(options),
  } as unknown as HTMLElement;
  const sections = new Map<string, HTMLElement>();
  for (const [key, top] of Object.entries(sectionOffsets)) {
    sections.set(key, { offsetTop: 91 + top, offsetParent: body, isConnected: true } as unknown as HTMLElement);
  }
  return { list, sections, scrolls };
}

describe('scroll test and rail jump', () => {
  function withLayout() {
    const env = setup();
    const layout = fakeLayout({ 'smileys-emotion': 0, 'people-body': 1000, 'animals-nature': 2000 });
    env.refs.listElement = layout.list;
    env.refs.sectionElements = layout.sections;
    const scrollTo = (top: number) => {
      (layout.list as { scrollTop: number }).scrollTop = top;
      env.actions.syncActiveFromScroll();
    };
    return { ...env, ...layout, scrollTo };
  }

  it('switches a section 19 px after its top passes the list top', () => {
    const { store, scrollTo } = withLayout();
    scrollTo(1018);
    expect(store.get().activeId).toBe('smileys-emotion');
    scrollTo(1019);
    expect(store.get().activeId).toBe('people-body');
    scrollTo(2500);
    expect(store.get().activeId).toBe('animals-nature');
    // Back to the very top in one jump: no section qualifies, the last one stays active.
    scrollTo(0);
    expect(store.get().activeId).toBe('animals-nature');
  });

  it('does nothing outside the category view', () => {
    const { store, scrollTo } = withLayout();
    store.set({ searchQuery: 'face' });
    scrollTo(1500);
    expect(store.get().activeId).toBe('smileys-emotion');
  });

  it('a rail jump sets the state, scrolls smoothly to the section and pauses the scroll test for 700 ms', async () => {
    const { store, actions, scrolls, scrollTo } = withLayout();
    store.set({ searchQuery: 'face' });
    await actions.jumpToCategory('animals-nature');
    expect(store.get()).toMatchObject({ activeId: 'animals-nature', searchQuery: '' });
    expect(store.get().renderedCategories.has('animals-nature')).toBe(true);
    expect(scrolls).toEqual([{ top: 2000, behavior: 'smooth' }]);

    scrollTo(1500);
    scrollTo(2000);
    vi.advanceTimersByTime(699);
    scrollTo(1500);
    expect(store.get().activeId).toBe('animals-nature');
    vi.advanceTimersByTime(1);
    scrollTo(1500);
    expect(store.get().activeId).toBe('people-body');
  });

  it.each([
    ['arrives after the pause', () => {}],
    ["is stopped by the list's end", (list: { scrollHeight: number }) => (list.scrollHeight = 2400)],
  ])('keeps the jumped category until its scroll %s, whose last events it ignores', async (_case, shape) => {
    const { store, actions, list, scrollTo } = withLayout();
    shape(list as unknown as { scrollHeight: number });
    await actions.jumpToCategory('animals-nature');
    const stop = Math.min(2000, list.scrollHeight - list.clientHeight);
    vi.advanceTimersByTime(1200);
    scrollTo(stop - 400);
    scrollTo(stop);
    expect(store.get().activeId).toBe('animals-nature');
    // Arrived: the next scroll is the user's again.
    scrollTo(1019);
    expect(store.get().activeId).toBe('people-body');
  });

  it('hands the scroll test back when the user takes over the list during the jump', async () => {
    const { store, actions, scrollTo } = withLayout();
    await actions.jumpToCategory('animals-nature');
    vi.advanceTimersByTime(800);
    scrollTo(1500);
    expect(store.get().activeId).toBe('animals-nature');
    actions.endJumpScroll();
    scrollTo(1400);
    expect(store.get().activeId).toBe('people-body');
  });

  it('a jump to where the list already stands does not wait for a scroll', async () => {
    const { store, actions, scrollTo } = withLayout();
    scrollTo(1000);
    await actions.jumpToCategory('people-body');
    expect(store.get().activeId).toBe('people-body');
    vi.advanceTimersByTime(700);
    scrollTo(20);
    expect(store.get().activeId).toBe('smileys-emotion');
  });

  it('a rail jump without a list changes the state but does not scroll', async () => {
    const { store, actions, refs, scrolls } = withLayout();
    refs.listElement = null;
    await actions.jumpToCategory('people-body');
    expect(store.get().activeId).toBe('people-body');
    expect(scrolls).toEqual([]);
  });
});

describe('taking an emoji in the typing flow', () => {
  it('copies, shows and records the default tone for an emoji with variants only', async () => {
    const { store, actions, copied } = setup({ state: { skinTone: '1F3FB' } });
    await actions.selectEmoji(wave);
    await actions.selectEmoji(grinning);
    expect(copied).toEqual(['👋🏻', '😀']);
    expect(store.get().recentEmojis).toEqual(['1F600', '1F44B-1F3FB']);
    await actions.selectEmoji(waveLight);
    expect(store.get().selectedEmoji).toBe(waveLight);
  });

  it('takes the first search result on Enter, and nothing without a search or a result', async () => {
    const { store, actions, copied } = setup({ state: { searchQuery: 'face' } });
    expect(await actions.takeFirstResult()).toBe(true);
    expect(copied).toEqual(['😀']);
    expect(store.get().selectedEmoji).toBe(grinning);
    store.set({ searchQuery: '  ' });
    expect(await actions.takeFirstResult()).toBe(false);
    store.set({ searchQuery: 'no such emoji' });
    expect(await actions.takeFirstResult()).toBe(false);
    expect(copied).toHaveLength(1);
  });

  it('takes the first of all results on Enter pressed before the later categories are in', async () => {
    let arrive = () => {};
    const arrived = new Promise<void>((resolve) => (arrive = resolve));
    let complete = false;
    // The first category's match first while it is alone; a later category's plain match leads after.
    const growing = {
      ...catalogue,
      whenComplete: () => arrived,
      searchCatalogue: () => (complete ? [wave, grinning] : [grinning]),
    };
    const { actions, copied } = setup({ state: { searchQuery: 'wave' }, catalogue: growing });
    const taken = actions.takeFirstResult();
    for (let turn = 0; turn < 10; turn++) await Promise.resolve();
    expect(copied).toEqual([]);
    complete = true;
    arrive();
    expect(await taken).toBe(true);
    expect(copied).toEqual(['👋']);
  });

  it('pastes into the previous window only with the setting on and a desktop that can', async () => {
    const calls: string[] = [];
    const port: PasteBackPort = {
      readClipboard: async () => 'earlier',
      writeClipboard: async (text) => (calls.push(`write ${text}`), true),
      pasteToPreviousWindow: async () => (calls.push('paste'), true),
    };
    const desktop = { keepRunning: true, globalShortcut: true, pasteBack: true };
    const on = setup({ state: { pasteBack: true, desktopFeatures: desktop, skinTone: '1F3FB' }, pasteBack: port });
    await on.actions.selectEmoji(wave);
    expect(calls).toEqual(['write 👋🏻', 'paste']);
    expect(on.store.get().recentEmojis).toEqual(['1F44B-1F3FB']);

    calls.length = 0;
    const wayland = setup({
      state: { pasteBack: true, desktopFeatures: { keepRunning: true, globalShortcut: false, pasteBack: false } },
      pasteBack: port,
    });
    await wayland.actions.selectEmoji(grinning);
    expect(calls).toEqual([]);
    expect(wayland.copied).toEqual(['😀']);
  });
});
