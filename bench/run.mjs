// Glyphery's benchmark: node bench/run.mjs [--pairs N] [--json file] [--only search,detail,scroll,summon] [--app binary]
// Start-up (cold and warm, against the blank page and the peer picker), catalogue, search,
// detail pane, scrolling, memory, fonts, size and store, each timing as a ratio against a
// reference measured alternately in the same run. Expects `make build` and the bench targets
// (`make bench` does both). Prints one table and writes build/bench/results.json; see
// bench/README.md for what each figure means.
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { fmtMiB, fmtMs, fmtRatio, median, pairedRatio, quantile } from './lib/stats.mjs';
import { realisticStore } from './lib/realistic-store.mjs';
import { checkFloors, prepareFloors } from './lib/floors.mjs';
import { launchFloor } from './lib/floor-pages.mjs';
import { searchFloorFigures } from './lib/search-floor.mjs';
import { scrollFloorFigures } from './lib/scroll-floor.mjs';
import { START_FLOOR_GOAL } from './lib/start-floor.mjs';

const benchDir = dirname(fileURLToPath(import.meta.url));
const repoRoot = resolve(benchDir, '..');
const buildDir = resolve(repoRoot, process.env.BUILD_DIR ?? 'build/release');
const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
// Fewer than 7 pairs only for trying the benchmark out; the figures need at least 7.
const PAIRS = Number(option('--pairs', 7));
const SETTLE_MS = Number(option('--settle', 2500));
const CATALOGUE_RUNS = 15;
const jsonOut = option('--json', null);
// Only some of the interface's figures (search, detail, scroll), for comparing two builds quickly.
const ONLY = option('--only', null)?.split(',') ?? null;
const PARTS = ['search', 'detail', 'scroll', 'summon'];
if (ONLY && !ONLY.every((part) => PARTS.includes(part))) throw new Error(`--only takes some of ${PARTS.join(',')}`);

const APP = resolve(option('--app', resolve(repoRoot, 'build', 'glyphery')));
const BLANK = join(buildDir, 'glyphery-blank');
const PEER = join(buildDir, 'glyphery-peer');
// The floor references (bench/lib/floors.mjs), made from the program under test at the run's start.
const FLOOR = join(buildDir, 'glyphery-floor');
const floorOut = resolve(repoRoot, 'build', 'bench', 'floors');
let floors = null;
const SUMMON_REFERENCE = join(buildDir, 'glyphery-summon-reference');
const resultsFile = resolve(repoRoot, 'build', 'bench', 'results.json');
// Scrolling the category list: pixels per frame (a quick wheel or a dragged scroll bar).
const SCROLL_STEP_PX = 240;
const ORIGINAL = { stored: 251_604, served: 1_509_453 };
// The last four are answered by pinyin search (on by default).
const QUERIES = [
  '笑',
  'smile',
  '1F600',
  ':joy:',
  'thumbs up',
  '中国',
  '旗',
  'facegrin',
  'GRINNING',
  'grinning_face',
  ':',
  'xiao',
  'xl',
  'kaixin',
  'aixin',
];
const GOALS = {
  startRatio: 1.1,
  navigationRatio: 2.5,
  peerRatio: 0.6,
  catalogueMs: 5,
  scriptEvaluatedMs: 40,
  searchWorstMs: 16,
  detailMs: 50,
  frameMs: 16.7,
  memoryRatio: 1.15,
  storedBytes: 200 * 1024,
  servedBytes: 1024 * 1024,
};

const scratch = mkdtempSync(join(os.tmpdir(), 'glyphery-bench-'));
const log = (line) => process.stderr.write(`[bench] ${line}\n`);
const pass = (ok) => (ok ? 'met' : 'NOT met');

// The harness execs GLYPHERY_BINARY; this launcher stamps pid and epoch time, then execs the
// program chosen per launch, so both programs start the same way.
const launcher = join(scratch, 'launcher.sh');
writeFileSync(
  launcher,
  [
    '#!/bin/sh',
    'echo "$$ $(date +%s%N)" > "$GLYPHERY_BENCH_STAMP"',
    // The fontconfig count reads the standard output of the program and its web processes.
    'if [ -n "$GLYPHERY_BENCH_STDOUT" ]; then exec "$GLYPHERY_BENCH_TARGET" >>"$GLYPHERY_BENCH_STDOUT"; fi',
    'exec "$GLYPHERY_BENCH_TARGET"',
    '',
  ].join('\n'),
);
chmodSync(launcher, 0o755);
process.env.GLYPHERY_BINARY = launcher;
const app = await import('./lib/app.mjs');
const { makeProfile, startXvfb } = await import('../ui/app-tests/harness.mjs');
const { bundleCatalogueBench, measureCatalogue } = await import('./catalogue/run.mjs');
const { measureSummon, reportSummon } = await import('./lib/summon.mjs');
// A failed summon run leaves its figure out of the table and results.json, not the other figures.
const summonRun = () =>
  measureSummon({ app: APP, reference: SUMMON_REFERENCE, pairs: PAIRS, log }).catch((error) => {
    log(`summon not measured: ${error?.stack ?? error}`);
    return null;
  });

function conditions() {
  const version = (cmd, cmdArgs) => {
    try {
      return execFileSync(cmd, cmdArgs, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
    } catch {
      return '?';
    }
  };
  return {
    date: new Date().toISOString(),
    cpu: `${os.cpus()[0]?.model ?? '?'} × ${os.cpus().length}`,
    load: os
      .loadavg()
      .map((l) => l.toFixed(1))
      .join(' '),
    webkitgtk: version('pkg-config', ['--modversion', 'webkitgtk-6.0']),
    node: process.version,
  };
}

function measureSize() {
  const out = execFileSync(
    join(buildDir, 'host', 'asset_packer'),
    [resolve(repoRoot, 'ui', 'dist'), join(scratch, 'assets.cpp')],
    {
      encoding: 'utf8',
    },
  );
  const match = /(\d+) files, (\d+) bytes stored, (\d+) bytes served/.exec(out);
  if (!match) throw new Error(`asset_packer said: ${out}`);
  const stripped = join(scratch, 'glyphery.stripped');
  execFileSync('strip', ['-o', stripped, join(buildDir, 'glyphery')]);
  return {
    files: Number(match[1]),
    stored: Number(match[2]),
    served: Number(match[3]),
    executable: statSync(join(buildDir, 'glyphery')).size,
    stripped: statSync(stripped).size,
  };
}

function measureStore() {
  const seed = join(scratch, 'realistic-store.json');
  writeFileSync(seed, JSON.stringify(realisticStore()));
  const out = execFileSync(
    join(buildDir, 'bench', 'store_bench'),
    [seed, join(buildDir, 'bench', 'store-scratch'), String(Math.max(PAIRS, 15))],
    {
      encoding: 'utf8',
    },
  );
  return JSON.parse(out);
}

/**
 * Per round: a cold start of each program (ours, the blank page, the peer) with a fresh HOME,
 * then a warm start of each with the HOME of its cold start, in that order, so every figure pairs
 * samples taken next to each other. Ours and the blank page go through the whole cold-start run
 * (memory, scrolling every category, detail clicks); the peer only to its first emoji. Ours
 * scrolls through the categories in its warm start for the frame times.
 */
async function measureStarts(display) {
  const runs = { app: [], blank: [], peer: [], appWarm: [], blankWarm: [], peerWarm: [], floor: [], floorWarm: [] };
  runs.floorScroll = [];
  const describe = (run) => `first grid ${fmtMs(run.inPageMs)} ms in page, ${fmtMs(run.fromSpawnMs)} ms from spawn`;
  for (let i = 0; i < PAIRS; i++) {
    const profiles = { app: makeProfile(), blank: makeProfile(), peer: makeProfile(), floor: makeProfile() };
    for (const [kind, binary] of [
      ['app', APP],
      ['blank', BLANK],
    ]) {
      const run = await app.coldStart(display, binary, SETTLE_MS, profiles[kind]);
      const detail = run.detailMs.length ? `, detail ${run.detailMs.map(fmtMs).join(' ')} ms` : '';
      log(
        `start ${i + 1}/${PAIRS} ${kind} cold: ${describe(run)}, ${fmtMiB(run.rssAfterScroll)} MiB (${run.processes.join(', ')})${detail}`,
      );
      runs[kind].push(run);
    }
    runs.floor.push(await launchFloor(app, display, FLOOR, floors.start, profiles.floor));
    log(`start ${i + 1}/${PAIRS} static first screen cold: ${describe(runs.floor.at(-1))}`);
    const peer = await app.launchOnce(display, PEER, profiles.peer);
    log(`start ${i + 1}/${PAIRS} peer cold: ${describe(peer)}`);
    runs.peer.push(peer);
    const appWarm = await app.launchOnce(display, APP, profiles.app, (launch) =>
      app.scrollFrameTimes(launch, SCROLL_STEP_PX),
    );
    log(
      `start ${i + 1}/${PAIRS} app warm: ${describe(appWarm)}, scrolled ${appWarm.gaps.length} frames over ${appWarm.titles} categories`,
    );
    runs.appWarm.push(appWarm);
    runs.floorScroll.push(await launchFloor(app, display, FLOOR, floors.scroll, profiles.floor, scrollFrames));
    log(`start ${i + 1}/${PAIRS} bare scroll: scrolled ${runs.floorScroll.at(-1).gaps.length} frames`);
    runs.floorWarm.push(await launchFloor(app, display, FLOOR, floors.start, profiles.floor));
    log(`start ${i + 1}/${PAIRS} static first screen warm: ${describe(runs.floorWarm.at(-1))}`);
    for (const [kind, binary] of [
      ['blank', BLANK],
      ['peer', PEER],
    ]) {
      const run = await app.launchOnce(display, binary, profiles[kind]);
      log(`start ${i + 1}/${PAIRS} ${kind} warm: ${describe(run)}`);
      runs[`${kind}Warm`].push(run);
    }
    for (const profile of Object.values(profiles)) rmSync(profile.home, { recursive: true, force: true });
  }
  return runs;
}

const scrollFrames = (launch) => app.scrollFrameTimes(launch, SCROLL_STEP_PX);

async function measureFonts(display) {
  const fonts = {};
  for (const [kind, binary] of [
    ['app', APP],
    ['blank', BLANK],
  ]) {
    fonts[kind] = await app.fontconfigMatches(display, binary, 1000);
    log(`fontconfig matches at start, ${kind}: ${fonts[kind]}`);
  }
  return fonts;
}

async function measureInWindows(display, benchCode) {
  const appLaunch = await app.Launch.start(display, APP, { seedStore: true });
  const blankLaunch = await app.Launch.start(display, BLANK);
  const floorLaunch = await app.Launch.start(display, FLOOR, { env: { GLYPHERY_FLOOR_ASSETS: floors.search } });
  try {
    await floorLaunch.firstGrid();
    await appLaunch.firstGrid();
    await blankLaunch.firstGrid();
    await app.prepareEchoInput(blankLaunch);
    const counts = await app.expectedSearchCounts(appLaunch, QUERIES);
    const search = [];
    for (const [q, query] of QUERIES.entries()) {
      const a = [];
      const b = [];
      const f = [];
      let missedFrames = 0;
      for (let i = 0; i < PAIRS; i++) {
        const searched = await app.timeSearch(appLaunch, query, counts[q]);
        const echoed = await app.timeEcho(blankLaunch, query);
        a.push(searched.ms);
        b.push(echoed.ms);
        f.push((await app.timeSearch(floorLaunch, query, counts[q])).ms);
        if (!searched.sameFrame) missedFrames++;
      }
      search.push({
        query,
        results: counts[q],
        missedFrames,
        ...pairedRatio(a, b),
        samples: a,
        floor: pairedRatio(a, f),
      });
      log(
        `search ${JSON.stringify(query)} → ${counts[q]}: median ${fmtMs(median(a))} ms, worst ${fmtMs(Math.max(...a))} ms`,
      );
    }
    if (!benchCode) return { search };
    const catalogue = await app.catalogueInWebView(appLaunch, benchCode, CATALOGUE_RUNS);
    log(
      `catalogue in the web view: prepared ${fmtMs(catalogue.build.prepared.medianMs)} ms, raw ${fmtMs(catalogue.build.raw.medianMs)} ms`,
    );
    const burst = await app.copyBurst(appLaunch, 10, 120);
    log(`copy burst: ${burst.copies} copies → ${burst.writes} writes of ${burst.bytes} bytes`);
    return { search, catalogue, burst };
  } finally {
    await appLaunch.close();
    await blankLaunch.close();
    await floorLaunch.close();
  }
}

/**
 * Only the figures asked for with --only: per round a cold start of ours for the detail clicks
 * (after scrolling every category, as in the whole run) and its warm start for the scroll frames;
 * then the searches against the echo reference.
 */
async function measureSome(display) {
  const starts = { app: [], appWarm: [], floorScroll: [] };
  if (ONLY.includes('detail') || ONLY.includes('scroll')) {
    for (let i = 0; i < PAIRS; i++) {
      const profile = makeProfile();
      if (ONLY.includes('detail')) {
        const run = await app.coldStart(display, APP, SETTLE_MS, profile);
        log(`start ${i + 1}/${PAIRS} app cold: detail ${run.detailMs.map(fmtMs).join(' ')} ms`);
        starts.app.push(run);
      }
      if (ONLY.includes('scroll')) {
        // Scrolling is measured in a warm start, as in the whole run.
        if (!ONLY.includes('detail')) await app.launchOnce(display, APP, profile);
        const warm = await app.launchOnce(display, APP, profile, (launch) =>
          app.scrollFrameTimes(launch, SCROLL_STEP_PX),
        );
        log(`start ${i + 1}/${PAIRS} app warm: scrolled ${warm.gaps.length} frames`);
        starts.appWarm.push(warm);
        starts.floorScroll.push(await launchFloor(app, display, FLOOR, floors.scroll, profile, scrollFrames));
        log(`start ${i + 1}/${PAIRS} bare scroll: scrolled ${starts.floorScroll.at(-1).gaps.length} frames`);
      }
      rmSync(profile.home, { recursive: true, force: true });
    }
  }
  const windows = ONLY.includes('search') ? await measureInWindows(display, null) : null;
  const summon = ONLY.includes('summon') ? await summonRun() : null;
  return { starts, windows, summon };
}

const floorArgs = (display) => ({
  app,
  display,
  appBinary: APP,
  distDir: resolve(repoRoot, 'ui', 'dist'),
  outDir: floorOut,
  queries: QUERIES,
  makeProfile,
});

async function makeFloors(display) {
  const made = await prepareFloors(floorArgs(display));
  log(`floor pages made from the program (${made.cells} cells in the whole list)`);
  return made;
}

/** Build times of one approach pair as alternately measured (the first, cold build left out). */
function buildRatio(result) {
  return pairedRatio(result.build.prepared.samplesMs.slice(1), result.build.raw.samplesMs.slice(1));
}

/**
 * The table, and the machine-readable figures: id → { value, reference, ratio, goal, met }, where
 * `ratio` is the median of the per-pair ratios when there is a paired reference, `goal` the
 * bound on `ratio` (or on `value` when the goal is absolute) and null when none is set.
 */
function report(r) {
  const rows = [];
  const figures = {};
  const row = (figure, value, reference, ratio, goal) =>
    rows.push(`| ${figure} | ${value} | ${reference} | ${ratio} | ${goal} |`);
  const record = (id, value, reference, ratio, goal, met) => {
    figures[id] = { value, reference, ratio, goal, met };
    return goal === null ? '' : `${pass(met)}`;
  };
  const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
  const round = (x) => (x === null ? null : Math.round(x * 100) / 100);

  const paired = (a, b, pick) => pairedRatio(a.map(pick), b.map(pick));
  // A start figure against its reference, with its goal on the ratio.
  const startRow = (id, label, a, b, pick, goal) => {
    const m = paired(a, b, pick);
    const met = goal === null ? null : m.ratio.median <= goal;
    const verdict = record(id, round(m.a.median), round(m.b.median), round(m.ratio.median), goal, met);
    row(label, fmtMs(m.a.median), fmtMs(m.b.median), fmtRatio(m.ratio), goal === null ? '' : `≤ ${goal}×: ${verdict}`);
  };
  const s = r.starts;
  const whole = !ONLY;
  const inPage = (x) => x.inPageMs;
  const fromSpawn = (x) => x.fromSpawnMs;
  if (whole) {
    startRow(
      'start_navigation',
      '1 Start, cold: navigation → first grid painted (ms)',
      s.app,
      s.blank,
      inPage,
      GOALS.navigationRatio,
    );
    startRow(
      'start_spawn',
      '1 Start, cold: spawn → first grid painted, wall (ms)',
      s.app,
      s.blank,
      fromSpawn,
      GOALS.startRatio,
    );
    startRow(
      'start_navigation_warm',
      '1 Start, warm: navigation → first grid painted (ms)',
      s.appWarm,
      s.blankWarm,
      inPage,
      GOALS.navigationRatio,
    );
    startRow(
      'start_spawn_warm',
      '1 Start, warm: spawn → first grid painted, wall (ms)',
      s.appWarm,
      s.blankWarm,
      fromSpawn,
      GOALS.startRatio,
    );
    startRow(
      'start_floor',
      '1 Start, cold, against the static first screen: navigation → first grid / first paint (ms)',
      s.app,
      s.floor,
      inPage,
      START_FLOOR_GOAL,
    );
    startRow(
      'start_floor_warm',
      '1 Start, warm, against the static first screen: navigation → first grid / first paint (ms)',
      s.appWarm,
      s.floorWarm,
      inPage,
      START_FLOOR_GOAL,
    );
    // What the spawn goal leaves: the same first screen as a static page, no script, from the
    // same host, against the blank page (no goal of its own).
    startRow(
      'floor_spawn',
      '1 Start, cold, the static first screen against the blank page: spawn → first paint, wall (ms)',
      s.floor,
      s.blank,
      fromSpawn,
      null,
    );
    startRow(
      'floor_spawn_warm',
      '1 Start, warm, the static first screen against the blank page: spawn → first paint, wall (ms)',
      s.floorWarm,
      s.blankWarm,
      fromSpawn,
      null,
    );
    startRow(
      'peer_first_emoji',
      '1 Start, cold, against the peer picker: navigation → first emoji painted (ms)',
      s.app,
      s.peer,
      inPage,
      GOALS.peerRatio,
    );
    startRow(
      'peer_first_emoji_warm',
      '1 Start, warm, against the peer picker: navigation → first emoji painted (ms)',
      s.appWarm,
      s.peerWarm,
      inPage,
      GOALS.peerRatio,
    );
    startRow(
      'peer_spawn',
      '1 Start, cold, against the peer picker: spawn → first emoji painted, wall (ms)',
      s.app,
      s.peer,
      fromSpawn,
      null,
    );
    startRow(
      'peer_spawn_warm',
      '1 Start, warm, against the peer picker: spawn → first emoji painted, wall (ms)',
      s.appWarm,
      s.peerWarm,
      fromSpawn,
      null,
    );

    const startBuild = median(s.app.map((x) => x.catalogueMs));
    const worstStartBuild = Math.max(...s.app.map((x) => x.catalogueMs));
    const catalogueMet = record(
      'catalogue_build',
      round(startBuild),
      null,
      null,
      GOALS.catalogueMs,
      startBuild <= GOALS.catalogueMs,
    );
    row(
      '2 Catalogue: build at start in the web view (ms, median / worst)',
      `${fmtMs(startBuild)} / ${fmtMs(worstStartBuild)}`,
      '',
      '',
      `≤ ${GOALS.catalogueMs} ms: ${catalogueMet}`,
    );
    const scriptStarts = s.app.map((x) => x.scriptStartMs);
    record('script_start', round(median(scriptStarts)), null, null, null, null);
    row(
      '2 Script: navigation → script starts to run, loaded and compiled (ms, median / worst)',
      `${fmtMs(median(scriptStarts))} / ${fmtMs(Math.max(...scriptStarts))}`,
      '',
      '',
      '',
    );
    const scriptEvaluated = s.app.map((x) => x.scriptEvaluatedMs);
    const evaluated = median(scriptEvaluated);
    const scriptMet = record(
      'script_evaluated',
      round(evaluated),
      null,
      null,
      GOALS.scriptEvaluatedMs,
      evaluated <= GOALS.scriptEvaluatedMs,
    );
    row(
      '2 Script: navigation → script evaluated, catalogue built, before the first render (ms, median / worst)',
      `${fmtMs(evaluated)} / ${fmtMs(Math.max(...scriptEvaluated))}`,
      '',
      '',
      `≤ ${GOALS.scriptEvaluatedMs} ms: ${scriptMet}`,
    );
    for (const [where, result] of [
      ['web view', r.windows.catalogue],
      ['Chromium', r.catalogue.chromium],
      ['Node', r.catalogue.node],
    ]) {
      const ratio = buildRatio(result);
      row(
        `2 Catalogue: prepared vs raw datasets, ${where} (ms, first build ${fmtMs(result.build.prepared.firstMs)} vs ${fmtMs(result.build.raw.firstMs)})`,
        fmtMs(ratio.a.median),
        fmtMs(ratio.b.median),
        fmtRatio(ratio.ratio),
        '',
      );
    }
  }

  if (r.windows) {
    const allSearch = r.windows.search.flatMap((x) => x.samples);
    for (const q of r.windows.search) {
      row(
        `3 Search ${JSON.stringify(q.query)} → ${q.results} (ms, median / worst)`,
        `${fmtMs(q.a.median)} / ${fmtMs(q.a.max)}`,
        `${fmtMs(q.b.median)} / ${fmtMs(q.b.max)}`,
        fmtRatio(q.ratio),
        q.missedFrames ? `${q.missedFrames} missed the frame` : '',
      );
    }
    const worst = Math.max(...allSearch);
    const echoWorst = Math.max(...r.windows.search.map((q) => q.b.max));
    const searchMet = record(
      'search_worst',
      round(worst),
      round(echoWorst),
      round(worst / echoWorst),
      GOALS.searchWorstMs,
      worst <= GOALS.searchWorstMs,
    );
    row(
      '3 Search, all queries (ms, median / worst)',
      `${fmtMs(median(allSearch))} / ${fmtMs(worst)}`,
      '',
      '',
      `worst ≤ ${GOALS.searchWorstMs} ms: ${searchMet}`,
    );
    const { worst: worstFloor, verdict } = searchFloorFigures(r.windows.search, row, record, round);
    row(
      `3 Search floor: worst query's ratio against the bare results page (${JSON.stringify(worstFloor.query)})`,
      fmtMs(worstFloor.floor.a.median),
      fmtMs(worstFloor.floor.b.median),
      fmtRatio(worstFloor.floor.ratio),
      `≤ 1.25×: ${verdict}`,
    );
  }

  if (s.app.length) {
    // Click → detail pane painted: the first selection of each cold start, and the later ones.
    const firstClicks = s.app.map((x) => x.detailMs[0]);
    const laterClicks = s.app.flatMap((x) => x.detailMs.slice(1));
    for (const [id, label, samples] of [
      ['detail_first', 'first selection', firstClicks],
      ['detail_later', 'later selections', laterClicks],
    ]) {
      const m = median(samples);
      const verdict = record(id, round(m), null, null, GOALS.detailMs, m <= GOALS.detailMs);
      row(
        `3 Detail: click → pane painted, ${label} (ms, median / worst of ${samples.length})`,
        `${fmtMs(m)} / ${fmtMs(Math.max(...samples))}`,
        '',
        '',
        `≤ ${GOALS.detailMs} ms: ${verdict}`,
      );
    }
  }

  if (s.appWarm.length) {
    // Frame times while scrolling through all nine categories, every warm start's frames pooled.
    const gaps = s.appWarm.flatMap((x) => x.gaps);
    const titles = Math.min(...s.appWarm.map((x) => x.titles));
    const p50 = quantile(gaps, 0.5);
    const p95 = quantile(gaps, 0.95);
    const frameWorst = Math.max(...gaps);
    record('scroll_p50', round(p50), null, null, null, null);
    const scrollMet = record('scroll_p95', round(p95), null, null, GOALS.frameMs, p95 <= GOALS.frameMs);
    record('scroll_worst', round(frameWorst), null, null, null, null);
    row(
      `3 Scroll through ${titles} categories, ${SCROLL_STEP_PX} px a frame: frame time (ms, p50 / p95 / worst of ${gaps.length})`,
      `${fmtMs(p50)} / ${fmtMs(p95)} / ${fmtMs(frameWorst)}`,
      '',
      '',
      `p95 ≤ ${GOALS.frameMs} ms: ${scrollMet}`,
    );
    if (s.floorScroll?.length) scrollFloorFigures(s.appWarm, s.floorScroll, row, record, round);
  }

  if (whole) {
    for (const [id, label, pick] of [
      ['memory_peak', 'peak', (x) => x.rssPeak],
      ['memory_settled', 'settled after start', (x) => x.rssAfterStart],
      ['memory_scrolled', 'settled after scrolling every category', (x) => x.rssAfterScroll],
    ]) {
      const m = paired(s.app, s.blank, pick);
      const met = m.ratio.median <= GOALS.memoryRatio;
      const verdict = record(
        id,
        round(m.a.median / 1024),
        round(m.b.median / 1024),
        round(m.ratio.median),
        GOALS.memoryRatio,
        met,
      );
      row(
        `4 Memory, all processes, ${label} (MiB)`,
        fmtMiB(m.a.median),
        fmtMiB(m.b.median),
        fmtRatio(m.ratio),
        `≤ ${GOALS.memoryRatio}×: ${verdict}`,
      );
    }

    const fc = r.fonts;
    record('fontconfig_matches', fc.app, fc.blank, round(fc.app / fc.blank), null, null);
    row(
      '4 Fonts: fontconfig matches until first grid + 1 s (one launch each)',
      String(fc.app),
      String(fc.blank),
      `${(fc.app / fc.blank).toFixed(2)}×`,
      '',
    );

    const size = r.size;
    const storedMet = record(
      'assets_compressed',
      size.stored,
      ORIGINAL.stored,
      round(size.stored / ORIGINAL.stored),
      GOALS.storedBytes,
      size.stored <= GOALS.storedBytes,
    );
    row(
      `5 Size: embedded assets compressed (${size.files} files, bytes)`,
      `${size.stored} (${kib(size.stored)})`,
      String(ORIGINAL.stored),
      `${(size.stored / ORIGINAL.stored).toFixed(2)}×`,
      `≤ 200 KB: ${storedMet}`,
    );
    const servedMet = record(
      'assets_served',
      size.served,
      ORIGINAL.served,
      round(size.served / ORIGINAL.served),
      GOALS.servedBytes,
      size.served <= GOALS.servedBytes,
    );
    row(
      '5 Size: embedded assets served (bytes)',
      `${size.served} (${kib(size.served)})`,
      String(ORIGINAL.served),
      `${(size.served / ORIGINAL.served).toFixed(2)}×`,
      `≤ 1.0 MB: ${servedMet}`,
    );
    row(
      '5 Size: executable, stripped (bytes)',
      `${size.stripped} (${kib(size.stripped)})`,
      `${size.executable} unstripped`,
      '',
      '',
    );

    const store = r.store;
    const latency = pairedRatio(store.setSaveMs, store.referenceMs);
    row(
      `6 Store: set + save, realistic store of ${store.storeBytes} bytes (ms)`,
      fmtMs(latency.a.median),
      fmtMs(latency.b.median),
      fmtRatio(latency.ratio),
      '',
    );
    row(
      '6 Store: files / bytes written per set + save',
      `${store.filesPerSetSave} / ${store.bytesPerSetSave}`,
      '',
      '',
      '',
    );
    row(
      `6 Store: files written for ${store.burstSets} quick sets without a save`,
      String(store.burstFiles),
      '',
      '',
      '',
    );
    const burst = r.windows.burst;
    row(
      `6 Store: burst of ${burst.copies} copies in the real window → writes / bytes`,
      `${burst.writes} / ${burst.writes * burst.bytes}`,
      '',
      '',
      `one write per pause: ${pass(burst.writes === 1)}`,
    );
  }

  if (r.summon) reportSummon(r.summon, { row, record });

  const text = [
    '| Figure | Glyphery | Reference | Ratio, median (IQR) | Goal |',
    '|---|---:|---:|---:|---|',
    ...rows,
  ].join('\n');
  return { text, figures };
}

/** --only: the figures asked for, printed; results.json stays the whole run's. */
async function mainSome() {
  const began = Date.now();
  const before = conditions();
  log(`load ${before.load}; ${PAIRS} pairs; only ${ONLY.join(', ')}; ${APP}`);
  const display = await startXvfb(1600, 1000);
  let measured;
  try {
    if (ONLY.includes('search') || ONLY.includes('scroll')) floors = await makeFloors(display);
    measured = await measureSome(display);
  } finally {
    await display.stop();
  }
  const results = { conditions: { ...before, loadAfter: conditions().load, pairs: PAIRS }, ...measured };
  if (jsonOut) writeFileSync(jsonOut, JSON.stringify(results, null, 2));
  const c = results.conditions;
  const { text } = report(results);
  console.log(
    `Glyphery benchmark, only ${ONLY.join(', ')} — ${c.date}, load ${c.load} → ${c.loadAfter}, ${APP}, ${PAIRS} pairs, ${((Date.now() - began) / 1000).toFixed(0)} s\n`,
  );
  console.log(text);
}

async function main() {
  const began = Date.now();
  const before = conditions();
  log(`load ${before.load}; ${PAIRS} pairs`);
  const size = measureSize();
  const store = measureStore();
  log('store and size done');
  const benchCode = await bundleCatalogueBench();
  const catalogue = await measureCatalogue(benchCode, CATALOGUE_RUNS);
  log('catalogue in Node and Chromium done');
  const display = await startXvfb(1600, 1000);
  let starts;
  let windows;
  let fonts;
  let floorCheck;
  try {
    floors = await makeFloors(display);
    floorCheck = await checkFloors({ ...floorArgs(display), floors, floorBinary: FLOOR });
    log(`floors checked: ${JSON.stringify(floorCheck)}`);
    starts = await measureStarts(display);
    windows = await measureInWindows(display, benchCode);
    fonts = await measureFonts(display);
  } finally {
    await display.stop();
  }
  // On a display of its own, with a window manager.
  const summon = await summonRun();
  const results = {
    conditions: { ...before, loadAfter: conditions().load, pairs: PAIRS, chromium: catalogue.version },
    size,
    store,
    catalogue,
    starts,
    windows,
    fonts,
    floorCheck,
    summon,
  };
  if (jsonOut) writeFileSync(jsonOut, JSON.stringify(results, null, 2));
  const c = results.conditions;
  const { text, figures } = report(results);
  mkdirSync(dirname(resultsFile), { recursive: true });
  writeFileSync(resultsFile, `${JSON.stringify(figures, null, 2)}\n`);
  console.log(
    `Glyphery benchmark — ${c.date}, ${c.cpu}, load ${c.load} → ${c.loadAfter}, WebKitGTK ${c.webkitgtk}, Chromium ${c.chromium}, Node ${c.node}, ${PAIRS} pairs, ${((Date.now() - began) / 1000).toFixed(0)} s\n`,
  );
  console.log(text);
  for (const [view, c] of Object.entries(floorCheck))
    console.log(`Floor check, ${view}: ${c.differing} of ${c.width} × ${c.height} pixels differ (${c.out})`);
  log(`figures written to ${resultsFile}`);
}

try {
  await (ONLY ? mainSome() : main());
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
