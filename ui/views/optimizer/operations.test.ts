import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { initialViewState, ViewStore } from '../state/view-state';
import { createOptimizerOperations, MESSAGES } from './operations';
import { historyEntries, settle, setupOptimizer } from './testing/optimizer-setup';

const NOW = new Date(2025, 0, 2, 13, 45).getTime();

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const pick = (store: ViewStore) => {
  const { optimizerInput, optimizerOutput, optimizerMessage, optimizerBusy } = store.get();
  return { optimizerInput, optimizerOutput, optimizerMessage, optimizerBusy };
};

describe('optimizeText', () => {
  it('sends nothing for an input of spaces only and says so', async () => {
    const { store, webhook, operations } = setupOptimizer();
    store.set({ optimizerInput: '   \n ', optimizerOutput: 'earlier result' });
    await operations.optimizeText();
    expect(webhook.fetch).not.toHaveBeenCalled();
    expect(pick(store)).toEqual({
      optimizerInput: '   \n ',
      optimizerOutput: 'earlier result',
      optimizerMessage: MESSAGES.emptyInput,
      optimizerBusy: false,
    });
  });

  it('sends the trimmed input, leaves the text area as typed, shows the result and records it', async () => {
    const { store, webhook, persisted, operations } = setupOptimizer();
    store.set({ optimizerInput: '  今天天气真好 ', optimizerOutput: 'old', optimizerMessage: MESSAGES.emptyInput });
    const done = operations.optimizeText();

    // The old result and message vanish as the request starts.
    expect(pick(store)).toEqual({
      optimizerInput: '  今天天气真好 ',
      optimizerOutput: '',
      optimizerMessage: '',
      optimizerBusy: true,
    });
    expect(webhook.sentTexts()).toEqual(['今天天气真好']);

    webhook.succeed('  今天天气真好☀️  ');
    await done;
    expect(pick(store)).toEqual({
      optimizerInput: '  今天天气真好 ',
      optimizerOutput: '今天天气真好☀️',
      optimizerMessage: '',
      optimizerBusy: false,
    });
    const expected = [
      {
        id: expect.stringMatching(new RegExp(`^${NOW}-[0-9a-z]{6}$`)),
        input: '今天天气真好',
        output: '今天天气真好☀️',
        createdAt: NOW,
      },
    ];
    expect(store.get().optimizerHistory).toEqual(expected);
    await settle();
    expect(persisted.state.file.optimizerHistory).toEqual(expected);
  });

  it('takes an explicit text instead of the input', async () => {
    const { store, webhook, operations } = setupOptimizer();
    store.set({ optimizerInput: 'typed' });
    const done = operations.optimizeText(' given ');
    expect(webhook.sentTexts()).toEqual(['given']);
    webhook.succeed('given 🎁');
    await done;
    expect(store.get().optimizerInput).toBe('typed');
  });

  it.each([
    ['a bad status', { status: 500, body: { output: 'x' } }, 'network_500'],
    ['a missing "output"', { status: 200, body: { result: 'x' } }, 'empty_output'],
    ['an "output" of spaces', { status: 200, body: { output: '   ' } }, 'empty_output'],
    ['a body that is not JSON', { status: 200, text: 'Bad Gateway' }, 'JSON'],
    ['a failed request', { error: new TypeError('Failed to fetch') }, 'Failed to fetch'],
  ])('on %s: failure message, no result, history unchanged, error logged', async (_, answer, logged) => {
    const stored = historyEntries(2);
    const { store, webhook, failures, persisted, operations } = setupOptimizer({ storedHistory: stored });
    store.set({ optimizerInput: 'hello', optimizerOutput: 'previous' });
    const done = operations.optimizeText();
    webhook.answer(answer);
    await done;
    expect(pick(store)).toEqual({
      optimizerInput: 'hello',
      optimizerOutput: '',
      optimizerMessage: MESSAGES.failed,
      optimizerBusy: false,
    });
    expect(failures).toHaveLength(1);
    expect(String(failures[0])).toContain(logged);
    expect(store.get().optimizerHistory).toEqual([]);
    expect(persisted.state.sets).toEqual([]);
  });

  it('writes "Emoji 优化失败:" and the error to the console by default', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { webhook, store } = setupOptimizer();
    const operations = createOptimizerOperations({
      store,
      history: { loadOptimizerHistory: async () => [], commitOptimizerHistory: () => {} },
      requestOptimization: async () => {
        throw new Error('network_404');
      },
      readClipboardText: async () => '',
      copyText: async () => true,
      showToast: () => {},
    });
    await operations.optimizeText('x');
    expect(webhook.fetch).not.toHaveBeenCalled();
    expect(errors).toHaveBeenCalledWith('Emoji 优化失败:', new Error('network_404'));
  });

  it('keeps the result shown when the history cannot be loaded', async () => {
    const { store, webhook, persisted, failures, operations } = setupOptimizer({ storedHistory: historyEntries(1) });
    persisted.fail('get');
    const done = operations.optimizeText('hi');
    webhook.succeed('hi 👋');
    await done;
    expect(pick(store)).toEqual({
      optimizerInput: '',
      optimizerOutput: 'hi 👋',
      optimizerMessage: MESSAGES.failed,
      optimizerBusy: false,
    });
    expect(failures).toEqual(['get_failed']);
    expect(persisted.state.sets).toEqual([]);
  });

  it('lands its result even when nobody looks any more (the request is never cancelled)', async () => {
    const { store, webhook, operations } = setupOptimizer();
    const done = operations.optimizeText('late');
    store.set({ activeId: 'smileys-emotion', page: 'settings' });
    webhook.succeed('late ⏰');
    await done;
    expect(store.get().optimizerOutput).toBe('late ⏰');
    expect(store.get().optimizerHistory).toHaveLength(1);
  });
});

describe('addHistoryEntry', () => {
  it('waits for the stored history and keeps it behind the new entry', async () => {
    const stored = historyEntries(3);
    const { store, persisted, operations } = setupOptimizer({ storedHistory: stored });
    const release = persisted.hold('get');
    const adding = operations.addHistoryEntry(' new ', ' NEW ');
    await settle();
    expect(store.get().optimizerHistory).toEqual([]);
    release();
    await adding;
    expect(store.get().optimizerHistory.map((e) => e.input)).toEqual(['new', ...stored.map((e) => e.input)]);
  });

  it('leaves one entry, in front with a new id and time, when the same pair comes twice', async () => {
    const { store, operations } = setupOptimizer({ storedHistory: historyEntries(2) });
    await operations.addHistoryEntry('a', 'A');
    const first = store.get().optimizerHistory[0];
    vi.setSystemTime(NOW + 60_000);
    await operations.addHistoryEntry('other', 'OTHER');
    await operations.addHistoryEntry(' a', 'A ');
    const list = store.get().optimizerHistory;
    expect(list.map((e) => e.input)).toEqual(['a', 'other', 'old input 0', 'old input 1']);
    expect(list[0].createdAt).toBe(NOW + 60_000);
    expect(list[0].id).not.toBe(first.id);
    expect(list[0].id.startsWith(`${NOW + 60_000}-`)).toBe(true);
  });

  it('drops the oldest of 50 entries for a new pair, and writes the list', async () => {
    const stored = historyEntries(50);
    const { store, persisted, operations } = setupOptimizer({ storedHistory: stored });
    await operations.addHistoryEntry('fresh', 'fresh ✨');
    const list = store.get().optimizerHistory;
    expect(list).toHaveLength(50);
    expect(list[0].input).toBe('fresh');
    expect(list.at(-1)).toEqual(stored[48]);
    await settle();
    expect(persisted.state.file.optimizerHistory).toEqual(list);
  });

  it('adds nothing when either side is empty after trimming', async () => {
    const { store, persisted, operations } = setupOptimizer();
    await operations.addHistoryEntry('  ', 'x');
    await operations.addHistoryEntry('x', '\n');
    expect(store.get().optimizerHistory).toEqual([]);
    expect(persisted.state.gets).toEqual([]);
  });
});

describe('pasteAndOptimize', () => {
  it('puts the trimmed clipboard text into the input and sends it', async () => {
    const { store, webhook, operations } = setupOptimizer({ clipboard: '\n 下班啦 \n' });
    const done = operations.pasteAndOptimize();
    await settle();
    expect(store.get().optimizerInput).toBe('下班啦');
    expect(webhook.sentTexts()).toEqual(['下班啦']);
    webhook.succeed('下班啦🎉');
    await done;
    expect(store.get().optimizerOutput).toBe('下班啦🎉');
  });

  it.each(['', '  \t '])('with clipboard text %j says so and changes nothing else', async (text) => {
    const { store, webhook, operations } = setupOptimizer({ clipboard: text });
    store.set({ optimizerInput: 'kept', optimizerOutput: 'kept too' });
    await operations.pasteAndOptimize();
    expect(webhook.fetch).not.toHaveBeenCalled();
    expect(pick(store)).toEqual({
      optimizerInput: 'kept',
      optimizerOutput: 'kept too',
      optimizerMessage: MESSAGES.emptyClipboard,
      optimizerBusy: false,
    });
  });

  it('stays idle while the clipboard is being read', async () => {
    const store = new ViewStore(initialViewState());
    let answerClipboard!: (text: string) => void;
    const operations = createOptimizerOperations({
      store,
      history: { loadOptimizerHistory: async () => [], commitOptimizerHistory: () => {} },
      requestOptimization: async (text) => `${text} ✅`,
      readClipboardText: () => new Promise((resolve) => (answerClipboard = resolve)),
      copyText: async () => true,
      showToast: () => {},
    });
    const done = operations.pasteAndOptimize();
    await settle();
    expect(store.get().optimizerBusy).toBe(false);
    answerClipboard('ok');
    await done;
    expect(store.get().optimizerOutput).toBe('ok ✅');
  });
});

describe('clearing', () => {
  it('"清空" empties input, result and message but keeps the history', async () => {
    const { store, operations } = setupOptimizer();
    await operations.addHistoryEntry('a', 'A');
    store.set({ optimizerInput: 'in', optimizerOutput: 'out', optimizerMessage: 'msg' });
    operations.clearOptimizer();
    expect(pick(store)).toEqual({
      optimizerInput: '',
      optimizerOutput: '',
      optimizerMessage: '',
      optimizerBusy: false,
    });
    expect(store.get().optimizerHistory).toHaveLength(1);
  });

  it('"清空记录" empties and writes the history, says so, and keeps input and result', async () => {
    const { store, persisted, storage, operations } = setupOptimizer({ storedHistory: historyEntries(3) });
    store.set({ optimizerInput: 'in', optimizerOutput: 'out' });
    operations.clearHistory();
    expect(pick(store)).toEqual({
      optimizerInput: 'in',
      optimizerOutput: 'out',
      optimizerMessage: MESSAGES.historyCleared,
      optimizerBusy: false,
    });
    expect(store.get().optimizerHistory).toEqual([]);
    await settle();
    expect(persisted.state.file.optimizerHistory).toEqual([]);
    // The cleared list counts as loaded: the stored entries do not come back.
    expect(await storage.loadOptimizerHistory()).toEqual([]);
  });
});

describe('copyOptimizerText', () => {
  it('copies the text unchanged and toasts the given text or the default', async () => {
    const { copied, toasts, operations } = setupOptimizer();
    await operations.copyOptimizerText(' 原文 ', '已复制原文');
    await operations.copyOptimizerText('结果\n');
    expect(copied).toEqual([' 原文 ', '结果\n']);
    expect(toasts).toEqual(['已复制原文', '已复制优化结果']);
  });

  it('does nothing for white space and toasts the failure when the clipboard refuses', async () => {
    const { copied, toasts, operations } = setupOptimizer({ copyOk: false });
    await operations.copyOptimizerText('  ');
    expect([copied, toasts]).toEqual([[], []]);
    await operations.copyOptimizerText('x');
    expect(toasts).toEqual([MESSAGES.copyFailed]);
  });
});
