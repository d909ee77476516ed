// Keeps the keyboard focus in the interface when the element holding it goes away with a change of
// view (the clear button, the settings button, a cell of a list that changed) or turns disabled: it
// moves to the nearest sensible place instead of falling back to the document's body.
import { deriveViewKind } from '../state/derived';
import type { GridFocus } from '../grid/focus';
import type { ViewRefs, ViewState, ViewStore } from '../state/view-state';

interface KeeperDeps {
  root: HTMLElement;
  store: ViewStore;
  refs: ViewRefs;
  gridFocus: GridFocus;
}

function isUsable(element: Element | null | undefined): element is HTMLElement {
  return element instanceof HTMLElement && element.isConnected && !(element as HTMLButtonElement).disabled;
}

/** Where a focused element sits, noted when it gets the focus: once removed, its old surroundings may be gone. */
type Place = 'search-clear' | 'settings-titlebar' | 'optimizer' | 'cell' | 'other';

function placeOf(element: Element): Place {
  if (element.matches('.search-clear-button')) return 'search-clear';
  if (element.closest('.settings-titlebar')) return 'settings-titlebar';
  if (element.closest('.optimizer-page')) return 'optimizer';
  if (element.matches('.emoji-cell')) return 'cell';
  return 'other';
}

/** Moves the focus to the nearest sensible place once an element in `place` cannot hold it. */
function refocus(place: Place, state: ViewState, { root, refs, gridFocus }: KeeperDeps): boolean {
  const candidates: (() => HTMLElement | null | undefined | boolean)[] = [
    () => (place === 'search-clear' ? refs.searchInput : null),
    () => (state.page === 'settings' ? root.querySelector<HTMLElement>('.settings-titlebar button') : null),
    () => (place === 'settings-titlebar' ? root.querySelector<HTMLElement>('.settings-fab') : null),
    () =>
      place === 'optimizer' && deriveViewKind(state) === 'optimizer'
        ? root.querySelector<HTMLElement>('.optimizer-field textarea')
        : null,
    () => place === 'cell' && gridFocus.focusTabStop(),
    () => refs.tabElements.get(state.activeId),
    () => refs.searchInput,
  ];
  for (const candidate of candidates) {
    const found = candidate();
    if (found === true) return true;
    if (isUsable(found as Element | null)) {
      // The focus comes back where it was lost; the lists stay where the user left them.
      (found as HTMLElement).focus({ preventScroll: true });
      return true;
    }
  }
  return false;
}

/** Runs for the life of the main view; yields the function that stops it. */
export function startFocusKeeper(deps: KeeperDeps): () => void {
  const { root, store } = deps;
  let lastFocused: Element | null = null;
  let lastPlace: Place = 'other';
  let timer: ReturnType<typeof setTimeout> | undefined;

  const onFocusIn = (event: FocusEvent) => {
    if (event.target instanceof Element && root.contains(event.target)) {
      lastFocused = event.target;
      lastPlace = placeOf(event.target);
    }
  };

  // After the redraw that a change causes (redraws run before timers).
  const check = () => {
    timer = undefined;
    const active = document.activeElement;
    if (active !== null && active !== document.body) return;
    if (!lastFocused || isUsable(lastFocused)) return;
    lastFocused = null;
    refocus(lastPlace, store.get(), deps);
  };

  document.addEventListener('focusin', onFocusIn);
  const unsubscribe = store.subscribe(() => {
    if (timer === undefined) timer = setTimeout(check, 0);
  });
  return () => {
    clearTimeout(timer);
    unsubscribe();
    document.removeEventListener('focusin', onFocusIn);
  };
}
