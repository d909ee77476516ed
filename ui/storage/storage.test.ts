import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeStore, createFakeView } from './testing/fake-store';
import { createMemoryLocalStorage } from './local';
import { createStorage } from './storage';

const hexcodes = (count: number, prefix = 'S'): string[] => Array.from({ length: count }, (_, i) => `${prefix}${i}`);

function setUp(file: Record<string, unknown> = {}, local = createMemoryLocalStorage()) {
  const store = createFakeStore(file);
  const view = createFakeView();
  const storage = createStorage({ host: store.client, local });
  storage.bindView(view.sink);
  return { store, view, storage, local };
}

/** Lets every settled promise run its continuations. */
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('opening the store', () => {
  it('opens "glyphery-store.json" once, on first use, even for calls made while it opens', async () => {
    const { store, storage } = setUp({ favorites: ['1F44B'] });
    storage.readSavedEmojiSize();
    expect(store.state.loads).toEqual([]);

    const release = store.hold('load');
    const first = storage.openStore();
    const second = storage.openStore();
    release();
    expect(await first).toBe(await second);
    await storage.loadFavorites();
    await storage.saveFavorites(['1F44B']);
    expect(store.state.loads).toEqual(['glyphery-store.json']);
  });

  it('reads a missing key or a stored null as the fallback', async () => {
    const { storage } = setUp({ nothing: null });
    expect(await storage.readValue('nothing', 'fallback')).toBe('fallback');
    expect(await storage.readValue('absent', ['x'])).toEqual(['x']);
  });

  it('sets the key and then saves the whole store on every write', async () => {
    const { store, storage } = setUp({ other: { kept: true } });
    await storage.writeValue('favorites', ['1F600']);
    expect(store.state.sets).toEqual([['favorites', ['1F600']]]);
    expect(store.state.file).toEqual({ other: { kept: true }, favorites: ['1F600'] });
  });
});

describe('loading once', () => {
  it('loads the favourites cleaning example', async () => {
    const { storage, view } = setUp({ favorites: ['1F600', '', 5, '1F600'] });
    expect(await storage.loadFavorites()).toEqual(['1F600', '1F600']);
    expect(view.fields.favorites).toEqual(['1F600', '1F600']);
  });

  it('lays a stored visibility record over the defaults', async () => {
    const { storage, view } = setUp({ featureVisibility: { recent: false } });
    const expected = { recent: false, favorites: true, optimizer: true };
    expect(await storage.loadFeatureVisibility()).toEqual(expected);
    expect(view.fields.featureVisibility).toEqual(expected);
  });

  it('gives the defaults on a first run with nothing stored', async () => {
    const { storage } = setUp();
    expect(storage.readSavedEmojiSize()).toBe(31);
    expect(await storage.loadFeatureVisibility()).toEqual({ recent: true, favorites: true, optimizer: true });
    expect(await storage.loadFavorites()).toEqual([]);
    expect(await storage.loadRecentEmojis()).toEqual([]);
    expect(await storage.loadOptimizerHistory()).toEqual([]);
  });

  it('shares one read between simultaneous callers and reads nothing once loaded', async () => {
    const { store, storage } = setUp({ favorites: ['1F600'] });
    const release = store.hold('get');
    const first = storage.loadFavorites();
    const second = storage.loadFavorites();
    release();
    expect(await first).toEqual(['1F600']);
    expect(await second).toBe(await first);
    expect(await storage.loadFavorites()).toBe(await first);
    expect(store.state.gets).toEqual(['favorites']);
  });

  it('fails every caller of a failed read, sets no flag, and reads again on the next call', async () => {
    const { store, storage } = setUp({ favorites: ['1F600'] });
    store.fail('get');
    const calls = [storage.loadFavorites(), storage.loadFavorites()];
    for (const call of calls) await expect(call).rejects.toBe('get_failed');
    store.state.failing.clear();
    expect(await storage.loadFavorites()).toEqual(['1F600']);
    expect(store.state.gets).toEqual(['favorites', 'favorites']);
  });

  it('does not read the visibility after a toggle, and a load under way does not undo a toggle', async () => {
    const stored = { featureVisibility: { recent: false, extra: 'kept' } };
    const early = setUp(stored);
    early.storage.setFeatureVisible('optimizer', false);
    expect(await early.storage.loadFeatureVisibility()).toEqual({ recent: true, favorites: true, optimizer: false });
    expect(early.store.state.gets).toEqual([]);

    const during = setUp(stored);
    const release = during.store.hold('get');
    const loading = during.storage.loadFeatureVisibility();
    await settle();
    during.storage.setFeatureVisible('favorites', false);
    release();
    const changed = { recent: true, favorites: false, optimizer: true };
    expect(await loading).toEqual(changed);
    expect(during.view.fields.featureVisibility).toEqual(changed);
  });

  it('keeps members of other names when a tab is toggled after the load', async () => {
    const { store, storage } = setUp({ featureVisibility: { recent: false, extra: 'kept' } });
    await storage.loadFeatureVisibility();
    storage.setFeatureVisible('recent', true);
    await settle();
    expect(store.setsOf('featureVisibility')).toEqual([
      { recent: true, favorites: true, optimizer: true, extra: 'kept' },
    ]);
  });

  it('loads the pinyin setting once, on by default, and a switch wins over a load under way', async () => {
    const fresh = setUp();
    expect(await fresh.storage.loadPinyinSearch()).toBe(true);
    expect(await fresh.storage.loadPinyinSearch()).toBe(true);
    expect(fresh.store.state.gets).toEqual(['pinyinSearch']);

    const stored = setUp({ pinyinSearch: false });
    expect(await stored.storage.loadPinyinSearch()).toBe(false);
    expect(stored.view.fields.pinyinSearch).toBe(false);

    const during = setUp({ pinyinSearch: false });
    const release = during.store.hold('get');
    const loading = during.storage.loadPinyinSearch();
    await settle();
    during.storage.setPinyinSearch(true);
    release();
    expect(await loading).toBe(true);
    expect(during.view.fields.pinyinSearch).toBe(true);
    await settle();
    expect(during.store.state.file.pinyinSearch).toBe(true);
  });

  it('loads the settings once, each malformed or missing one as its default', async () => {
    const { storage, store, view } = setUp({
      keepRunning: true,
      summonShortcut: 7,
      skinTone: '1F3FD',
      pasteBack: 'yes',
    });
    const expected = {
      keepRunning: true,
      summonShortcut: 'Super+Alt+E',
      pasteBack: false,
      restoreClipboard: false,
      skinTone: '1F3FD',
    };
    expect(await storage.loadPreferences()).toEqual(expected);
    expect(await storage.loadPreferences()).toEqual(expected);
    expect(store.state.gets.filter((key) => key === 'keepRunning')).toHaveLength(1);
    expect(view.fields.keepRunning).toBe(true);
    await expect(setUp({ skinTone: '1F600' }).storage.loadPreferences()).resolves.toMatchObject({ skinTone: '' });
  });

  it('writes a setting at once, and the skin tone also where the next start reads it before its first paint', async () => {
    const first = setUp();
    expect(first.storage.readSavedSkinTone()).toBe('');
    await first.storage.setPreference('skinTone', '1F3FB');
    await first.storage.setPreference('keepRunning', true);
    expect(first.view.fields.skinTone).toBe('1F3FB');
    expect(first.store.state.file).toEqual({ skinTone: '1F3FB', keepRunning: true });

    const next = setUp({}, first.local);
    expect(next.storage.readSavedSkinTone()).toBe('1F3FB');
  });

  it('writes a switched-off pinyin setting that the next run reads back, without reading it first', async () => {
    const first = setUp();
    first.storage.setPinyinSearch(false);
    expect(first.view.fields.pinyinSearch).toBe(false);
    expect(await first.storage.loadPinyinSearch()).toBe(false);
    await settle();
    expect(first.store.state.gets).toEqual([]);
    expect(first.store.state.file).toEqual({ pinyinSearch: false });

    const second = setUp(first.store.state.file);
    expect(await second.storage.loadPinyinSearch()).toBe(false);

    const local = createMemoryLocalStorage();
    const withoutStore = setUp({}, local);
    withoutStore.store.fail('load');
    withoutStore.storage.setPinyinSearch(false);
    await settle();
    expect(local.getItem('pinyinSearch')).toBe('false');
  });

  it('passes deferred display on, and a later change wins over a postponed publish', async () => {
    const { storage, view } = setUp({ favorites: ['OLD'] });
    await storage.loadFavorites({ deferred: true });
    expect(view.published.at(-1)?.options.deferred).toBe(true);
    expect(view.fields.favorites).toBeUndefined();

    storage.commitFavorites(['NEW', 'OLD']);
    view.applyPostponed();
    expect(view.fields.favorites).toEqual(['NEW', 'OLD']);
  });

  it('merges history committed before a load with the stored entries', async () => {
    const entry = (id: string) => ({ id, input: id, output: id, createdAt: 0 });
    const { store, storage } = setUp({ optimizerHistory: [entry('a'), entry('b')] });
    const release = store.hold('get');
    const loading = storage.loadOptimizerHistory();
    await settle();
    storage.commitOptimizerHistory([entry('n'), entry('a')]);
    release();
    expect((await loading).map((e) => e.id)).toEqual(['n', 'a', 'b']);
  });
});

describe('committing a change', () => {
  it('writes at once, publishes, and makes a later load read nothing', async () => {
    const { store, storage, view } = setUp({ favorites: ['OLD'] });
    storage.commitFavorites(['1F44B']);
    expect(view.fields.favorites).toEqual(['1F44B']);
    await settle();
    expect(store.state.file.favorites).toEqual(['1F44B']);
    expect(await storage.loadFavorites()).toEqual(['1F44B']);
    expect(store.state.gets).toEqual([]);
  });

  it('keeps the change in memory when the write fails, without a rejection', async () => {
    const { store, storage, view } = setUp();
    store.fail('save');
    storage.commitFavorites(['1F44B']);
    await settle();
    expect(view.fields.favorites).toEqual(['1F44B']);
    expect(store.state.file.favorites).toBeUndefined();
  });
});

describe('recent list', () => {
  it('writes three copies in front of the 60 stored entries 1600 ms after the last copy', async () => {
    const stored = hexcodes(60);
    const { store, storage, view } = setUp({ recentEmojis: stored });
    storage.pushRecentEmoji('A');
    await vi.advanceTimersByTimeAsync(1000);
    storage.pushRecentEmoji('B');
    await vi.advanceTimersByTimeAsync(1000);
    storage.pushRecentEmoji('C');
    expect(view.fields.recentEmojis).toEqual(['C', 'B', 'A']);

    await vi.advanceTimersByTimeAsync(1599);
    expect(store.state.gets).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);

    const expected = ['C', 'B', 'A', ...stored.slice(0, 57)];
    expect(store.state.file.recentEmojis).toEqual(expected);
    expect(store.setsOf('recentEmojis')).toHaveLength(1);
    expect(view.fields.recentEmojis).toEqual(expected);
  });

  it('drops a stored repeat of a new copy when merging', async () => {
    const { store, storage } = setUp({ recentEmojis: ['X', 'A', 'Y'] });
    storage.pushRecentEmoji('A');
    await vi.advanceTimersByTimeAsync(1600);
    expect(store.state.file.recentEmojis).toEqual(['A', 'X', 'Y']);
  });

  it('writes the taken list without reading once the list is loaded', async () => {
    const { store, storage } = setUp({ recentEmojis: ['X'] });
    await storage.loadRecentEmojis();
    storage.pushRecentEmoji('A');
    await vi.advanceTimersByTimeAsync(1600);
    expect(store.state.gets).toEqual(['recentEmojis']);
    expect(store.state.file.recentEmojis).toEqual(['A', 'X']);
  });

  it('includes a copy made while the flush reads the stored list, and writes once', async () => {
    const { store, storage } = setUp({ recentEmojis: ['X'] });
    const release = store.hold('get');
    storage.pushRecentEmoji('A');
    await vi.advanceTimersByTimeAsync(1600);
    storage.pushRecentEmoji('D');
    release();
    await vi.advanceTimersByTimeAsync(5000);
    expect(store.setsOf('recentEmojis')).toEqual([['D', 'A', 'X']]);
  });

  it('writes a copy made while the flush writes 1600 ms later', async () => {
    const { store, storage } = setUp({ recentEmojis: ['X'] });
    await storage.loadRecentEmojis();
    const release = store.hold('save');
    storage.pushRecentEmoji('A');
    await vi.advanceTimersByTimeAsync(1600);
    storage.pushRecentEmoji('E');
    release();
    await settle();
    expect(store.setsOf('recentEmojis')).toEqual([['A', 'X']]);
    await vi.advanceTimersByTimeAsync(1600);
    expect(store.setsOf('recentEmojis')).toEqual([
      ['A', 'X'],
      ['E', 'A', 'X'],
    ]);
  });

  it('writes nothing when the flush cannot read, and tries again after the next copy', async () => {
    const { store, storage } = setUp({ recentEmojis: ['X'] });
    store.fail('get');
    storage.pushRecentEmoji('A');
    await vi.advanceTimersByTimeAsync(1600);
    expect(store.state.sets).toEqual([]);

    store.state.failing.clear();
    storage.pushRecentEmoji('B');
    await vi.advanceTimersByTimeAsync(1600);
    expect(store.state.file.recentEmojis).toEqual(['B', 'A', 'X']);
  });

  it('flushes at once when the main view ends, and not again by the timer', async () => {
    const { store, storage } = setUp();
    storage.pushRecentEmoji('A');
    await storage.endMainView();
    expect(store.state.file.recentEmojis).toEqual(['A']);
    await vi.advanceTimersByTimeAsync(5000);
    expect(store.setsOf('recentEmojis')).toHaveLength(1);
  });
});

describe('emoji size', () => {
  it.each([
    ['100', 48],
    ['10', 24],
    ['"abc"', 31],
    ['not json', 31],
    ['0', 31],
    ['', 31],
    ['30.5', 30.5],
  ])('reads the local copy %j as %d', (text, size) => {
    const local = createMemoryLocalStorage();
    local.setItem('emojiSize', text);
    expect(setUp({}, local).storage.readSavedEmojiSize()).toBe(size);
  });

  it('writes a drag released within 450 ms once, at the release', async () => {
    const { store, storage, local } = setUp();
    for (const size of [32, 35, 38, 40]) {
      storage.scheduleEmojiSizeSave(size);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(store.state.sets).toEqual([]);
    storage.flushEmojiSizeSave();
    expect(local.getItem('emojiSize')).toBe('40');
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.setsOf('emojiSize')).toEqual([40]);
    expect(store.state.file.emojiSize).toBe(40);
  });

  it('writes 450 ms after the last movement without a release', async () => {
    const { store, storage } = setUp();
    storage.scheduleEmojiSizeSave(36);
    await vi.advanceTimersByTimeAsync(449);
    expect(store.state.sets).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(store.setsOf('emojiSize')).toEqual([36]);
  });

  it('drops a waiting size when the main view ends', async () => {
    const { store, storage, local } = setUp();
    storage.scheduleEmojiSizeSave(44);
    await storage.endMainView();
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.state.sets).toEqual([]);
    expect(local.getItem('emojiSize')).toBeNull();
  });
});

describe('another copy of the app on the same file', () => {
  const FILE = {
    favorites: ['A'],
    recentEmojis: ['R1'],
    featureVisibility: { recent: true, favorites: true, optimizer: true },
    optimizerHistory: [],
    emojiSize: 31,
  };

  /** This copy has loaded the favourites, the recent list and the visibility; the other copy then saved. */
  async function withOtherCopysWrites() {
    const setup = setUp(FILE);
    setup.storage.readSavedEmojiSize();
    await setup.storage.loadFavorites();
    await setup.storage.loadRecentEmojis();
    await setup.storage.loadFeatureVisibility();
    setup.store.writeFromElsewhere('favorites', ['B', 'A']);
    setup.store.writeFromElsewhere('recentEmojis', ['R2', 'R1']);
    setup.store.writeFromElsewhere('featureVisibility', { recent: true, favorites: true, optimizer: false });
    setup.store.writeFromElsewhere('optimizerHistory', [{ id: '1-abcdef', input: 'a', output: 'b', createdAt: 1 }]);
    setup.store.writeFromElsewhere('emojiSize', 40);
    return setup;
  }

  it('writes the waiting recent list and size at once when the window is left, and not again later', async () => {
    const { store, storage, local } = setUp(FILE);
    await storage.loadRecentEmojis();
    storage.pushRecentEmoji('X');
    storage.scheduleEmojiSizeSave(44);
    await storage.flushPendingChanges();
    await settle();
    expect(store.state.file).toMatchObject({ recentEmojis: ['X', 'R1'], emojiSize: 44 });
    expect(local.getItem('emojiSize')).toBe('44');
    await vi.advanceTimersByTimeAsync(2000);
    expect([store.setsOf('recentEmojis'), store.setsOf('emojiSize')]).toEqual([[['X', 'R1']], [44]]);
  });

  it('settles the flush only once a waiting size has been saved, so a closing window can wait for it', async () => {
    const { store, storage } = setUp(FILE);
    storage.scheduleEmojiSizeSave(44);
    const releaseSave = store.hold('save');
    let settled = false;
    const flushed = storage.flushPendingChanges().then(() => (settled = true));
    await settle();
    expect(store.setsOf('emojiSize')).toEqual([44]);
    expect(settled).toBe(false);
    releaseSave();
    await flushed;
    expect(store.state.file).toMatchObject({ emojiSize: 44 });
  });

  it('settles a second flush only once the write that the first one began has been saved', async () => {
    // The window's blur begins the write (the recent list is merged with the stored one first), and
    // the close request comes while that is under way, finding nothing pending.
    const { store, storage } = setUp(FILE);
    storage.pushRecentEmoji('X');
    storage.scheduleEmojiSizeSave(44);
    const releaseGet = store.hold('get');
    const releaseSave = store.hold('save');
    void storage.flushPendingChanges();
    let settled = false;
    const closing = storage.flushPendingChanges().then(() => (settled = true));
    await settle();
    expect(settled).toBe(false);
    releaseGet();
    await settle();
    expect(settled).toBe(false);
    releaseSave();
    await closing;
    expect(store.state.file).toMatchObject({ recentEmojis: ['X', 'R1'], emojiSize: 44 });
  });

  it('shows what the file now holds for the values loaded this run, and the size, on coming back', async () => {
    const { store, storage, view, local } = await withOtherCopysWrites();
    await storage.refreshFromStore();
    expect(store.state.reloads).toBe(1);
    expect(view.fields).toMatchObject({
      favorites: ['B', 'A'],
      recentEmojis: ['R2', 'R1'],
      featureVisibility: { optimizer: false },
      emojiSize: 40,
    });
    expect(local.getItem('emojiSize')).toBe('40');
    // Not loaded this run: left for its first load.
    expect(view.fields.optimizerHistory).toBeUndefined();
    expect(store.state.gets).not.toContain('optimizerHistory');

    // The refreshed values are the current ones: loads read nothing, and changes build on them.
    const reads = store.state.gets.length;
    expect(await storage.loadFavorites()).toEqual(['B', 'A']);
    storage.pushRecentEmoji('R3');
    await storage.flushRecent();
    expect(store.state.gets).toHaveLength(reads);
    expect(store.state.file.recentEmojis).toEqual(['R3', 'R2', 'R1']);
    expect(await storage.loadOptimizerHistory()).toHaveLength(1);
  });

  type Setup = Awaited<ReturnType<typeof withOtherCopysWrites>>;
  it.each<[string, (setup: Setup) => void, (setup: Setup) => void]>([
    [
      'a copy waiting for its pause',
      ({ storage }) => storage.pushRecentEmoji('X'),
      ({ view }) => expect(view.fields.recentEmojis).toEqual(['X', 'R1']),
    ],
    [
      'a size waiting for its pause',
      ({ storage }) => storage.scheduleEmojiSizeSave(44),
      ({ view, local }) => expect([view.fields.emojiSize, local.getItem('emojiSize')]).toEqual([undefined, null]),
    ],
    [
      'a favourite whose write is under way',
      ({ store, storage }) => {
        store.hold('set');
        storage.commitFavorites(['C', 'A']);
      },
      ({ view }) => expect(view.fields.favorites).toEqual(['C', 'A']),
    ],
  ])('keeps %s over the file', async (_, change, check) => {
    const setup = await withOtherCopysWrites();
    change(setup);
    await setup.storage.refreshFromStore();
    check(setup);
    // The rest still comes from the file.
    expect(setup.view.fields.featureVisibility).toMatchObject({ optimizer: false });
  });

  it('lets a favourite toggled during the refresh build on the refreshed list', async () => {
    const { store, storage } = await withOtherCopysWrites();
    const release = store.hold('reload');
    const refresh = storage.refreshFromStore();
    const loaded = storage.loadFavorites();
    release();
    expect(await loaded).toEqual(['B', 'A']);
    await refresh;
  });

  it('reads nothing on coming back before the store was opened, with the local fallback, or when the reload fails', async () => {
    const unopened = setUp(FILE);
    await unopened.storage.refreshFromStore();
    expect([unopened.store.state.loads, unopened.store.state.reloads]).toEqual([[], 0]);

    const fallback = setUp(FILE);
    fallback.store.fail('load');
    await fallback.storage.loadFavorites();
    await fallback.storage.refreshFromStore();
    expect([fallback.store.state.reloads, fallback.store.state.gets]).toEqual([0, []]);

    const failing = await withOtherCopysWrites();
    failing.store.fail('reload');
    await expect(failing.storage.refreshFromStore()).resolves.toBeUndefined();
    expect(failing.view.fields.favorites).toEqual(['A']);
  });
});

describe('without the store', () => {
  it('keeps everything in local storage across a restart, having tried to open once', async () => {
    const local = createMemoryLocalStorage();
    const first = setUp({}, local);
    first.store.fail('load');
    first.storage.commitFavorites(['1F44B']);
    first.storage.setFeatureVisible('optimizer', false);
    first.storage.pushRecentEmoji('1F600');
    first.storage.scheduleEmojiSizeSave(40);
    first.storage.flushEmojiSizeSave();
    first.storage.commitOptimizerHistory([{ id: 'h1', input: 'i', output: 'o', createdAt: 5 }]);
    await vi.advanceTimersByTimeAsync(1600);
    expect(first.store.state.loads).toHaveLength(1);
    expect(local.getItem('favorites')).toBe('["1F44B"]');

    const second = setUp({}, local);
    second.store.fail('load');
    expect(second.storage.readSavedEmojiSize()).toBe(40);
    expect(await second.storage.loadFavorites()).toEqual(['1F44B']);
    expect(await second.storage.loadRecentEmojis()).toEqual(['1F600']);
    expect(await second.storage.loadFeatureVisibility()).toEqual({ recent: true, favorites: true, optimizer: false });
    expect(await second.storage.loadOptimizerHistory()).toEqual([{ id: 'h1', input: 'i', output: 'o', createdAt: 5 }]);
    expect(second.store.state.gets).toEqual([]);
  });

  it('brings the lists back from the store when local storage was wiped; the size returns to 31', async () => {
    const first = setUp();
    first.storage.commitFavorites(['1F44B']);
    first.storage.setFeatureVisible('recent', false);
    first.storage.scheduleEmojiSizeSave(40);
    first.storage.flushEmojiSizeSave();
    await settle();

    const second = setUp(first.store.state.file);
    expect(second.storage.readSavedEmojiSize()).toBe(31);
    expect(await second.storage.loadFavorites()).toEqual(['1F44B']);
    expect((await second.storage.loadFeatureVisibility()).recent).toBe(false);
  });
});

describe('idle prefetch', () => {
  it('waits two minutes, retries every 15 s while the user is busy, then loads all four deferred', async () => {
    const { store, storage, view } = setUp({ favorites: ['1F600'] });
    let idle = false;
    storage.startIdlePrefetch(() => idle);
    await vi.advanceTimersByTimeAsync(120_000 + 15_000);
    expect(store.state.loads).toEqual([]);

    idle = true;
    await vi.advanceTimersByTimeAsync(14_999);
    expect(store.state.gets).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect([...store.state.gets].sort()).toEqual([
      'favorites',
      'featureVisibility',
      'optimizerHistory',
      'recentEmojis',
    ]);
    expect(view.published.every((p) => p.options.deferred)).toBe(true);
    expect(view.published).toHaveLength(4);

    await vi.advanceTimersByTimeAsync(600_000);
    expect(store.state.gets).toHaveLength(4);
  });

  it('runs another pass when the user became busy during the loads; loaded values cost nothing', async () => {
    const { store, storage } = setUp();
    const answers = [true, false, true, true];
    const isIdle = vi.fn(() => answers.shift() ?? true);
    storage.startIdlePrefetch(isIdle);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(isIdle).toHaveBeenCalledTimes(2);
    expect(store.state.gets).toHaveLength(4);

    await vi.advanceTimersByTimeAsync(14_999);
    expect(isIdle).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(isIdle).toHaveBeenCalledTimes(4);
    expect(store.state.gets).toHaveLength(4);

    await vi.advanceTimersByTimeAsync(600_000);
    expect(isIdle).toHaveBeenCalledTimes(4);
  });

  it('ends for the run after a failed load', async () => {
    const { store, storage } = setUp();
    store.fail('get');
    let passes = 0;
    storage.startIdlePrefetch(() => {
      passes += 1;
      return true;
    });
    await vi.advanceTimersByTimeAsync(120_000);
    expect(store.state.gets).toHaveLength(4);
    await vi.advanceTimersByTimeAsync(600_000);
    expect(store.state.gets).toHaveLength(4);
    expect(passes).toBe(1);
  });

  it('is cancelled by its cancel function and by the end of the main view', async () => {
    const { store, storage } = setUp();
    const cancel = storage.startIdlePrefetch(() => true);
    cancel();
    storage.startIdlePrefetch(() => true);
    await storage.endMainView();
    await vi.advanceTimersByTimeAsync(600_000);
    expect(store.state.loads).toEqual([]);
  });
});
