import { describe, expect, it } from 'vitest';
import { initialViewState, ViewStore } from './view-state';
import { createStorageSink } from './storage-sink';

describe('storage sink', () => {
  it('applies at once unless deferred, and drops a value that is no longer current', () => {
    const store = new ViewStore(initialViewState());
    const queued: (() => void)[] = [];
    const sink = createStorageSink(store, (task) => queued.push(task));

    sink.publish('favorites', ['1F600'], { deferred: false, isStillCurrent: () => true });
    expect(store.get().favorites).toEqual(['1F600']);

    let current = true;
    sink.publish('recentEmojis', ['1F602'], { deferred: true, isStillCurrent: () => current });
    expect(store.get().recentEmojis).toEqual([]);
    current = false;
    for (const task of queued) task();
    expect(store.get().recentEmojis).toEqual([]);
  });
});
