// The start-up floor: the first screen the interface paints, as a static page with no script (its
// markup and styles as rendered, the same fonts) → navigation → first paint. Figure `start_floor`:
// the interface's navigation → first grid over it, cold and warm, alternately in each round.
import { stagePage, withPaintMark } from './floor-pages.mjs';

export const START_FLOOR_GOAL = 1.25;

export function stageStartFloor(distDir, folder, captured) {
  return stagePage(distDir, folder, withPaintMark(captured.firstScreen));
}
