// An in-memory persisted store for tests: keeps a memory copy and a "file" written at each save,
// counts the operations, can fail them, and can hold them until a test releases them. Like the
// host's store, a save writes only the keys set since the file was last read and then takes the
// file as its memory, and a reload reads the file again keeping the keys set and not yet saved;
// a test plays another copy of the app by changing `state.file` (or with `writeFromElsewhere`).

import type { StoreClient } from '../store-client';
import type { PublishedViewFields, PublishOptions, StorageViewSink } from '../types';

type Operation = 'load' | 'get' | 'set' | 'save' | 'reload';

const copyJson = <T>(value: T): T => (value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T));

export function createFakeStore(file: Record<string, unknown> = {}) {
  const memory = new Map<string, unknown>(Object.entries(copyJson(file)));
  const state = {
    file: copyJson(file),
    loads: [] as string[],
    gets: [] as string[],
    sets: [] as Array<[string, unknown]>,
    saves: 0,
    reloads: 0,
    failing: new Set<Operation>(),
    held: new Map<Operation, Promise<void>>(),
  };
  const HANDLE = 7;
  /** Keys set since the file was last read or written. */
  const unsaved = new Set<string>();

  function readFile(): void {
    const kept = new Map([...unsaved].map((key) => [key, memory.get(key)]));
    memory.clear();
    for (const [key, value] of Object.entries(copyJson(state.file))) memory.set(key, value);
    for (const [key, value] of kept) memory.set(key, value);
  }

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
      unsaved.add(key);
    },
    async save(handle) {
      checkHandle(handle);
      state.saves += 1;
      await step('save');
      const file = copyJson(state.file);
      for (const key of unsaved) file[key] = copyJson(memory.get(key));
      state.file = file;
      unsaved.clear();
      readFile();
    },
    async reload(handle) {
      checkHandle(handle);
      state.reloads += 1;
      await step('reload');
      readFile();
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
    /** Another copy of the app saves the key into the file; this store sees it only after a reload. */
    writeFromElsewhere(key: string, value: unknown): void {
      state.file = { ...state.file, [key]: copyJson(value) };
    },
  };
}

export interface Published {
  field: keyof PublishedViewFields;
  value: unknown;
  options: PublishOptions;
}

/** A view that applies plain updates at once and deferred ones when the test lets it. */
export function createFakeView() {
  const fields: Partial<PublishedViewFields> = {};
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
