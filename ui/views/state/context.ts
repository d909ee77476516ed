// Hooks through which every sub-view reaches the top-level view state and its operations.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { Catalogue } from '../../catalogue/types';
import type { ViewActions } from './actions';
import type { CategorySection } from './derived';
import type { GridFocus } from '../grid/focus';
import type { ViewRefs, ViewState, ViewStore } from './view-state';
import type { ViewStorage } from './storage-port';

/** Everything the main view sets up once when it starts. */
export interface MainViewModel {
  store: ViewStore;
  refs: ViewRefs;
  actions: ViewActions;
  storage: ViewStorage;
  catalogue: Catalogue;
  /** The category sections, computed once. */
  sections: readonly CategorySection[];
  /** Keyboard focus in the emoji grids. */
  gridFocus: GridFocus;
}

export const ModelContext = createContext<MainViewModel | null>(null);
export const StateContext = createContext<ViewState | null>(null);

export function useViewModel(): MainViewModel {
  const model = useContext(ModelContext);
  if (!model) throw new Error('useViewModel outside the main view');
  return model;
}

/** The current state; the calling component redraws on every change. */
export function useViewState(): ViewState {
  const state = useContext(StateContext);
  if (!state) throw new Error('useViewState outside the main view');
  return state;
}

export const useViewStore = (): ViewStore => useViewModel().store;
export const useViewRefs = (): ViewRefs => useViewModel().refs;
export const useViewActions = (): ViewActions => useViewModel().actions;
