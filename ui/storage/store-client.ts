// The persisted store as the storage layer sees it: four asynchronous operations that may fail.
// The host-backed client turns them into host commands; tests use an in-memory fake.

export type StoreHandle = number;

export interface StoredEntry {
  value: unknown;
  exists: boolean;
}

export interface StoreClient {
  load(path: string): Promise<StoreHandle>;
  get(handle: StoreHandle, key: string): Promise<StoredEntry>;
  set(handle: StoreHandle, key: string, value: unknown): Promise<void>;
  save(handle: StoreHandle): Promise<void>;
}

export type InvokeFn = (name: string, args: Record<string, unknown>) => Promise<unknown>;

export const STORE_BAD_REPLY = 'store_bad_reply';

/** The host answers "store_load" with the store's numeric handle. */
export function decodeStoreHandle(reply: unknown): StoreHandle {
  if (typeof reply === 'number' && Number.isInteger(reply)) return reply;
  throw STORE_BAD_REPLY;
}

/** The host answers "store_get" with `[value, exists]`; the value is null when the key is absent. */
export function decodeStoreGet(reply: unknown): StoredEntry {
  if (Array.isArray(reply) && reply.length === 2 && typeof reply[1] === 'boolean') {
    const [value, exists] = reply as [unknown, boolean];
    return { value: exists ? value : undefined, exists };
  }
  throw STORE_BAD_REPLY;
}

export function createHostStoreClient(invoke: InvokeFn): StoreClient {
  return {
    async load(path) {
      return decodeStoreHandle(await invoke('store_load', { path }));
    },
    async get(rid, key) {
      return decodeStoreGet(await invoke('store_get', { rid, key }));
    },
    async set(rid, key, value) {
      await invoke('store_set', { rid, key, value });
    },
    async save(rid) {
      await invoke('store_save', { rid });
    },
  };
}
