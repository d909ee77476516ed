// Each new selection hides the media at once and reveals them 80 ms after the next frame, so
// clicking quickly through emoji requests no remote media for the ones passed over.
import type { ViewRefs, ViewStore } from '../state/view-state';

export const REVEAL_DELAY_MS = 80;

export interface RevealDeps {
  store: ViewStore;
  refs: Pick<ViewRefs, 'detailPaneElement'>;
  requestFrame?: (callback: () => void) => unknown;
  cancelFrame?: (frame: unknown) => void;
  setTimer?: (task: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
}

/** Watches the selected hexcode for the life of the main view; yields the stop function. */
export function startDetailReveal(deps: RevealDeps): () => void {
  const { store, refs } = deps;
  const requestFrame = deps.requestFrame ?? ((callback) => requestAnimationFrame(() => callback()));
  const cancelFrame = deps.cancelFrame ?? ((frame) => cancelAnimationFrame(frame as number));
  const setTimer = deps.setTimer ?? ((task, ms) => setTimeout(task, ms));
  const clearTimer = deps.clearTimer ?? ((timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));

  let frame: unknown = null;
  let timer: unknown = null;

  const cancelPending = () => {
    if (frame !== null) cancelFrame(frame);
    if (timer !== null) clearTimer(timer);
    frame = null;
    timer = null;
  };

  const reveal = (selected: boolean) => {
    cancelPending();
    store.set({ detailRevealed: false });
    refs.detailPaneElement?.scrollTo?.({ top: 0, behavior: 'instant' });
    if (!selected) return;
    frame = requestFrame(() => {
      frame = null;
      timer = setTimer(() => {
        timer = null;
        store.set({ detailRevealed: true });
      }, REVEAL_DELAY_MS);
    });
  };

  const unsubscribe = store.subscribe((next, prev) => {
    const hexcode = next.selectedEmoji?.hexcode;
    if (hexcode !== prev.selectedEmoji?.hexcode) reveal(hexcode !== undefined);
  });
  const initial = store.get();
  if (initial.selectedEmoji && !initial.detailRevealed) reveal(true);

  return () => {
    unsubscribe();
    cancelPending();
  };
}
