// Window-wide keys of the emoji page: "/" (outside text fields) and Ctrl+F or Cmd+F put the focus
// in the search box, its text selected so that typing replaces it.
import type { ViewRefs, ViewStore } from '../state/view-state';

type KeyInfo = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'isComposing'>;

export function isEditableTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  if (target instanceof HTMLInputElement)
    return !['button', 'checkbox', 'radio', 'range', 'submit', 'reset'].includes(target.type);
  return target.closest('[contenteditable=""], [contenteditable="true"]') !== null;
}

export function isSearchShortcut(event: KeyInfo, inEditable: boolean): boolean {
  if (event.isComposing || event.altKey) return false;
  if (event.key === '/') return !inEditable && !event.ctrlKey && !event.metaKey;
  return (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'f';
}

/** Listens on the window for the life of the main view; yields the function that stops it. */
export function startSearchShortcuts({ store, refs }: { store: ViewStore; refs: ViewRefs }): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    const input = refs.searchInput;
    if (event.defaultPrevented || store.get().page !== 'emoji' || !input?.isConnected) return;
    if (!isSearchShortcut(event, isEditableTarget(event.target))) return;
    event.preventDefault();
    input.focus();
    input.select();
  };
  window.addEventListener('keydown', onKeyDown);
  return () => window.removeEventListener('keydown', onKeyDown);
}
