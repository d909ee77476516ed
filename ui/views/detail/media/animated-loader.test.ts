import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { initialViewState, ViewStore } from '../../state/view-state';
import { grinning, joy } from '../../../testing/catalogue-fixture';
import { validateAnimatedData, type AnimatedData } from '../../../animated-emoji/animated-data';
import { ANIMATED_LOAD_WARNING, fetchAnimatedData, startAnimatedDataLoading, type FetchLike } from './animated-loader';
import { DOWNLOAD_DONE_TOAST, DOWNLOAD_FAILED_TOAST, downloadGif } from './download';

const DATA = validateAnimatedData({ smileys_emotion: [{ codepoint: '1f600', hexcode: '1F600' }] })!;

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('loading the animated data', () => {
  let store: ViewStore;
  let loads: ReturnType<typeof deferred<AnimatedData>>[];
  let warnings: unknown[][];
  let stop: () => void;

  beforeEach(() => {
    vi.useFakeTimers();
    store = new ViewStore(initialViewState());
    loads = [];
    warnings = [];
    stop = startAnimatedDataLoading({
      store,
      load: () => {
        const load = deferred<AnimatedData>();
        loads.push(load);
        return load.promise;
      },
      warn: (...args) => warnings.push(args),
    });
  });

  afterEach(() => {
    stop();
    vi.useRealTimers();
  });

  const reveal = (record = grinning) => store.set({ selectedEmoji: record, detailRevealed: true });

  it('loads 600 ms after a revealed selection, once', async () => {
    store.set({ selectedEmoji: grinning });
    vi.advanceTimersByTime(1000);
    expect(loads).toHaveLength(0); // not revealed
    reveal();
    vi.advanceTimersByTime(599);
    expect(loads).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(loads).toHaveLength(1);
    loads[0]!.resolve(DATA);
    await vi.runAllTimersAsync();
    expect(store.get().animatedData).toBe(DATA);

    store.set({ selectedEmoji: joy, detailRevealed: false });
    reveal(joy);
    vi.advanceTimersByTime(2000);
    expect(loads).toHaveLength(1);
  });

  it('cancels the wait when the settings page opens and waits anew on return', () => {
    reveal();
    vi.advanceTimersByTime(500);
    store.set({ page: 'settings' });
    vi.advanceTimersByTime(1000);
    expect(loads).toHaveLength(0);
    store.set({ page: 'emoji' });
    vi.advanceTimersByTime(599);
    expect(loads).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(loads).toHaveLength(1);
  });

  it('ignores a stale load and starts a new one', async () => {
    reveal();
    vi.advanceTimersByTime(600);
    store.set({ detailRevealed: false });
    reveal(joy);
    loads[0]!.resolve(DATA);
    await vi.advanceTimersByTimeAsync(0);
    expect(store.get().animatedData).toBeNull();
    await vi.advanceTimersByTimeAsync(600);
    expect(loads).toHaveLength(2);
    loads[1]!.reject(new Error('late failure'));
    await vi.advanceTimersByTimeAsync(0);
    expect(warnings).toEqual([[ANIMATED_LOAD_WARNING, new Error('late failure')]]);
  });

  it('warns on failure, keeps nothing, and tries again at the next revealed selection', async () => {
    reveal();
    await vi.advanceTimersByTimeAsync(600);
    loads[0]!.reject(new Error('animated_emoji_http_404'));
    await vi.advanceTimersByTimeAsync(0);
    expect(warnings).toEqual([['动态 emoji 数据加载失败:', new Error('animated_emoji_http_404')]]);
    expect(store.get().animatedData).toBeNull();
    vi.advanceTimersByTime(5000);
    expect(loads).toHaveLength(1);

    store.set({ selectedEmoji: joy, detailRevealed: false });
    reveal(joy);
    vi.advanceTimersByTime(600);
    expect(loads).toHaveLength(2);
  });
});

describe('fetching the data file', () => {
  const answer =
    (status: number, body: () => Promise<unknown>): FetchLike =>
    async (url, init) => {
      expect(url).toBe('/data/animatedEmojiData.json');
      expect(init.headers).toEqual({ Accept: 'application/json' });
      return { ok: status >= 200 && status < 300, status, json: body };
    };

  it.each([
    [answer(404, async () => ({})), 'animated_emoji_http_404'],
    [answer(200, async () => []), 'invalid_animated_emoji_data'],
    [answer(200, async () => ({ a: [], b: 1 })), 'invalid_animated_emoji_data'],
    [answer(200, () => Promise.reject(new SyntaxError('Unexpected token'))), 'Unexpected token'],
  ])('fails with %#: %s', async (fetchImpl, message) => {
    await expect(fetchAnimatedData(fetchImpl)).rejects.toThrow(message);
  });

  it('yields the validated data', async () => {
    const data = await fetchAnimatedData(
      answer(200, async () => ({ flags: [{ codepoint: '1F3F3_FE0F', hexcode: '1F3F3' }] })),
    );
    expect(data.flags?.[0]?.codepoint).toBe('1f3f3_fe0f');
  });
});

describe('downloading a GIF', () => {
  it('passes url and file name to the host and toasts the outcome', async () => {
    const calls: unknown[] = [];
    const toasts: string[] = [];
    await downloadGif(
      'https://a/x.gif',
      'emoji-1f600-dynamic.gif',
      (text) => toasts.push(text),
      async (name, args) => {
        calls.push([name, args]);
        return '/home/u/Downloads/emoji-1f600-dynamic.gif';
      },
    );
    await downloadGif(
      'https://a/y.gif',
      'emoji-1f600-apple.gif',
      (text) => toasts.push(text),
      () => Promise.reject('http_404'),
    );
    expect(calls).toEqual([['download_https_file', { url: 'https://a/x.gif', filename: 'emoji-1f600-dynamic.gif' }]]);
    expect(toasts).toEqual([DOWNLOAD_DONE_TOAST, DOWNLOAD_FAILED_TOAST]);
    expect(toasts).toEqual(['GIF已保存到下载目录', 'GIF下载失败，请稍后再试']);
  });
});
