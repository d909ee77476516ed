// The top bar: search box and feature tabs on the emoji page, the settings title bar on the settings page.
import { useViewModel, useViewState } from './context';
import { isSearchActive } from './derived';
import { CrossIcon, SearchIcon } from './icons';
import { SettingsTitleBar } from './placeholders';
import type { FeatureTabId } from './state';
import { registerElement } from './register';

function SearchBox() {
  const { store } = useViewModel();
  const { searchQuery } = useViewState();
  return (
    <label class="search-box">
      <SearchIcon size={18} />
      <input
        type="text"
        value={searchQuery}
        placeholder="输入关键词搜索"
        onInput={(event) => store.set({ searchQuery: event.currentTarget.value })}
      />
      {searchQuery !== '' && (
        <button
          type="button"
          class="search-clear-button"
          title="清空搜索"
          aria-label="清空搜索"
          onClick={() => store.set({ searchQuery: '' })}
        >
          <CrossIcon size={15} />
        </button>
      )}
    </label>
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
