// Grids drawn in steps (a category entering the band below or above the view) share one bound on
// the cells made per display frame, so that no frame builds a whole category: after each frame the
// grid nearest the view draws first, and what is in or near view is drawn whatever the bound.

/** About seven rows at the usual width: the drawing stays well ahead of a 240 px scroll a frame (about three rows). */
export const CELLS_PER_FRAME = 72;
/**
 * While no grid's list has moved since the last step nothing on screen moves, so a frame may take
 * longer: the band drawn after the first paint is mostly done before the list is first scrolled.
 */
export const CELLS_PER_STILL_FRAME = 4 * CELLS_PER_FRAME;

export interface SteppedGrid {
  /**
   * How far the grid is from the visible part of its list (0 when some of it shows), and whether
   * the list has scrolled since the grid's last step.
   */
  look(): { distance: number; moved: boolean };
  /** Draws the rows in or near view and up to `budget` cells more; yields the cells it drew. */
  step(budget: number): number;
}

export interface DrawSteps {
  /** Draws the grid a step in each frame from the next until it is removed. */
  add(grid: SteppedGrid): void;
  remove(grid: SteppedGrid): void;
}

/**
 * Runs the task once the next display frame is painted: a task posted from the frame's callback,
 * which runs after that frame's style, layout and paint, while the frame is being shown.
 */
export function afterNextPaint(task: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(task);
  });
  return () => {
    cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
  };
}

/** Lays out the page now, so that the cells just drawn cost the next frame only their paint. */
function layOutNow(): void {
  void document.documentElement.getBoundingClientRect();
}

export function createDrawSteps(
  budget = CELLS_PER_FRAME,
  stillBudget = CELLS_PER_STILL_FRAME,
  schedule: (task: () => void) => () => void = afterNextPaint,
  layOut: () => void = layOutNow,
): DrawSteps {
  const pending = new Set<SteppedGrid>();
  let cancel: (() => void) | null = null;

  // Between two frames, not in a frame's callbacks: the work is done while the frame before is
  // being shown rather than holding up the next one (its style and layout too, forced once the
  // grids have drawn).
  const runStep = () => {
    cancel = null;
    const order = [...pending].map((grid) => ({ grid, ...grid.look() }));
    order.sort((a, b) => a.distance - b.distance);
    const full = order.some((entry) => entry.moved) ? budget : stillBudget;
    let left = full;
    for (const { grid } of order) left -= grid.step(Math.max(left, 0));
    // After the redraws the steps asked for, which run as microtasks queued before this one.
    if (left < full) queueMicrotask(layOut);
    if (pending.size > 0) cancel = schedule(runStep);
  };

  return {
    add(grid) {
      pending.add(grid);
      cancel ??= schedule(runStep);
    },
    remove(grid) {
      pending.delete(grid);
      if (pending.size === 0 && cancel !== null) {
        cancel();
        cancel = null;
      }
    },
  };
}

/** The interface's one schedule: the bound is per frame, whichever grids are being drawn. */
export const drawSteps = createDrawSteps();
