// The interface's one top-level view: top bar, content area, settings button and toast.
import { useEffect, useRef, useState } from 'preact/hooks';
import { CategoryRail } from './CategoryRail';
import { ModelContext, StateContext, useViewActions, type MainViewModel } from '../state/context';
import { deriveViewKind } from '../state/derived';
import { DetailPane } from '../detail/DetailPane';
import { useDetailLifecycle } from '../detail/lifecycle';
import { EmojiSection } from './EmojiSection';
import { startFocusKeeper } from './focus-keeper';
import { startSearchShortcuts } from './keyboard-shortcuts';
import { focusSearchBox, focusSearchWhenShown } from './window-shown';
import { GearIcon } from '../icons/line-icons';
import { SettingsPage } from '../settings/SettingsPage';
import type { ViewState } from '../state/view-state';
import { createStorageSink } from '../state/storage-sink';
import { syncStorageWithWindowFocus } from '../state/window-focus';
import { flushStorageBeforeClose } from '../state/window-close';
import { hostCommands } from '../../host/commands';
import { TopBar } from './TopBar';
import { GlyphText } from '../../glyphs/GlyphText';
import { glyphsMayReachCellEdge } from '../grid/metrics';

const ACTIVITY_EVENTS = ['pointerdown', 'keydown', 'wheel', 'touchstart', 'scroll'] as const;

function useStoreState(model: MainViewModel): ViewState {
  const [state, setState] = useState(model.store.get());
  useEffect(() => {
    setState(model.store.get());
    return model.store.subscribe((next) => setState(next));
  }, [model]);
  return state;
}

/**
 * Window-level activity, the storage binding, the idle prefetch, the store's sync with the
 * window's focus and the writes before the window closes, for the life of the main view.
 */
function useMainViewLifecycle(model: MainViewModel): void {
  const { store, actions, storage } = model;
  useEffect(() => {
    const markActivity = () => actions.markActivity();
    for (const type of ACTIVITY_EVENTS) window.addEventListener(type, markActivity, { passive: true });
    storage.bindStorageView(createStorageSink(store));
    const cancelPrefetch = storage.startIdlePrefetch(actions.isIdle);
    const stopFocusSync = syncStorageWithWindowFocus(window, storage);
    const stopCloseFlush = flushStorageBeforeClose(window, storage, () => hostCommands().pageFlushed());
    loadStartSettings(model);
    return () => {
      stopFocusSync();
      stopCloseFlush();
      for (const type of ACTIVITY_EVENTS) window.removeEventListener(type, markActivity);
      cancelPrefetch();
      void storage.endMainView();
      actions.dispose();
    };
  }, []);
}

/**
 * The settings read at start (the skin tone's local copy is already shown) and what the desktop
 * offers; a host that does not answer (a browser) leaves the defaults.
 */
function loadStartSettings({ store, storage }: MainViewModel): void {
  storage.loadPreferences().then(
    (preferences) => store.set(preferences),
    () => {},
  );
  hostCommands()
    .desktopFeatures()
    .then(
      (features) => store.set({ desktopFeatures: features }),
      () => {},
    );
}

/**
 * "/" and Ctrl+F lead to the search box, as every showing of the window does, and the focus never
 * drops to the page's body.
 */
function useKeyboardLifecycle(model: MainViewModel, root: { current: HTMLElement | null }): void {
  useEffect(() => {
    const stopShortcuts = startSearchShortcuts(model);
    const stopShownFocus = focusSearchWhenShown(window, model);
    void focusSearchBox(model);
    const stopKeeper = startFocusKeeper({
      root: root.current!,
      store: model.store,
      refs: model.refs,
      gridFocus: model.gridFocus,
    });
    return () => {
      stopShortcuts();
      stopShownFocus();
      stopKeeper();
    };
  }, []);
}

/** The rail follows the scroll test, and the sideways tab strip centres the active tab. */
function useActiveButtonInView({ refs }: MainViewModel, activeId: string): void {
  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    refs.tabElements.get(activeId)?.scrollIntoView({ block: 'nearest', inline: 'center' });
  }, [activeId]);
}

function SettingsFab() {
  const actions = useViewActions();
  return (
    <button type="button" class="settings-fab" title="设置" aria-label="设置" onClick={() => actions.openSettings()}>
      <GearIcon size={20} />
    </button>
  );
}

export function MainView({ model }: { model: MainViewModel }) {
  const state = useStoreState(model);
  const root = useRef<HTMLDivElement>(null);
  useMainViewLifecycle(model);
  useKeyboardLifecycle(model, root);
  useDetailLifecycle(model);
  useActiveButtonInView(model, state.activeId);
  const kind = deriveViewKind(state);
  const onEmojiPage = state.page === 'emoji';

  return (
    <ModelContext.Provider value={model}>
      <StateContext.Provider value={state}>
        <div
          class={glyphsMayReachCellEdge(state.emojiSize) ? 'app-shell emoji-glyphs-clipped' : 'app-shell'}
          ref={root}
          style={{ '--emoji-size': `${state.emojiSize}px` }}
        >
          <TopBar />
          {onEmojiPage ? (
            <main class={kind === 'optimizer' ? 'content-grid content-grid-no-detail' : 'content-grid'}>
              <CategoryRail />
              <EmojiSection kind={kind} />
              {kind !== 'optimizer' && <DetailPane />}
            </main>
          ) : (
            <SettingsPage />
          )}
          {onEmojiPage && <SettingsFab />}
          {state.toastText !== '' && (
            <div class="toast" aria-hidden="true">
              <GlyphText text={state.toastText} />
            </div>
          )}
          {/* Always present, so that assistive technology announces each new toast text. */}
          <div class="visually-hidden" role="status" aria-live="polite" aria-atomic="true">
            {state.toastText}
          </div>
        </div>
      </StateContext.Provider>
    </ModelContext.Provider>
  );
}
