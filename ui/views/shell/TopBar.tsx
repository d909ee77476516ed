// The top bar: search box and feature tabs on the emoji page, the settings title bar on the settings page.
import { useViewModel, useViewState } from '../state/context';
import { isSearchActive } from '../state/derived';
import { CrossIcon, SearchIcon } from '../icons/line-icons';
import { SettingsTitleBar } from '../settings/SettingsPage';
import type { FeatureTabId } from '../state/view-state';
import { registerElement } from './register-element';
import { hostCommands } from '../../host/commands';

function SearchBox() {
  const { store, refs, gridFocus, actions } = useViewModel();
  const { searchQuery } = useViewState();
  const clear = () => {
    store.set({ searchQuery: '' });
    // The clear button goes away with the text; the focus stays in the search box.
    refs.searchInput?.focus();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    // Keys that finish an input method's composition belong to it.
    if (event.isComposing) return;
    if (event.key === 'Escape' && store.get().searchQuery !== '') {
      event.preventDefault();
      store.set({ searchQuery: '' });
    } else if (event.key === 'Escape') {
      // Empty already: the window goes when it keeps running; the host reads that setting itself.
      hostCommands()
        .hideWindow()
        .catch(() => {});
    } else if (event.key === 'Enter' && !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey) {
      event.preventDefault();
      void actions.takeFirstResult();
    } else if (event.key === 'ArrowDown' && !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey) {
      if (gridFocus.focusFirstCell()) event.preventDefault();
    }
  };
  return (
    // Not a label: the clear button inside would become part of the text box's name.
    <div
      class="search-box"
      role="search"
      onMouseDown={(event) => {
        // A press on the icon or the padding puts the caret in the text box, as a label would.
        const target = event.target as Element;
        if (target === refs.searchInput || target.closest('button')) return;
        event.preventDefault();
        refs.searchInput?.focus();
      }}
    >
      <SearchIcon size={18} />
      <input
        type="text"
        ref={(element) => {
          refs.searchInput = element;
        }}
        value={searchQuery}
        placeholder="输入关键词搜索"
        aria-label="搜索 emoji"
        onInput={(event) => store.set({ searchQuery: event.currentTarget.value })}
        onKeyDown={onKeyDown}
      />
      {searchQuery !== '' && (
        <button type="button" class="search-clear-button" title="清空搜索" aria-label="清空搜索" onClick={clear}>
          <CrossIcon size={15} />
        </button>
      )}
    </div>
  );
}

interface FeatureTab {
  id: FeatureTabId;
  flag: 'recent' | 'favorites' | 'optimizer';
  className: string;
  icon: string;
  text: string;
}

export const FEATURE_TABS: readonly FeatureTab[] = [
  { id: 'recent', flag: 'recent', className: 'recent-tab', icon: '🕘', text: '最近' },
  { id: 'favorites', flag: 'favorites', className: 'favorite-tab', icon: '⭐', text: '收藏' },
  { id: 'emoji-optimizer', flag: 'optimizer', className: 'optimizer-tab', icon: '✨', text: '优化' },
];

function FeatureNav() {
  const { refs, actions } = useViewModel();
  const { featureVisibility, activeId, searchQuery } = useViewState();
  const searching = isSearchActive(searchQuery);
  return (
    <nav class="feature-nav" aria-label="功能入口">
      {FEATURE_TABS.filter((tab) => featureVisibility[tab.flag] === true).map((tab) => (
        <button
          key={tab.id}
          type="button"
          class={activeId === tab.id && !searching ? `${tab.className} active` : tab.className}
          ref={registerElement(refs.tabElements, tab.id)}
          onClick={() => void actions.openFeatureTab(tab.id)}
        >
          <span class="category-icon">{tab.icon}</span>
          {tab.text}
        </button>
      ))}
    </nav>
  );
}

export function TopBar() {
  const { page } = useViewState();
  if (page === 'settings') {
    return (
      <header class="topbar settings-topbar">
        <SettingsTitleBar />
      </header>
    );
  }
  return (
    <header class="topbar">
      <SearchBox />
      <FeatureNav />
    </header>
  );
}
