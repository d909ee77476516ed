// The web view's local storage: the fallback home of every key when the store cannot be
// opened, and the only copy of the emoji size that can be read before the first paint.

export type LocalStorageLike = Pick<Storage, 'getItem' | 'setItem'>;

/** Missing or empty text counts as absent; so does text that is not JSON. */
export function parseLocalText<T>(text: string | null, fallback: T): unknown {
  if (text === null || text === '') return fallback;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return fallback;
  }
}

/** Never throws: local storage may be disabled or full, and start-up must not depend on it. */
export function readLocalSync<T>(local: LocalStorageLike, key: string, fallback: T): unknown {
  try {
    return parseLocalText(local.getItem(key), fallback);
  } catch {
    return fallback;
  }
}

export function writeLocalSync(local: LocalStorageLike, key: string, value: unknown): void {
  try {
    local.setItem(key, JSON.stringify(value));
  } catch {
    // A lost local copy only costs the saved size at the next start.
  }
}

/** Used where no real local storage is reachable (outside the app, unit tests). */
export function createMemoryLocalStorage(): LocalStorageLike & { clear(): void } {
  const items = new Map<string, string>();
  return {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, String(value)),
    clear: () => items.clear(),
  };
}
