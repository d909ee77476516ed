// The view state's side of the storage binding: the storage layer publishes loaded and changed
// values here. A deferred publish waits for an idle moment so it never competes with input, and
// is dropped if a newer value has replaced it meanwhile.
import type { StorageViewSink } from '../../storage/types';
import { scheduleWhenIdle, type LowPriorityScheduler } from '../../scheduling/idle';
import type { ViewStore } from './view-state';

export function createStorageSink(
  store: ViewStore,
  schedule: LowPriorityScheduler = scheduleWhenIdle,
): StorageViewSink {
  return {
    publish(field, value, { deferred, isStillCurrent }) {
      const apply = () => {
        if (isStillCurrent()) store.set({ [field]: value });
      };
      if (deferred) schedule(apply);
      else apply();
    },
  };
}
