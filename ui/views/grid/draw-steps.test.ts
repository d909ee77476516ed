import { describe, expect, it } from 'vitest';
import { createDrawSteps, type SteppedGrid } from './draw-steps';

/** A grid that needs `needed` cells drawn whatever the budget, then has `left` more to draw. */
function fakeGrid(distance: number, left: number, needed = 0, moved = true) {
  const steps: number[] = [];
  const grid: SteppedGrid & { steps: number[] } = {
    steps,
    look: () => ({ distance, moved }),
    step(budget) {
      const drawn = Math.min(left, needed + Math.max(budget - needed, 0));
      left -= drawn;
      needed = 0;
      steps.push(drawn);
      return drawn;
    },
  };
  return grid;
}

function manualSchedule() {
  let task: (() => void) | null = null;
  let layouts = 0;
  return {
    schedule: (next: () => void) => {
      task = next;
      return () => (task = null);
    },
    layOut: () => layouts++,
    async runFrame() {
      const due = task;
      task = null;
      due?.();
      await Promise.resolve();
    },
    get pending() {
      return task !== null;
    },
    get layouts() {
      return layouts;
    },
  };
}

describe('drawing grids in steps', () => {
  it('shares one budget per frame, the grid nearest the view first, and stops once every grid is removed', async () => {
    const frames = manualSchedule();
    const steps = createDrawSteps(48, 192, frames.schedule, frames.layOut);
    const far = fakeGrid(2000, 100);
    const near = fakeGrid(900, 30);
    steps.add(far);
    steps.add(near);
    await frames.runFrame();
    expect([near.steps, far.steps]).toEqual([[30], [18]]);
    await frames.runFrame();
    expect(far.steps).toEqual([18, 48]);
    expect(frames.layouts).toBe(2);
    steps.remove(near);
    steps.remove(far);
    expect(frames.pending).toBe(false);
  });

  it('lets the rows in view through past the budget, leaving the other grids none that frame', async () => {
    const frames = manualSchedule();
    const steps = createDrawSteps(48, 192, frames.schedule, frames.layOut);
    const shown = fakeGrid(0, 200, 80);
    const next = fakeGrid(500, 100);
    steps.add(shown);
    steps.add(next);
    await frames.runFrame();
    expect([shown.steps, next.steps]).toEqual([[80], [0]]);
  });

  it('draws the larger budget while no list has moved, the usual one once any has', async () => {
    const frames = manualSchedule();
    const steps = createDrawSteps(48, 192, frames.schedule, frames.layOut);
    const still = fakeGrid(900, 500, 0, false);
    steps.add(still);
    await frames.runFrame();
    expect(still.steps).toEqual([192]);
    const scrolled = fakeGrid(1500, 500, 0, true);
    steps.add(scrolled);
    await frames.runFrame();
    expect([still.steps, scrolled.steps]).toEqual([[192, 48], [0]]);
  });
});
