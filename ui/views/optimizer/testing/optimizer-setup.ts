// Test doubles for the optimizer: a webhook whose answers the test gives one by one, and the
// optimizer operations wired to it, to the real storage layer over an in-memory store, and to
// recording clipboards.
import { vi } from 'vitest';
import { createMemoryLocalStorage } from '../../../storage/local';
import { createFakeStore } from '../../../storage/testing/fake-store';
import { createStorage } from '../../../storage/storage';
import type { OptimizerHistoryEntry } from '../../../storage/types';
import { createStorageSink } from '../../state/storage-sink';
import { initialViewState, ViewStore } from '../../state/view-state';
import { createOptimizerOperations } from '../operations';
import { requestOptimization, type FetchLike } from '../webhook';

export const WEBHOOK_URL = 'https://hooks.example.test/webhook/0f8fad5b-d9cb-469f-a165-70867728950e';

type Answer = { status: number; body: unknown } | { status: number; text: string } | { error: unknown };

/** A fetch whose calls wait until the test answers them, in order. */
export function createFakeWebhook() {
  const calls: { url: string; init: RequestInit }[] = [];
  const waiting: ((answer: Answer) => void)[] = [];
  const fetch = vi.fn((url: string, init: RequestInit) => {
    calls.push({ url, init });
    return new Promise<Response>((resolve, reject) => {
      waiting.push((answer) => {
        if ('error' in answer) {
          reject(answer.error);
          return;
        }
        const text = 'text' in answer ? answer.text : JSON.stringify(answer.body);
        // Any status may carry a body here, also those a real Response refuses one (204).
        const { body } = new Response(text);
        resolve({ ok: answer.status >= 200 && answer.status <= 299, status: answer.status, body } as Response);
      });
    });
  });
  return {
    fetch: fetch as unknown as FetchLike,
    calls,
    /** The texts sent, decoded from the query. */
    sentTexts: () => calls.map((call) => new URL(call.url).searchParams.get('text')),
    pending: () => waiting.length,
    answer(answer: Answer) {
      const next = waiting.shift();
      if (!next) throw new Error('no request is waiting');
      next(answer);
    },
    succeed(output: unknown) {
      this.answer({ status: 200, body: { output } });
    },
  };
}

export function historyEntries(count: number, prefix = 'old'): OptimizerHistoryEntry[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `${1000 + i}-abcdef`,
    input: `${prefix} input ${i}`,
    output: `${prefix} output ${i} ✨`,
    createdAt: 1000 + i,
  }));
}

export function setupOptimizer(
  options: {
    storedHistory?: OptimizerHistoryEntry[];
    clipboard?: string;
    copyOk?: boolean;
    /** Replaces the fake webhook, for tests against a real server. */
    requestOptimization?: (text: string) => Promise<string>;
  } = {},
) {
  const store = new ViewStore(initialViewState());
  const persisted = createFakeStore(options.storedHistory ? { optimizerHistory: options.storedHistory } : {});
  const storage = createStorage({ host: persisted.client, local: createMemoryLocalStorage() });
  storage.bindView(createStorageSink(store, (task) => task()));
  const webhook = createFakeWebhook();
  const copied: string[] = [];
  const toasts: string[] = [];
  const failures: unknown[] = [];
  const clipboard = { text: options.clipboard ?? '', reads: 0 };
  const operations = createOptimizerOperations({
    store,
    history: storage,
    requestOptimization:
      options.requestOptimization ?? ((text) => requestOptimization(webhook.fetch, WEBHOOK_URL, text)),
    readClipboardText: async () => {
      clipboard.reads += 1;
      return clipboard.text;
    },
    copyText: async (text) => {
      copied.push(text);
      return options.copyOk ?? true;
    },
    showToast: (text) => toasts.push(text),
    logFailure: (error) => failures.push(error),
  });
  return { store, persisted, storage, webhook, copied, toasts, failures, clipboard, operations };
}

/** Lets every settled promise run its continuations. */
export const settle = () => vi.advanceTimersByTimeAsync(0);
