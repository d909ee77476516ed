// Sets up the main view's state, its operations and the category sections, once per start.
import type { Catalogue } from '../../catalogue/types';
import { createViewActions } from './actions';
import type { MainViewModel } from './context';
import { buildCategorySections } from './derived';
import { createGridFocus } from '../grid/focus';
import { createViewRefs, initialViewState, ViewStore } from './view-state';
import type { ViewStorage } from './storage-port';

export function createMainViewModel(catalogue: Catalogue, storage: ViewStorage): MainViewModel {
  const store = new ViewStore({
    ...initialViewState(storage.readSavedEmojiSize(), storage.readSavedSkinTone()),
    catalogueComplete: catalogue.complete,
  });
  // The lists, search and the categories still drawn as placeholders are worked out again then.
  if (!catalogue.complete) void catalogue.whenComplete().then(() => store.set({ catalogueComplete: true }));
  const refs = createViewRefs(Date.now(), typeof navigator === 'undefined' ? '' : navigator.userAgent);
  const actions = createViewActions({ store, refs, categories: catalogue.categories, storage, catalogue });
  const sections = buildCategorySections(catalogue);
  return { store, refs, actions, storage, catalogue, sections, gridFocus: createGridFocus() };
}
