// @vitest-environment happy-dom
// The favourites list against the real storage layer, over a store whose first read the test holds
// open: changes made while that read runs must all survive it.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { describe, expect, it } from 'vitest';
import { createFakeStore } from '../../storage/testing/fake-store';
import { createMemoryLocalStorage } from '../../storage/local';
import { createStorage } from '../../storage/storage';
import { createViewActions } from '../state/actions';
import { PaneHost, rootPerTest } from './testing/pane-host';
import { toggleFavorite } from './pane-logic';
import { createMainViewModel } from '../state/model';
import { createStorageSink } from '../state/storage-sink';
import { viewStorageOf } from '../state/storage-adapter';
import { createViewRefs, initialViewState, ViewStore } from '../state/view-state';
import { fixtureCatalogue, grinning } from '../../testing/catalogue-fixture';

/** A new run: nothing loaded yet, and the store holds "1F600" as a favourite. */
function newRun() {
  const persisted = createFakeStore({ favorites: ['1F600'] });
  const layer = createStorage({ host: persisted.client, local: createMemoryLocalStorage() });
  const storage = viewStorageOf(layer);
  const store = new ViewStore(initialViewState(31));
  storage.bindStorageView(createStorageSink(store, (task) => task()));
  const actions = createViewActions({
    store,
    refs: createViewRefs(0, ''),
    categories: fixtureCatalogue().categories,
    storage,
    copyText: async () => true,
    waitFrames: () => Promise.resolve(),
  });
  const lastSaved = () => persisted.setsOf('favorites').at(-1);
  return { persisted, layer, storage, store, actions, lastSaved };
}

describe('favourites during their first read', () => {
  it('the tab load does not put back the list a heart click replaced meanwhile', async () => {
    const { persisted, storage, store, actions, lastSaved } = newRun();
    const release = persisted.hold('get');
    const heart = toggleFavorite(storage, '1F602');
    const tab = actions.openFeatureTab('favorites');
    release();
    await Promise.all([heart, tab]);

    expect(store.get().favorites).toEqual(['1F602', '1F600']);
    expect(storage.currentValues().favorites).toEqual(['1F602', '1F600']);
    expect(lastSaved()).toEqual(['1F602', '1F600']);
  });

  it('two heart clicks while the list is read are two toggles', async () => {
    const { persisted, storage, store, lastSaved } = newRun();
    const release = persisted.hold('get');
    const first = toggleFavorite(storage, '1F602');
    const second = toggleFavorite(storage, '1F602');
    release();
    await Promise.all([first, second]);

    expect(store.get().favorites).toEqual(['1F600']);
    expect(lastSaved()).toEqual(['1F600']);
  });
});

describe('the heart on the first selection of a run', () => {
  const root = rootPerTest();

  it('reads the stored favourites, so a stored favourite shows "取消收藏"', async () => {
    const { persisted, storage } = newRun();
    const model = createMainViewModel(fixtureCatalogue(), storage);
    storage.bindStorageView(createStorageSink(model.store, (task) => task()));
    await act(() => render(<PaneHost model={model} />, root()));
    expect(persisted.state.gets).toEqual([]);

    await act(async () => {
      model.store.set({ selectedEmoji: grinning });
    });
    // The pane's own read: nothing else here asks for the favourites.
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(persisted.state.gets).toEqual(['favorites']);
    const heart = root().querySelectorAll<HTMLButtonElement>('.detail-icon-button')[1]!;
    expect(heart.getAttribute('aria-label')).toBe('取消收藏');
    expect(heart.title).toBe('取消收藏');
  });
});
