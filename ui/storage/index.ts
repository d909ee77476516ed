// The application's one storage layer, over the host's persisted store and the web view's
// local storage. The main view reaches it through its storage port (views/state/storage-port.ts);
// tests build their own layers with createStorage.
//
// Writes (`save*`) reject when they fail, for callers that want to know; the view-facing
// operations (`commit*`, `setFeatureVisible`, `pushRecentEmoji`, the size saves) never do.

import { createMemoryLocalStorage, type LocalStorageLike } from './local';
import { createStorage, type StorageLayer } from './storage';
import { createHostStoreClient } from './store-client';

export type { FeatureFlag } from './storage';

/** Local storage can be missing (no window) or refuse access; a memory copy then stands in. */
function browserLocalStorage(): LocalStorageLike {
  try {
    if (typeof window !== 'undefined' && window.localStorage) return window.localStorage;
  } catch {
    // Access denied: fall through.
  }
  return createMemoryLocalStorage();
}

export const storage: StorageLayer = createStorage({
  host: createHostStoreClient(),
  local: browserLocalStorage(),
});
