// Each time the window comes on screen (the host's "glyphery-window-shown", and the start), the
// emoji page shows with the focus in the search box and its text selected, so that typing replaces
// the last search at once.
import { waitAnimationFrames } from '../../scheduling/frames';
import type { ViewRefs, ViewStore } from '../state/view-state';

export const WINDOW_SHOWN_EVENT = 'glyphery-window-shown';

export async function focusSearchBox(
  { store, refs }: { store: ViewStore; refs: ViewRefs },
  waitFrames: (count: number) => Promise<void> = waitAnimationFrames,
): Promise<boolean> {
  // The settings page has no search box: the summon is for finding an emoji.
  if (store.get().page !== 'emoji') {
    store.set({ page: 'emoji' });
    await waitFrames(1);
  }
  const input = refs.searchInput;
  if (!input?.isConnected) return false;
  input.focus();
  input.select();
  return true;
}

/** Listens on `target` for the life of the main view; yields the function that stops it. */
export function focusSearchWhenShown(target: EventTarget, deps: { store: ViewStore; refs: ViewRefs }): () => void {
  const onShown = () => void focusSearchBox(deps);
  target.addEventListener(WINDOW_SHOWN_EVENT, onShown);
  return () => target.removeEventListener(WINDOW_SHOWN_EVENT, onShown);
}
