// What the monkey test expects of the interface: a seeded random source and a model of the
// favourites, the recent list and the parts of the view state that decide how a copy counts.

/** mulberry32: small, fast and the same sequence for the same seed on every machine. */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export type FeatureFlag = 'recent' | 'favorites' | 'optimizer';
export const FEATURE_TABS: Record<FeatureFlag, string> = {
  recent: 'recent',
  favorites: 'favorites',
  optimizer: 'emoji-optimizer',
};
const FIRST_CATEGORY = 'smileys-emotion';
const RECENT_LIMIT = 60;

export class MonkeyModel {
  page: 'emoji' | 'settings' = 'emoji';
  activeId = FIRST_CATEGORY;
  searchQuery = '';
  selected: string | null = null;
  favorites: string[] = [];
  recent: string[] = [];
  visible: Record<FeatureFlag, boolean> = { recent: true, favorites: true, optimizer: true };
  emojiSize = 31;

  get searchActive(): boolean {
    return this.searchQuery.trim() !== '';
  }

  get recentView(): boolean {
    return this.activeId === 'recent' && !this.searchActive;
  }

  get optimizerView(): boolean {
    return this.activeId === 'emoji-optimizer' && !this.searchActive;
  }

  /** The feature tab marked active, if any. */
  get activeTab(): string | null {
    return !this.searchActive && Object.values(FEATURE_TABS).includes(this.activeId) ? this.activeId : null;
  }

  private pushRecent(hexcode: string): void {
    this.recent = [hexcode, ...this.recent.filter((h) => h !== hexcode)].slice(0, RECENT_LIMIT);
  }

  /** A cell: selects and copies; a copy in the recent view leaves the list as it is. */
  activateCell(hexcode: string): void {
    this.selected = hexcode;
    if (!this.recentView) this.pushRecent(hexcode);
  }

  /** The detail pane's copy button and its skin-tone buttons always count as recent. */
  copyFromDetail(hexcode: string): void {
    this.pushRecent(hexcode);
  }

  toggleFavorite(hexcode: string): void {
    this.favorites = this.favorites.includes(hexcode)
      ? this.favorites.filter((h) => h !== hexcode)
      : [hexcode, ...this.favorites];
  }

  jumpToCategory(key: string): void {
    this.activeId = key;
    this.searchQuery = '';
  }

  openFeatureTab(id: string): void {
    this.activeId = id;
    this.searchQuery = '';
  }

  setFeatureVisible(flag: FeatureFlag, on: boolean): void {
    this.visible = { ...this.visible, [flag]: on };
    if (!on && this.activeId === FEATURE_TABS[flag]) this.activeId = FIRST_CATEGORY;
  }
}
