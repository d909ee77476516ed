// An in-memory persisted store for tests: keeps a memory copy and a "file" written at each save,
// counts the operations, can fail them, and can hold them until a test releases them.

import type { StoreClient } from '../store-client';
import type { StorageViewSink, StoredViewFields, PublishOptions } from '../types';

type Operation = 'load' | 'get' | 'set' | 'save';

const copyJson = <T>(value: T): T => (value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T));

export function createFakeStore(file: Record<string, unknown> = {}) {
  const memory = new Map<string, unknown>(Object.entries(copyJson(file)));
  const state = {
    file: copyJson(file),
    loads: [] as string[],
    gets: [] as string[],
    sets: [] as Array<[string, unknown]>,
    saves: 0,
    failing: new Set<Operation>(),
    held: new Map<Operation, Promise<void>>(),
  };
  const HANDLE = 7;

  async function step(operation: Operation): Promise<void> {
    const held = state.held.get(operation);
    if (held) await held;
    if (state.failing.has(operation)) throw `${operation}_failed`;
  }

  function checkHandle(handle: number): void {
    if (handle !== HANDLE) throw 'unknown_store';
  }

  const client: StoreClient = {
    async load(path) {
      state.loads.push(path);
      await step('load');
      return HANDLE;
    },
    async get(handle, key) {
      checkHandle(handle);
      state.gets.push(key);
      // The host answers in arrival order: what a held reply carries was read when it was asked.
      const entry = memory.has(key)
        ? { value: copyJson(memory.get(key)), exists: true }
        : { value: undefined, exists: false };
      await step('get');
      return entry;
    },
    async set(handle, key, value) {
      checkHandle(handle);
      state.sets.push([key, copyJson(value)]);
      await step('set');
      memory.set(key, copyJson(value));
    },
    async save(handle) {
      checkHandle(handle);
      state.saves += 1;
      await step('save');
      state.file = Object.fromEntries([...memory].map(([key, value]) => [key, copyJson(value)]));
    },
  };

  return {
    client,
    state,
    fail(operation: Operation): void {
      state.failing.add(operation);
    },
    /** Holds every call of the operation until the returned function is called. */
    hold(operation: Operation): () => void {
      let release!: () => void;
      state.held.set(operation, new Promise<void>((resolve) => (release = resolve)));
      return () => {
        state.held.delete(operation);
        release();
      };
    },
    setsOf(key: string): unknown[] {
      return state.sets.filter(([k]) => k === key).map(([, value]) => value);
    },
  };
}

export interface Published {
  field: keyof StoredViewFields;
  value: unknown;
  options: PublishOptions;
}

/** A view that applies plain updates at once and deferred ones when the test lets it. */
export function createFakeView() {
  const fields: Partial<StoredViewFields> = {};
  const published: Published[] = [];
  let postponed: Array<() => void> = [];
  const sink: StorageViewSink = {
    publish(field, value, options) {
      published.push({ field, value, options });
      const apply = (): void => {
        if (options.isStillCurrent()) (fields as Record<string, unknown>)[field] = value;
      };
      if (options.deferred) postponed.push(apply);
      else apply();
    },
  };
  return {
    sink,
    fields,
    published,
    applyPostponed(): void {
      const due = postponed;
      postponed = [];
      for (const apply of due) apply();
    },
  };
}
