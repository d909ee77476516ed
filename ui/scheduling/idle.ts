// Work that can wait for a moment when nothing else is running. Where the engine has no idle
// callbacks (WebKitGTK has none), a timer stands in, and it waits for the page to be quiet too: no
// scroll, wheel, key or pointer press for QUIET_MS. Otherwise the work lands between the frames
// of a scroll and each such frame is late; the timeout still bounds the wait.
export type LowPriorityScheduler = (task: () => void) => void;

export interface IdleOptions {
  /** At the latest after this many ms, even if the page never idles. */
  timeout?: number;
  /** The stand-in timer's delay in ms. */
  fallbackDelay?: number;
}

/** How long the page must have had no scroll or input before the stand-in runs a task. */
export const QUIET_MS = 150;

const ACTIVITY_EVENTS = ['scroll', 'wheel', 'keydown', 'pointerdown', 'touchstart'];
let lastActivity = Number.NEGATIVE_INFINITY;
let watching = false;

/** Scroll events do not bubble, but a capturing listener on the window sees every element's. */
function watchActivity(): void {
  if (watching || typeof window === 'undefined') return;
  watching = true;
  const note = () => {
    lastActivity = Date.now();
  };
  for (const type of ACTIVITY_EVENTS) window.addEventListener(type, note, { capture: true, passive: true });
}

function whenQuiet(task: () => void, timeout: number | undefined, delay: number): void {
  watchActivity();
  const asked = Date.now();
  const attempt = () => {
    const now = Date.now();
    const quietLeft = QUIET_MS - (now - lastActivity);
    const timeLeft = timeout === undefined ? Number.POSITIVE_INFINITY : timeout - (now - asked);
    if (quietLeft <= 0 || timeLeft <= 0) task();
    else setTimeout(attempt, Math.min(quietLeft, timeLeft));
  };
  setTimeout(attempt, delay);
}

export function whenIdle(task: () => void, { timeout, fallbackDelay = 0 }: IdleOptions = {}): void {
  if (typeof requestIdleCallback === 'function') {
    requestIdleCallback(() => task(), timeout === undefined ? undefined : { timeout });
  } else {
    whenQuiet(task, timeout, fallbackDelay);
  }
}

/** Updates of the view that must not compete with input: at an idle moment, within a second. */
export const scheduleWhenIdle: LowPriorityScheduler = (task) => whenIdle(task, { timeout: 1000 });
