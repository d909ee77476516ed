import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeStore } from '../../storage/testing/fake-store';
import { createMemoryLocalStorage } from '../../storage/local';
import { createStorage } from '../../storage/storage';
import { createViewActions } from '../state/actions';
import { createViewRefs, detectPlatform, initialViewState, ViewStore, type ViewState } from '../state/view-state';
import { createMemoryViewStorage } from '../state/testing/memory-view-storage';
import { createStorageSink } from '../state/storage-sink';
import { fixtureCatalogue } from '../../testing/catalogue-fixture';
import { endless, hang, json, startLocalServer } from '../../remote/testing/local-server';
import { openExternalLink } from './external-link';
import { createServiceRequest, joinServiceUrl, type FetchFn } from './service-client';
import { createSettingsActions } from './settings-actions';
import { versionCardView } from './settings-model';
import { readProjectVersion } from '../../scripts/version.mjs';

const BASE = 'http://updates.test/api';
// The update check must send the one project version the host and the package carry too.
const PROJECT_VERSION = readProjectVersion();

/** A fetch double answering from a queue; each answer is a status and a body text, or a thrown error. */
function fakeFetch() {
  type Answer =
    { status: number; body: string } | { error: unknown } | { held: Promise<{ status: number; body: string }> };
  const answers: Answer[] = [];
  const calls: { url: string; init: RequestInit }[] = [];
  const fetch: FetchFn = async (url, init) => {
    calls.push({ url, init });
    const answer = answers.shift();
    if (!answer) throw new Error('no answer queued');
    if ('error' in answer) throw answer.error;
    const { status, body } = 'held' in answer ? await answer.held : answer;
    return new Response(body, { status });
  };
  return {
    fetch,
    calls,
    answer(status: number, body: unknown) {
      answers.push({ status, body: typeof body === 'string' ? body : JSON.stringify(body) });
    },
    fail(error: unknown) {
      answers.push({ error });
    },
    hold() {
      let release!: (answer: { status: number; body: string }) => void;
      answers.push({ held: new Promise((resolve) => (release = resolve)) });
      return (status: number, body: unknown) => release({ status, body: JSON.stringify(body) });
    },
  };
}

const envelope = (data: unknown, code: unknown = 0, msg = '') => ({ code, msg, data });
const upToDate = { hasUpdate: false, latestVersion: '0.1.1', releaseNotes: '修复若干问题', downloadUrl: '' };
const newer = {
  hasUpdate: true,
  latestVersion: '0.2.0',
  releaseNotes: '新增动态表情',
  downloadUrl: 'https://dl.test/g.exe',
};

function setUpSettings(options: { platform?: string; openLink?: (url: string) => Promise<boolean> } = {}) {
  const store = new ViewStore(initialViewState(31));
  const refs = createViewRefs(0, options.platform ?? 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)');
  const storage = createMemoryViewStorage();
  storage.bindStorageView(createStorageSink(store, (task) => task()));
  const http = fakeFetch();
  const opened: string[] = [];
  const actions = createSettingsActions({
    store,
    refs,
    storage,
    request: createServiceRequest({ baseUrl: BASE, fetch: http.fetch }),
    openLink:
      options.openLink ??
      (async (url) => {
        opened.push(url);
        return true;
      }),
  });
  const card = () => versionCardView(store.get());
  const row = (label: string) => card().rows.find((entry) => entry.label === label)?.value;
  return { store, refs, storage, http, actions, opened, card, row };
}

describe('serviceRequest', () => {
  it.each([
    ['http://h/api', '/desktop/app/update', 'http://h/api/desktop/app/update'],
    ['http://h/api/', 'desktop/app/update', 'http://h/api/desktop/app/update'],
    ['http://h///', '/x?y=1', 'http://h/x?y=1'],
    ['http://h', 'x', 'http://h/x'],
  ])('joins %s and %s', (base, path, url) => {
    expect(joinServiceUrl(base, path)).toBe(url);
  });

  it('sends JSON content type on a GET, under the caller headers of any spelling', async () => {
    const http = fakeFetch();
    const request = createServiceRequest({ baseUrl: BASE, fetch: http.fetch });
    http.answer(200, envelope({ ok: 1 }));
    http.answer(200, envelope({ ok: 2 }));
    expect(await request('/a')).toEqual({ ok: 1 });
    expect(
      await request('/b', { method: 'POST', body: '{}', headers: { 'content-type': 'text/plain', 'X-Trace': 't' } }),
    ).toEqual({ ok: 2 });

    const [get, post] = http.calls.map(({ init }) => ({ ...init, headers: new Headers(init.headers) }));
    expect(get.method).toBe('GET');
    expect(get.body).toBeNull();
    expect(get.headers.get('Content-Type')).toBe('application/json');
    expect(post.method).toBe('POST');
    expect(post.body).toBe('{}');
    expect(post.headers.get('Content-Type')).toBe('text/plain');
    expect(post.headers.get('X-Trace')).toBe('t');
  });

  it.each([
    ['status 500', 500, envelope({}), 'network_500'],
    ['status 404 with a good envelope', 404, envelope({}), 'network_404'],
    ['code 1 with its message', 200, envelope(null, 1, 'version 参数无效'), 'version 参数无效'],
    ['code 1 with an empty message', 200, envelope(null, 1, ''), 'api_error'],
    ['code "0" as text', 200, envelope({ hasUpdate: false }, '0'), 'api_error'],
    ['no code at all', 200, { data: {} }, 'api_error'],
    ['a JSON body that is not an object', 200, 'null', 'api_error'],
  ])('fails on %s', async (_name, status, body, text) => {
    const http = fakeFetch();
    http.answer(status, body);
    await expect(createServiceRequest({ baseUrl: BASE, fetch: http.fetch })('/x')).rejects.toThrow(new Error(text));
  });

  it("fails with the parser's message on a body that is not JSON", async () => {
    const http = fakeFetch();
    http.answer(200, '<html>');
    let parserMessage = '';
    try {
      JSON.parse('<html>');
    } catch (error) {
      parserMessage = (error as Error).message;
    }
    await expect(createServiceRequest({ baseUrl: BASE, fetch: http.fetch })('/x')).rejects.toThrow(parserMessage);
  });
});

describe('checkForUpdate', () => {
  it('asks with the current version and the platform', async () => {
    const { http, actions } = setUpSettings({ platform: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)' });
    http.answer(200, envelope(upToDate));
    await actions.checkForUpdate();
    expect(http.calls.map((call) => call.url)).toEqual([
      `${BASE}/desktop/app/update?version=${PROJECT_VERSION}&platform=macos`,
    ]);
  });

  it('finds no update: status, no pill, no update button, the notes still shown', async () => {
    const { http, actions, card, row } = setUpSettings();
    http.answer(200, envelope(upToDate));
    await actions.checkForUpdate();
    expect(card()).toMatchObject({
      showPill: false,
      showUpdateButton: false,
      checkBusy: false,
      checkLabel: '检查更新',
    });
    expect(card().rows.map((entry) => entry.label)).toEqual(['当前版本', '更新状态', '更新说明']);
    expect(row('当前版本')).toBe(PROJECT_VERSION);
    expect(row('更新状态')).toBe('当前已是最新版本');
    expect(row('更新说明')).toBe('修复若干问题');
  });

  it('finds 0.2.0: pill, latest version, status and update button', async () => {
    const { http, actions, card, row } = setUpSettings();
    http.answer(200, envelope(newer));
    await actions.checkForUpdate();
    expect(card()).toMatchObject({ showPill: true, showUpdateButton: true });
    expect(card().rows.map((entry) => entry.label)).toEqual(['当前版本', '最新版本', '更新状态', '更新说明']);
    expect(row('最新版本')).toBe('0.2.0');
    expect(row('更新状态')).toBe('发现新版本 0.2.0');
  });

  it('takes any true-like hasUpdate as an update and leaves out an empty notes row', async () => {
    const { http, actions, card } = setUpSettings();
    http.answer(200, envelope({ hasUpdate: 1, latestVersion: '0.3.0' }));
    await actions.checkForUpdate();
    expect(card().showPill).toBe(true);
    expect(card().rows.map((entry) => entry.label)).toEqual(['当前版本', '最新版本', '更新状态']);
  });

  it('keeps pill, latest version and update button after a failed check, with the failure as status', async () => {
    const { http, actions, store, card, row } = setUpSettings();
    http.answer(200, envelope(newer));
    await actions.checkForUpdate();
    const info = store.get().updateInfo;
    http.answer(503, '');
    await actions.checkForUpdate();
    expect(store.get().updateInfo).toBe(info);
    expect(card()).toMatchObject({ showPill: true, showUpdateButton: true });
    expect(row('最新版本')).toBe('0.2.0');
    expect(row('更新状态')).toBe('network_503');
  });

  it.each<[string, (http: ReturnType<typeof fakeFetch>) => void, string]>([
    ['status 500', (http) => http.answer(500, 'oops'), 'network_500'],
    ['code 1 with an empty msg', (http) => http.answer(200, envelope(null, 1, '')), 'api_error'],
    ['code "0" as text', (http) => http.answer(200, envelope(newer, '0')), 'api_error'],
    ['no data', (http) => http.answer(200, { code: 0, msg: '' }), 'missing_data'],
    ['a refused connection', (http) => http.fail(new TypeError('Failed to fetch')), 'Failed to fetch'],
    ['a failure without a message', (http) => http.fail(new Error('')), '检查更新失败'],
  ])('shows the failure of %s and keeps no update info', async (_name, queue, status) => {
    const { http, actions, store, card } = setUpSettings();
    queue(http);
    await actions.checkForUpdate();
    expect(store.get()).toMatchObject({ updateStatus: status, updateInfo: null, updateChecking: false });
    expect(card()).toMatchObject({ showPill: false, showUpdateButton: false });
  });

  it('empties the status while checking, shows "正在检查" and starts no second check', async () => {
    const { http, actions, store, card, row } = setUpSettings();
    http.answer(200, envelope(upToDate));
    await actions.checkForUpdate();
    expect(row('更新状态')).toBe('当前已是最新版本');

    const release = http.hold();
    const checking = actions.checkForUpdate();
    expect(card()).toMatchObject({ checkBusy: true, checkLabel: '正在检查' });
    expect(row('更新状态')).toBeUndefined();
    await actions.checkForUpdate();
    expect(http.calls).toHaveLength(2);

    release(200, envelope(newer));
    await checking;
    expect(store.get().updateChecking).toBe(false);
    expect(card()).toMatchObject({ checkBusy: false, checkLabel: '检查更新', showUpdateButton: true });
  });
});

describe('checkForUpdate against a service that hangs or answers too much', () => {
  const LIMITS = { timeoutMs: 300, maxBytes: 64 * 1024 };
  let server: Awaited<ReturnType<typeof startLocalServer>>;
  beforeAll(async () => {
    server = await startLocalServer({
      '/hang/desktop/app/update': hang,
      '/endless/desktop/app/update': endless,
      '/ok/desktop/app/update': json(envelope(newer)),
    });
  });
  afterAll(() => server.close());

  function settingsAt(prefix: string) {
    const store = new ViewStore(initialViewState(31));
    const actions = createSettingsActions({
      store,
      refs: createViewRefs(0, ''),
      storage: createMemoryViewStorage(),
      request: createServiceRequest({
        baseUrl: `${server.url}${prefix}`,
        fetch: (url, init) => fetch(url, init),
        limits: LIMITS,
      }),
    });
    return { store, actions, card: () => versionCardView(store.get()) };
  }

  it.each([
    ['never answers', '/hang'],
    ['answers without end', '/endless'],
  ])('makes the button usable again with "检查更新失败" when it %s', async (_, prefix) => {
    const { store, actions, card } = settingsAt(prefix);
    await actions.checkForUpdate();
    expect(store.get()).toMatchObject({ updateChecking: false, updateStatus: '检查更新失败', updateInfo: null });
    expect(card()).toMatchObject({ checkBusy: false, checkLabel: '检查更新' });
  });

  it('still takes an answer within the limits', async () => {
    const { store, actions } = settingsAt('/ok');
    await actions.checkForUpdate();
    expect(store.get()).toMatchObject({ updateChecking: false, updateStatus: '发现新版本 0.2.0', updateInfo: newer });
  });
});

describe('openUpdateDownload', () => {
  async function withInfo(info: Record<string, unknown>, openLink?: (url: string) => Promise<boolean>) {
    const setup = setUpSettings({ openLink });
    setup.http.answer(200, envelope(info));
    await setup.actions.checkForUpdate();
    await setup.actions.openUpdateDownload();
    return setup;
  }

  it.each([[''], [undefined], ['   ']])('does not open a download address of %j', async (url) => {
    const { opened, row } = await withInfo({ ...newer, downloadUrl: url });
    expect(opened).toEqual([]);
    expect(row('更新状态')).toBe('下载地址暂不可用');
  });

  it('opens the address and leaves the status as it was', async () => {
    const { opened, row } = await withInfo(newer);
    expect(opened).toEqual(['https://dl.test/g.exe']);
    expect(row('更新状态')).toBe('发现新版本 0.2.0');
  });

  it('reports an address that nothing could open', async () => {
    const { row } = await withInfo(newer, async () => false);
    expect(row('更新状态')).toBe('无法打开下载地址');
  });
});

describe('openExternalLink', () => {
  function deps(hostOk: boolean, windowOpen: 'ok' | 'null' | 'throws' | 'missing' = 'null') {
    const hostCalls: [string, Record<string, unknown>][] = [];
    const windowCalls: string[][] = [];
    return {
      hostCalls,
      windowCalls,
      invoke: async (name: string, args: Record<string, unknown>) => {
        hostCalls.push([name, args]);
        if (!hostOk) throw 'invalid_url';
        return null;
      },
      openWindow:
        windowOpen === 'missing'
          ? undefined
          : (url: string, target: string, features: string) => {
              windowCalls.push([url, target, features]);
              if (windowOpen === 'throws') throw new Error('blocked');
              return windowOpen === 'ok' ? {} : null;
            },
    };
  }

  it('uses the host command and nothing else when it completes', async () => {
    const d = deps(true);
    expect(await openExternalLink('https://a.test/x', d)).toBe(true);
    expect(d.hostCalls).toEqual([['open_external_url', { url: 'https://a.test/x' }]]);
    expect(d.windowCalls).toEqual([]);
  });

  it('falls back to a new browsing context without opener or referrer', async () => {
    const d = deps(false);
    // A "noopener" context hands back no window, so null is not a failure.
    expect(await openExternalLink('https://a.test/x', d)).toBe(true);
    expect(d.windowCalls).toEqual([['https://a.test/x', '_blank', 'noopener,noreferrer']]);
  });

  it.each([
    ['window.open throws', 'https://a.test/x', 'throws' as const],
    ['no window.open', 'https://a.test/x', 'missing' as const],
  ])('yields false when %s', async (_name, url, mode) => {
    expect(await openExternalLink(url, deps(false, mode))).toBe(false);
  });

  it('never hands an address the host refused for its scheme to the web view', async () => {
    const d = deps(false, 'ok');
    expect(await openExternalLink('javascript:alert(1)', d)).toBe(false);
    expect(d.windowCalls).toEqual([]);
  });
});

describe('display settings', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function withRealStorage(file: Record<string, unknown> = {}) {
    const store = new ViewStore({ ...initialViewState(31) });
    const host = createFakeStore(file);
    const storage = createStorage({ host: host.client, local: createMemoryLocalStorage() });
    storage.bindView(createStorageSink(store, (task) => task()));
    const actions = createSettingsActions({ store, refs: createViewRefs(0, ''), storage });
    const sizeWrites = () => host.state.sets.filter(([key]) => key === 'emojiSize').map(([, value]) => value);
    return { store, host, actions, sizeWrites };
  }

  it.each([
    [10, 24],
    [24, 24],
    [40, 40],
    [48, 48],
    [99, 48],
    [31.6, 32],
  ])('clamps the size %d to %d', (value, size) => {
    const { store, actions } = withRealStorage();
    actions.setEmojiSize(value);
    expect(store.get().emojiSize).toBe(size);
  });

  it('ignores a size that is not a number', () => {
    const { store, actions } = withRealStorage();
    actions.setEmojiSize(Number.NaN);
    expect(store.get().emojiSize).toBe(31);
  });

  it('stores the size once, 450 ms after the last movement', async () => {
    const { actions, sizeWrites } = withRealStorage();
    for (const size of [32, 36, 40]) {
      actions.setEmojiSize(size);
      await vi.advanceTimersByTimeAsync(200);
    }
    expect(sizeWrites()).toEqual([]);
    await vi.advanceTimersByTimeAsync(250);
    expect(sizeWrites()).toEqual([40]);
  });

  it('stores a waiting size at once on release, and nothing more afterwards', async () => {
    const { actions, sizeWrites } = withRealStorage();
    actions.setEmojiSize(44);
    actions.flushEmojiSize();
    await vi.advanceTimersByTimeAsync(0);
    expect(sizeWrites()).toEqual([44]);
    actions.flushEmojiSize();
    await vi.advanceTimersByTimeAsync(1000);
    expect(sizeWrites()).toEqual([44]);
  });

  it('switches a tab off at once, writes the whole record, and moves off the hidden active tab', async () => {
    const { store, host, actions } = withRealStorage();
    store.set({ activeId: 'favorites' });
    actions.setFeatureVisible('favorites', false);
    expect(store.get().featureVisibility).toMatchObject({ recent: true, favorites: false, optimizer: true });
    expect(store.get().activeId).toBe('smileys-emotion');
    await vi.advanceTimersByTimeAsync(0);
    expect(host.state.file.featureVisibility).toEqual({ recent: true, favorites: false, optimizer: true });

    actions.setFeatureVisible('favorites', true);
    expect(store.get().activeId).toBe('smileys-emotion');
  });

  it('switches pinyin search off and on at once, each time writing "pinyinSearch"', async () => {
    const { store, host, actions } = withRealStorage();
    actions.setPinyinSearch(false);
    expect(store.get().pinyinSearch).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(host.state.file.pinyinSearch).toBe(false);
    actions.setPinyinSearch(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(host.setsOf('pinyinSearch')).toEqual([false, true]);
    expect(host.state.gets).toEqual([]);
  });
});

describe('pinyin setting in the main view', () => {
  function setUpMain(file: Record<string, unknown>) {
    const store = new ViewStore(initialViewState(31));
    const host = createFakeStore(file);
    const real = createStorage({ host: host.client, local: createMemoryLocalStorage() });
    real.bindView(createStorageSink(store, (task) => task()));
    const storage = {
      ...createMemoryViewStorage(),
      loadFeatureVisibility: () => real.loadFeatureVisibility(),
      loadPinyinSearch: () => real.loadPinyinSearch(),
    };
    const actions = createViewActions({
      store,
      refs: createViewRefs(0, ''),
      categories: fixtureCatalogue().categories,
      storage,
    });
    return { store, host, actions };
  }

  it('is read once, when the user first searches, not at start', async () => {
    const { store, host } = setUpMain({ pinyinSearch: false });
    store.set({ searchQuery: '   ' });
    await Promise.resolve();
    expect(host.state.loads).toEqual([]);
    expect(store.get().pinyinSearch).toBe(true);

    store.set({ searchQuery: 'x' });
    await vi.waitFor(() => expect(store.get().pinyinSearch).toBe(false));
    store.set({ searchQuery: 'xi' });
    store.set({ searchQuery: '' });
    store.set({ searchQuery: 'xiao' });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(host.state.gets).toEqual(['pinyinSearch']);
  });

  it('shows on the settings page as stored, loaded with the tab visibility', async () => {
    const { store, host, actions } = setUpMain({ pinyinSearch: false, featureVisibility: { recent: false } });
    await actions.openSettings();
    expect(store.get()).toMatchObject({ page: 'settings', pinyinSearch: false, featureVisibility: { recent: false } });
    expect([...host.state.gets].sort()).toEqual(['featureVisibility', 'pinyinSearch']);
  });
});

describe('openSettings', () => {
  function setUpMain(loadFeatureVisibility: () => Promise<ViewState['featureVisibility']>) {
    const store = new ViewStore(initialViewState(31));
    const refs = createViewRefs(0, '');
    const storage = { ...createMemoryViewStorage(), loadFeatureVisibility };
    const actions = createViewActions({ store, refs, categories: fixtureCatalogue().categories, storage });
    return { store, refs, actions };
  }

  it('shows the page only once the stored visibility is loaded, with that visibility', async () => {
    let resolve!: (value: ViewState['featureVisibility']) => void;
    const { store, refs, actions } = setUpMain(() => new Promise((r) => (resolve = r)));
    const opening = actions.openSettings();
    expect(refs.lastActivityAt).toBeGreaterThan(0);
    expect(store.get().page).toBe('emoji');
    resolve({ recent: false, favorites: true, optimizer: true });
    await opening;
    expect(store.get().page).toBe('settings');
    expect(store.get().featureVisibility.recent).toBe(false);
  });

  it('opens with the visibility held so far when the load fails', async () => {
    const { store, actions } = setUpMain(() => Promise.reject('store_failed'));
    const before = store.get().featureVisibility;
    await actions.openSettings();
    expect(store.get().page).toBe('settings');
    expect(store.get().featureVisibility).toBe(before);
    expect(store.get().pinyinSearch).toBe(true);
  });
});

describe('platform', () => {
  it.each([
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36', 'windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15', 'macos'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)', 'desktop'],
  ])('names %s as %s', (userAgent, platform) => {
    expect(detectPlatform(userAgent)).toBe(platform);
  });
});

describe('the typing flow settings', () => {
  function withDesktop(taken: boolean) {
    const store = new ViewStore({ ...initialViewState(31) });
    const host = createFakeStore({});
    const storage = createStorage({ host: host.client, local: createMemoryLocalStorage() });
    storage.bindView(createStorageSink(store, (task) => task()));
    const applied: unknown[] = [];
    const desktop = {
      // The host reads the store itself: the setting must be in the file when it is asked.
      applyDesktopSettings: async () => {
        applied.push({ ...host.state.file });
        return { shortcutTaken: taken };
      },
      quitApplication: async () => null,
    };
    const actions = createSettingsActions({ store, refs: createViewRefs(0, ''), storage, desktop });
    return { store, host, actions, applied };
  }

  it('has the host take a setting it acts on only once the file holds it, and shows whether the shortcut was given', async () => {
    const { store, actions, applied } = withDesktop(false);
    await actions.setPreference('keepRunning', true);
    expect(store.get().keepRunning).toBe(true);
    expect(applied).toEqual([{ keepRunning: true }]);
    expect(store.get().shortcutTaken).toBe(false);

    await actions.setPreference('summonShortcut', 'Ctrl+Shift+Space');
    expect(applied).toEqual([{ keepRunning: true }, { keepRunning: true, summonShortcut: 'Ctrl+Shift+Space' }]);
  });

  it('leaves the host alone for the skin tone, which only the page uses', async () => {
    const { store, host, actions, applied } = withDesktop(true);
    await actions.setPreference('skinTone', '1F3FD');
    expect(store.get().skinTone).toBe('1F3FD');
    expect(host.state.file).toEqual({ skinTone: '1F3FD' });
    expect(applied).toEqual([]);
  });
});
