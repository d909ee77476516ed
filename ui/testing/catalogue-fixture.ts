// A small catalogue for the view and catalogue tests: three categories, a few records, one skin variant.
import type { Catalogue, CategoryEntry, EmojiRecord } from '../catalogue/types';

export function record(emoji: string, hexcode: string, group: number, labelZh = '', labelEn = hexcode): EmojiRecord {
  return {
    emoji,
    hexcode,
    group,
    groupKey: '',
    order: 0,
    labelEn,
    labelZh,
    tagsEn: [],
    tagsZh: [],
    shortcodes: [],
    skins: [],
    searchText: `${labelZh} ${labelEn}`.toLowerCase(),
  };
}

export const grinning = record('😀', '1F600', 0, '嘿嘿', 'grinning face');
export const joy = record('😂', '1F602', 0, '笑哭了', 'face with tears of joy');
export const wave = record('👋', '1F44B', 1, '', 'waving hand');
export const waveLight = record('👋🏻', '1F44B-1F3FB', 1, '', 'waving hand: light skin tone');
wave.skins = [waveLight];
export const herb = record('🌿', '1F33F', 3, '药草', 'herb');

const categories: CategoryEntry[] = [
  { id: 'smileys-emotion', key: 'smileys-emotion', group: 0, label: '笑脸', icon: '😀' },
  { id: 'people-body', key: 'people-body', group: 1, label: '人物', icon: '👋' },
  { id: 'animals-nature', key: 'animals-nature', group: 3, label: '自然', icon: '🌿' },
];

export function fixtureCatalogue(): Catalogue {
  const records = [grinning, joy, wave, herb];
  const all = [...records, waveLight];
  return {
    records,
    categories,
    complete: true,
    whenComplete: () => Promise.resolve(),
    hasGroup: () => true,
    listByGroup: (group) => records.filter((r) => r.group === group),
    countByGroup: (group) => records.filter((r) => r.group === group).length,
    findByHexcode: (hexcode) => all.find((r) => r.hexcode === hexcode),
    searchCatalogue: (query) => {
      const q = query.trim().toLowerCase();
      return q === '' ? [] : records.filter((r) => r.searchText.includes(q));
    },
  };
}
