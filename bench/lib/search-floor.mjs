// The search floor: the interface's layout and cells, no framework; each input event replaces the
// results area (the middle column's section) with the cells the interface showed for that query,
// and shows or hides the search box's clear button.
// Keystroke → painted is timed as for the interface (app.mjs timeSearch), alternately with it.
// Figure `search_floor`: the worst query's ratio (the median of its pairs), and each query's.
import { fmtMs, fmtRatio } from './stats.mjs';
import { stagePage, withPaintMark } from './floor-pages.mjs';

export const SEARCH_FLOOR_GOAL = 1.25;

const BARE_RESULTS = `
const { areas, clearButton } = JSON.parse(document.getElementById('floor-results').textContent);
const section = document.querySelector('.emoji-section');
section.innerHTML = areas[''];
const input = document.querySelector('.search-box input');
input.insertAdjacentHTML('afterend', clearButton);
const clear = input.nextElementSibling;
clear.remove();
input.addEventListener('input', () => {
  section.innerHTML = areas[input.value] ?? areas[''];
  if (input.value) input.after(clear);
  else clear.remove();
});`;

/**
 * The whole list's page (the fallback face on, as at search time) with the results areas as data
 * and the input listener; the empty query's area is the category list as the interface left it.
 */
export function stageSearchFloor(distDir, folder, captured) {
  const data = JSON.stringify(captured.results).replace(/</g, '\\u003c');
  const withData = captured.wholeList.replace(
    /<\/body>/,
    () => `<script type="application/json" id="floor-results">${data}</script></body>`,
  );
  // The listener's script follows the data it reads.
  return stagePage(distDir, folder, withPaintMark(withData, BARE_RESULTS));
}

/** Table rows and figures: each query against its bare results, and the worst query's ratio. */
export function searchFloorFigures(search, row, record, round) {
  let worst = null;
  for (const q of search) {
    const m = q.floor;
    row(
      `3 Search floor ${JSON.stringify(q.query)} → ${q.results}: against the bare results page (ms, median / worst)`,
      `${fmtMs(m.a.median)} / ${fmtMs(m.a.max)}`,
      `${fmtMs(m.b.median)} / ${fmtMs(m.b.max)}`,
      fmtRatio(m.ratio),
      '',
    );
    if (!worst || m.ratio.median > worst.floor.ratio.median) worst = q;
  }
  const ratio = worst.floor.ratio.median;
  const verdict = record(
    'search_floor',
    round(worst.floor.a.median),
    round(worst.floor.b.median),
    round(ratio),
    SEARCH_FLOOR_GOAL,
    ratio <= SEARCH_FLOOR_GOAL,
  );
  return { worst, verdict };
}
