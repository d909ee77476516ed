// The scroll floor: the same nine categories' cells, sizes and styles, every grid drawn, as a static
// page; scrolled 240 px a frame like the interface's list (app.mjs scrollFrameTimes) in every round,
// right after the interface's warm start. Figure `scroll_floor`: the p95 frame time over the
// floor's p95 (all launches' frames pooled on each side).
import { fmtMs, pairedRatio, quantile } from './stats.mjs';
import { stagePage, withPaintMark } from './floor-pages.mjs';

export const SCROLL_FLOOR_GOAL = 1.2;

export function stageScrollFloor(distDir, folder, captured) {
  return stagePage(distDir, folder, withPaintMark(captured.wholeList));
}

export function scrollFloorFigures(appRuns, floorRuns, row, record, round) {
  const ours = appRuns.flatMap((x) => x.gaps);
  const floor = floorRuns.flatMap((x) => x.gaps);
  const p95 = quantile(ours, 0.95);
  const floorP95 = quantile(floor, 0.95);
  const ratio = p95 / floorP95;
  // The launches' own p95s paired, for the spread.
  const perLaunch = pairedRatio(
    appRuns.map((x) => quantile(x.gaps, 0.95)),
    floorRuns.map((x) => quantile(x.gaps, 0.95)),
  ).ratio;
  const verdict = record(
    'scroll_floor',
    round(p95),
    round(floorP95),
    round(ratio),
    SCROLL_FLOOR_GOAL,
    ratio <= SCROLL_FLOOR_GOAL,
  );
  row(
    `3 Scroll floor: frame time against the bare scroll page (ms, p50 / p95 of ${ours.length} and ${floor.length} frames)`,
    `${fmtMs(quantile(ours, 0.5))} / ${fmtMs(p95)}`,
    `${fmtMs(quantile(floor, 0.5))} / ${fmtMs(floorP95)}`,
    `${ratio.toFixed(2)}× (per launch ${perLaunch.p25.toFixed(2)}–${perLaunch.p75.toFixed(2)})`,
    `p95 ≤ ${SCROLL_FLOOR_GOAL}×: ${verdict}`,
  );
}
