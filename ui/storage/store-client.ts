// The persisted store as the storage layer sees it: five asynchronous operations that may fail.
// The host-backed client turns them into host commands; tests use an in-memory fake.
import { hostCommands, type HostTransport, type StoreHandle } from '../host/commands';

export type { StoreHandle };

export interface StoredEntry {
  value: unknown;
  exists: boolean;
}

export interface StoreClient {
  load(path: string): Promise<StoreHandle>;
  get(handle: StoreHandle, key: string): Promise<StoredEntry>;
  set(handle: StoreHandle, key: string, value: unknown): Promise<void>;
  save(handle: StoreHandle): Promise<void>;
  /** Reads the file again (another copy of the app may have written it), keeping unsaved values. */
  reload(handle: StoreHandle): Promise<void>;
}

export const STORE_BAD_REPLY = 'store_bad_reply';

/** The host answers the store's opening with its numeric handle. */
export function decodeStoreHandle(reply: unknown): StoreHandle {
  if (typeof reply === 'number' && Number.isInteger(reply)) return reply;
  throw STORE_BAD_REPLY;
}

/** The host answers a get with `[value, exists]`; the value is null when the key is absent. */
export function decodeStoreGet(reply: unknown): StoredEntry {
  if (Array.isArray(reply) && reply.length === 2 && typeof reply[1] === 'boolean') {
    const [value, exists] = reply as [unknown, boolean];
    return { value: exists ? value : undefined, exists };
  }
  throw STORE_BAD_REPLY;
}

export function createHostStoreClient(transport?: HostTransport): StoreClient {
  const host = hostCommands(transport);
  return {
    async load(path) {
      return decodeStoreHandle(await host.storeLoad(path));
    },
    async get(rid, key) {
      return decodeStoreGet(await host.storeGet(rid, key));
    },
    async set(rid, key, value) {
      await host.storeSet(rid, key, value);
    },
    async save(rid) {
      await host.storeSave(rid);
    },
    async reload(rid) {
      await host.storeReload(rid);
    },
  };
}
