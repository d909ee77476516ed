// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { createViewRefs, initialViewState, ViewStore } from '../state/view-state';
import { focusSearchWhenShown, WINDOW_SHOWN_EVENT } from './window-shown';

describe('each showing of the window', () => {
  function setUp(page: 'emoji' | 'settings') {
    const store = new ViewStore({ ...initialViewState(31), page });
    const refs = createViewRefs(0, '');
    const input = document.createElement('input');
    input.value = 'xiao';
    document.body.append(input);
    const other = document.createElement('button');
    document.body.append(other);
    other.focus();
    // The search box exists on the emoji page only.
    if (page === 'emoji') refs.searchInput = input;
    store.subscribe((next) => {
      if (next.page === 'emoji') refs.searchInput = input;
    });
    const stop = focusSearchWhenShown(window, { store, refs });
    return { store, input, stop };
  }

  const shown = () => new Promise((resolve) => setTimeout(resolve, 50));

  it.each(['emoji', 'settings'] as const)(
    'from the %s page, focuses the search box with its text selected',
    async (page) => {
      const { store, input, stop } = setUp(page);
      window.dispatchEvent(new Event(WINDOW_SHOWN_EVENT));
      await shown();
      expect(store.get().page).toBe('emoji');
      expect(document.activeElement).toBe(input);
      expect([input.selectionStart, input.selectionEnd]).toEqual([0, 4]);
      stop();
      input.blur();
      window.dispatchEvent(new Event(WINDOW_SHOWN_EVENT));
      await shown();
      expect(document.activeElement).not.toBe(input);
    },
  );
});
