// Ref callbacks that keep a key → element map current without redrawing anything.
const callbacks = new WeakMap<Map<string, HTMLElement>, Map<string, (element: HTMLElement | null) => void>>();

/** A stable ref callback per map and key, so the element is not unregistered on every redraw. */
export function registerElement(map: Map<string, HTMLElement>, key: string): (element: HTMLElement | null) => void {
  let byKey = callbacks.get(map);
  if (!byKey) callbacks.set(map, (byKey = new Map()));
  let callback = byKey.get(key);
  if (!callback) {
    let registered: HTMLElement | null = null;
    callback = (element) => {
      if (element) {
        registered = element;
        map.set(key, element);
      } else if (registered && map.get(key) === registered) {
        map.delete(key);
        registered = null;
      }
    };
    byKey.set(key, callback);
  }
  return callback;
}
