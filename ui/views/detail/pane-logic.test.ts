import { describe, expect, it } from 'vitest';
import { wholeCatalogue as catalogue } from '../../testing/whole-catalogue';
import { displayName } from '../../catalogue/display-name';
import { tagsLine, toggleFavorite, toggledFavorites } from './pane-logic';
import { createMemoryViewStorage } from '../state/testing/memory-view-storage';
import { createStorageSink } from '../state/storage-sink';
import { initialViewState, ViewStore } from '../state/view-state';

describe('tags line', () => {
  it('puts the Chinese tags first, keeps ten and joins them with " / "', () => {
    const grinning = catalogue.findByHexcode('1F600')!;
    expect(tagsLine(grinning)).toBe('笑脸 / 脸 / 高兴 / cheerful / cheery / face / grin / grinning / happy / laugh');
  });

  it.each([
    [{ tagsZh: [], tagsEn: [] }, '无'],
    [{ tagsZh: ['a', 'a'], tagsEn: ['a'] }, 'a / a / a'],
    [{ tagsZh: [], tagsEn: ['x', 'y'] }, 'x / y'],
  ])('%j reads %s', (record, expected) => {
    expect(tagsLine(record)).toBe(expected);
  });

  it('shows a skin variant by its English name and English tags only', () => {
    const variant = catalogue.findByHexcode('1F44B-1F3FB')!;
    expect(displayName(variant)).toBe('waving hand: light skin tone');
    expect(tagsLine(variant)).toBe('bye / cya / g2g / greetings / gtg / hand / hello / hey / hi / later');
    expect(variant.skins).toEqual([]);
  });
});

describe('favourite toggle', () => {
  it.each([
    [['B', 'C'], 'A', ['A', 'B', 'C']],
    [['B', 'A', 'C', 'A'], 'A', ['B', 'C']],
    [[], 'A', ['A']],
  ])('toggles %j with %s into %j', (list, hexcode, expected) => {
    expect(toggledFavorites(list, hexcode)).toEqual(expected);
  });

  it('adds, removes and moves back to the front through the storage and into the view', async () => {
    const store = new ViewStore(initialViewState());
    const storage = createMemoryViewStorage();
    storage.bindStorageView(createStorageSink(store));
    storage.commitFavorites(['1F602', '1F600']);

    await toggleFavorite(storage, '1F44B');
    expect(store.get().favorites).toEqual(['1F44B', '1F602', '1F600']);
    await toggleFavorite(storage, '1F44B');
    expect(store.get().favorites).toEqual(['1F602', '1F600']);
    await toggleFavorite(storage, '1F600');
    await toggleFavorite(storage, '1F600');
    expect(store.get().favorites).toEqual(['1F600', '1F602']);
    expect(await storage.loadFavorites()).toEqual(['1F600', '1F602']);
  });

  it('changes nothing when the list cannot be read', async () => {
    const committed: string[][] = [];
    const result = await toggleFavorite(
      {
        loadFavorites: () => Promise.reject(new Error('store down')),
        commitFavorites: (list) => committed.push(list),
        currentValues: () => {
          throw new Error('not read');
        },
      },
      '1F600',
    );
    expect(result).toBeNull();
    expect(committed).toEqual([]);
  });
});
