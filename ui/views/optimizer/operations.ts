// The optimizer page's operations on the top-level view state. They write to the state store
// directly, so a request that ends after the user has left the optimizer view still lands.
import type { OptimizerHistoryEntry } from '../../storage/types';
import type { ViewStorage } from '../state/storage-port';
import type { ViewStore } from '../state/view-state';
import { newHistoryId, withHistoryEntry } from './history';

export const DEFAULT_COPY_TOAST = '已复制优化结果';

export const MESSAGES = {
  emptyInput: '请输入需要优化的文字',
  emptyClipboard: '剪贴板里没有可优化的文字',
  failed: '优化失败，请稍后再试',
  historyCleared: '优化记录已清理',
  copyFailed: '复制失败，请手动复制',
} as const;

/** The storage operations the history needs: the load-once read and the commit of a user's change. */
export type OptimizerHistoryStorage = Pick<ViewStorage, 'loadOptimizerHistory' | 'commitOptimizerHistory'>;

export interface OptimizerDeps {
  store: ViewStore;
  history: OptimizerHistoryStorage;
  /** Sends the trimmed text to the webhook; yields the trimmed result or fails. */
  requestOptimization(text: string): Promise<string>;
  readClipboardText(): Promise<string>;
  copyText(text: string): Promise<boolean>;
  showToast(text: string): void;
  logFailure?: (error: unknown) => void;
  now?: () => number;
  random?: () => number;
}

export interface OptimizerOperations {
  optimizeText(text?: string): Promise<void>;
  pasteAndOptimize(): Promise<void>;
  clearOptimizer(): void;
  addHistoryEntry(input: string, output: string): Promise<void>;
  clearHistory(): void;
  copyOptimizerText(text: string, toastText?: string): Promise<void>;
}

const logToConsole = (error: unknown) => console.error('Emoji 优化失败:', error);

export function createOptimizerOperations(deps: OptimizerDeps): OptimizerOperations {
  const { store, history } = deps;
  const now = deps.now ?? (() => Date.now());
  const logFailure = deps.logFailure ?? logToConsole;

  const commitHistory = (list: OptimizerHistoryEntry[]) => {
    history.commitOptimizerHistory(list);
    // The storage layer publishes through the view binding too; this keeps the page right without it.
    store.set({ optimizerHistory: list });
  };

  const addHistoryEntry = async (input: string, output: string) => {
    const trimmedInput = input.trim();
    const trimmedOutput = output.trim();
    if (trimmedInput === '' || trimmedOutput === '') return;
    const loaded = await history.loadOptimizerHistory();
    const createdAt = now();
    const entry: OptimizerHistoryEntry = {
      id: newHistoryId(createdAt, deps.random),
      input: trimmedInput,
      output: trimmedOutput,
      createdAt,
    };
    commitHistory(withHistoryEntry(loaded, entry));
  };

  const optimizeText = async (text?: string) => {
    const input = (text ?? store.get().optimizerInput).trim();
    if (input === '') {
      store.set({ optimizerMessage: MESSAGES.emptyInput });
      return;
    }
    store.set({ optimizerBusy: true, optimizerMessage: '', optimizerOutput: '' });
    try {
      const result = await deps.requestOptimization(input);
      store.set({ optimizerOutput: result });
      await addHistoryEntry(input, result);
    } catch (error) {
      logFailure(error);
      store.set({ optimizerMessage: MESSAGES.failed });
    } finally {
      store.set({ optimizerBusy: false });
    }
  };

  return {
    optimizeText,
    addHistoryEntry,

    async pasteAndOptimize() {
      // Read before going busy: the buttons stay enabled while the clipboard answers.
      const text = (await deps.readClipboardText()).trim();
      if (text === '') {
        store.set({ optimizerMessage: MESSAGES.emptyClipboard });
        return;
      }
      store.set({ optimizerInput: text });
      await optimizeText(text);
    },

    clearOptimizer() {
      store.set({ optimizerInput: '', optimizerOutput: '', optimizerMessage: '' });
    },

    clearHistory() {
      commitHistory([]);
      store.set({ optimizerMessage: MESSAGES.historyCleared });
    },

    async copyOptimizerText(text: string, toastText: string = DEFAULT_COPY_TOAST) {
      if (text.trim() === '') return;
      const copied = await deps.copyText(text);
      deps.showToast(copied ? toastText : MESSAGES.copyFailed);
    },
  };
}
