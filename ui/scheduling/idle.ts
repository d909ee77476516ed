// Work that can wait for a moment when nothing else is running. Where the engine has no idle
// callbacks, a plain timer stands in.
export type LowPriorityScheduler = (task: () => void) => void;

export interface IdleOptions {
  /** At the latest after this many ms, even if the page never idles. */
  timeout?: number;
  /** The stand-in timer's delay in ms. */
  fallbackDelay?: number;
}

export function whenIdle(task: () => void, { timeout, fallbackDelay = 0 }: IdleOptions = {}): void {
  if (typeof requestIdleCallback === 'function') {
    requestIdleCallback(() => task(), timeout === undefined ? undefined : { timeout });
  } else {
    setTimeout(task, fallbackDelay);
  }
}

/** Updates of the view that must not compete with input: at an idle moment, within a second. */
export const scheduleWhenIdle: LowPriorityScheduler = (task) => whenIdle(task, { timeout: 1000 });
