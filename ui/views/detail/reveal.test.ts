import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { startDetailReveal } from './reveal';
import { initialViewState, ViewStore } from '../state/view-state';
import { grinning, joy, wave } from '../../testing/catalogue-fixture';

/** Animation frames run only when the test says so. */
function frames() {
  let next = 1;
  const pending = new Map<number, () => void>();
  return {
    requestFrame: (callback: () => void) => {
      pending.set(next, callback);
      return next++;
    },
    cancelFrame: (id: unknown) => void pending.delete(id as number),
    run() {
      const callbacks = [...pending.values()];
      pending.clear();
      callbacks.forEach((callback) => callback());
    },
    get count() {
      return pending.size;
    },
  };
}

describe('reveal on selection', () => {
  let store: ViewStore;
  let frame: ReturnType<typeof frames>;
  let scrolls: unknown[];
  let stop: () => void;

  beforeEach(() => {
    vi.useFakeTimers();
    store = new ViewStore(initialViewState());
    frame = frames();
    scrolls = [];
    const pane = { scrollTo: (options: unknown) => scrolls.push(options) } as unknown as HTMLElement;
    stop = startDetailReveal({ store, refs: { detailPaneElement: pane }, ...frame });
  });

  afterEach(() => {
    stop();
    vi.useRealTimers();
  });

  it('hides at once, scrolls to the top, and reveals 80 ms after the next frame', () => {
    store.set({ selectedEmoji: grinning });
    expect(store.get().detailRevealed).toBe(false);
    expect(scrolls).toEqual([{ top: 0, behavior: 'instant' }]);

    vi.advanceTimersByTime(500);
    expect(store.get().detailRevealed).toBe(false); // no frame yet, no timer
    frame.run();
    vi.advanceTimersByTime(79);
    expect(store.get().detailRevealed).toBe(false);
    vi.advanceTimersByTime(1);
    expect(store.get().detailRevealed).toBe(true);

    store.set({ selectedEmoji: joy });
    expect(store.get().detailRevealed).toBe(false);
    expect(scrolls).toHaveLength(2);
  });

  it('reveals only the last of a quick run of selections', () => {
    const revealedWith: string[] = [];
    store.subscribe((next, prev) => {
      if (next.detailRevealed && !prev.detailRevealed) revealedWith.push(next.selectedEmoji!.hexcode);
    });
    store.set({ selectedEmoji: grinning });
    frame.run();
    vi.advanceTimersByTime(40);
    store.set({ selectedEmoji: joy }); // cancels the pending timer
    store.set({ selectedEmoji: wave }); // cancels the pending frame
    expect(frame.count).toBe(1);
    frame.run();
    vi.advanceTimersByTime(200);
    expect(revealedWith).toEqual(['1F44B']);
  });

  it('leaves the pane alone when the same emoji is selected again', () => {
    store.set({ selectedEmoji: grinning });
    frame.run();
    vi.advanceTimersByTime(80);
    store.set({ selectedEmoji: { ...grinning } });
    expect(store.get().detailRevealed).toBe(true);
    expect(scrolls).toHaveLength(1);
    expect(frame.count).toBe(0);
  });

  it('lets every listener see the hide in order with the new selection', () => {
    const seen: [string | undefined, boolean][] = [];
    store.subscribe((next) => seen.push([next.selectedEmoji?.hexcode, next.detailRevealed]));
    store.set({ selectedEmoji: grinning });
    frame.run();
    vi.advanceTimersByTime(80);
    store.set({ selectedEmoji: joy });
    expect(seen.at(-1)).toEqual(['1F602', false]);
    expect(seen).toEqual([
      ['1F600', false],
      ['1F600', true],
      ['1F602', true],
      ['1F602', false],
    ]);
  });
});
