// The interface's one door to the native host. The host injects `window.glyphery.invoke`
// before any page script runs; outside the app (plain browser, unit tests) it is absent
// and every call fails, which callers treat like any other host failure.

export type HostArgs = Record<string, unknown>;

interface GlypheryBridge {
  invoke(name: string, args?: HostArgs): Promise<unknown>;
}

declare global {
  interface Window {
    glyphery?: GlypheryBridge;
  }
}

export const HOST_UNAVAILABLE = 'host_unavailable';

export function hasHost(): boolean {
  return typeof window !== 'undefined' && typeof window.glyphery?.invoke === 'function';
}

export function invoke<T = unknown>(name: string, args: HostArgs = {}): Promise<T> {
  if (!hasHost()) return Promise.reject(HOST_UNAVAILABLE);
  return window.glyphery!.invoke(name, args) as Promise<T>;
}
