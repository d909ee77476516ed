// @vitest-environment happy-dom
// The detail pane's type sample: the pane as it shows an emoji, laid out once at an idle moment
// before the first selection so the web view has its fonts and has run its code, and gone again
// before anything else runs.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { describe, expect, it, vi } from 'vitest';
import { createFakeStore } from '../../storage/testing/fake-store';
import { createMemoryLocalStorage } from '../../storage/local';
import { createStorage } from '../../storage/storage';
import { PaneHost, rootPerTest } from './testing/pane-host';
import { createMainViewModel } from '../state/model';
import { viewStorageOf } from '../state/storage-adapter';
import { fixtureCatalogue, grinning } from '../../testing/catalogue-fixture';

describe('the detail pane before the first selection', () => {
  const root = rootPerTest();

  it('lays out its type sample once, after the first frame, and no other task ever finds it', async () => {
    const storage = viewStorageOf(
      createStorage({ host: createFakeStore({}).client, local: createMemoryLocalStorage() }),
    );
    const model = createMainViewModel(fixtureCatalogue(), storage);
    const inserted: Element[] = [];
    const observer = new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) {
          if (node instanceof Element && node.classList.contains('detail-type-sample')) inserted.push(node);
        }
      }
    });
    observer.observe(root(), { childList: true, subtree: true });
    const foundByTasks: boolean[] = [];
    const poll = setInterval(() => foundByTasks.push(root().querySelector('.detail-type-sample') !== null), 0);

    await act(() => render(<PaneHost model={model} />, root()));
    expect(inserted).toEqual([]);
    await vi.waitFor(() => expect(inserted).toHaveLength(1), { timeout: 5000 });
    await act(() => new Promise((resolve) => setTimeout(resolve, 30)));
    clearInterval(poll);
    observer.disconnect();

    expect(foundByTasks.length).toBeGreaterThan(0);
    expect(foundByTasks.includes(true)).toBe(false);
    expect([...root().querySelector('.detail-pane')!.children].map((child) => child.className)).toEqual([
      'detail-empty',
    ]);
    // Hidden from assistive technology, and every part of the pane: the first emoji with skin tones.
    const [sample] = inserted;
    expect(sample!.getAttribute('aria-hidden')).toBe('true');
    expect(sample!.hasAttribute('inert')).toBe(true);
    expect(sample!.querySelector('.detail-emoji')?.textContent).toBe('👋');
    expect(sample!.querySelector('h2')?.textContent).toBe('waving hand');
    expect([...sample!.querySelectorAll('.skin-list button')].map((button) => button.textContent)).toEqual(['👋🏻']);

    await act(async () => {
      model.store.set({ selectedEmoji: grinning });
    });
    expect(root().querySelector('.detail-pane h2')?.textContent).toBe('嘿嘿');
    expect(inserted).toHaveLength(1);
  });
});
