// Work that can wait for a moment when nothing else is running (at most a second).
export type LowPriorityScheduler = (task: () => void) => void;

export const scheduleWhenIdle: LowPriorityScheduler = (task) => {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(() => task(), { timeout: 1000 });
  else setTimeout(task, 0);
};
