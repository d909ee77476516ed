// Glyphery's benchmark: node bench/run.mjs [--pairs N] [--json file]
// Start-up, catalogue, search, memory, size and store, each timing as a ratio against a
// reference measured alternately in the same run. Expects `make build` and the bench targets
// (`make bench` does both). Prints one table; see bench/README.md for what each figure means.
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { fmtMiB, fmtMs, fmtRatio, median, pairedRatio } from './lib/stats.mjs';
import { realisticStore } from './lib/realistic-store.mjs';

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

const APP = resolve(repoRoot, 'build', 'glyphery');
const BLANK = join(buildDir, 'glyphery-blank');
const ORIGINAL = { stored: 251_604, served: 1_509_453 };
// The last four are answered by pinyin search (on by default).
const QUERIES = ['笑', 'smile', '1F600', ':joy:', 'thumbs up', '中国', '旗', 'facegrin', 'GRINNING', 'grinning_face', ':', 'xiao', 'xl', 'kaixin', 'aixin'];
const GOALS = { startRatio: 1.15, catalogueMs: 5, searchWorstMs: 16, memoryRatio: 1.2, storedBytes: 200 * 1024, servedBytes: 1024 * 1024 };

const scratch = mkdtempSync(join(os.tmpdir(), 'glyphery-bench-'));
const log = (line) => process.stderr.write(`[bench] ${line}\n`);
const pass = (ok) => (ok ? 'met' : 'NOT met');

// The harness execs GLYPHERY_BINARY; this launcher stamps pid and epoch time, then execs the
// program chosen per launch, so both programs start the same way.
const launcher = join(scratch, 'launcher.sh');
writeFileSync(launcher, '#!/bin/sh\necho "$$ $(date +%s%N)" > "$GLYPHERY_BENCH_STAMP"\nexec "$GLYPHERY_BENCH_TARGET"\n');
chmodSync(launcher, 0o755);
process.env.GLYPHERY_BINARY = launcher;
const app = await import('./lib/app.mjs');
const { startXvfb } = await import('../ui/app-tests/harness.mjs');
const { bundleCatalogueBench, measureCatalogue } = await import('./catalogue/run.mjs');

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
    load: os.loadavg().map((l) => l.toFixed(1)).join(' '),
    webkitgtk: version('pkg-config', ['--modversion', 'webkitgtk-6.0']),
    node: process.version,
  };
}

function measureSize() {
  const out = execFileSync(join(buildDir, 'host', 'asset_packer'), [resolve(repoRoot, 'ui', 'dist'), join(scratch, 'assets.cpp')], {
    encoding: 'utf8',
  });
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
  const out = execFileSync(join(buildDir, 'bench', 'store_bench'), [seed, join(buildDir, 'bench', 'store-scratch'), String(Math.max(PAIRS, 15))], {
    encoding: 'utf8',
  });
  return JSON.parse(out);
}

async function measureColdStarts(display) {
  const runs = { app: [], blank: [] };
  for (let i = 0; i < PAIRS; i++) {
    for (const [kind, binary] of [['app', APP], ['blank', BLANK]]) {
      const run = await app.coldStart(display, binary, SETTLE_MS);
      log(`start ${i + 1}/${PAIRS} ${kind}: first grid ${fmtMs(run.inPageMs)} ms in page, ${fmtMs(run.fromSpawnMs)} ms from spawn, ${fmtMiB(run.rssAfterScroll)} MiB (${run.processes.join(', ')})`);
      runs[kind].push(run);
    }
  }
  return runs;
}

async function measureInWindows(display, benchCode) {
  const appLaunch = await app.Launch.start(display, APP, { seedStore: true });
  const blankLaunch = await app.Launch.start(display, BLANK);
  try {
    await appLaunch.firstGrid();
    await blankLaunch.firstGrid();
    await app.prepareEchoInput(blankLaunch);
    const counts = await app.expectedSearchCounts(appLaunch, QUERIES);
    const search = [];
    for (const [q, query] of QUERIES.entries()) {
      const a = [];
      const b = [];
      let missedFrames = 0;
      for (let i = 0; i < PAIRS; i++) {
        const searched = await app.timeSearch(appLaunch, query, counts[q]);
        const echoed = await app.timeEcho(blankLaunch, query);
        a.push(searched.ms);
        b.push(echoed.ms);
        if (!searched.sameFrame) missedFrames++;
      }
      search.push({ query, results: counts[q], missedFrames, ...pairedRatio(a, b), samples: a });
      log(`search ${JSON.stringify(query)} → ${counts[q]}: median ${fmtMs(median(a))} ms, worst ${fmtMs(Math.max(...a))} ms`);
    }
    const catalogue = await app.catalogueInWebView(appLaunch, benchCode, CATALOGUE_RUNS);
    log(`catalogue in the web view: prepared ${fmtMs(catalogue.build.prepared.medianMs)} ms, raw ${fmtMs(catalogue.build.raw.medianMs)} ms`);
    const burst = await app.copyBurst(appLaunch, 10, 120);
    log(`copy burst: ${burst.copies} copies → ${burst.writes} writes of ${burst.bytes} bytes`);
    return { search, catalogue, burst };
  } finally {
    await appLaunch.close();
    await blankLaunch.close();
  }
}

/** Build times of one approach pair as alternately measured (the first, cold build left out). */
function buildRatio(result) {
  return pairedRatio(result.build.prepared.samplesMs.slice(1), result.build.raw.samplesMs.slice(1));
}

function table(r) {
  const rows = [];
  const row = (figure, value, reference, ratio, goal) => rows.push(`| ${figure} | ${value} | ${reference} | ${ratio} | ${goal} |`);
  const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

  const start = (pick) => pairedRatio(r.starts.app.map(pick), r.starts.blank.map(pick));
  const inPage = start((s) => s.inPageMs);
  const fromSpawn = start((s) => s.fromSpawnMs);
  row('1 Start: navigation → first grid painted (ms)', fmtMs(inPage.a.median), fmtMs(inPage.b.median), fmtRatio(inPage.ratio), '');
  row('1 Start: spawn → first grid painted, wall (ms)', fmtMs(fromSpawn.a.median), fmtMs(fromSpawn.b.median), fmtRatio(fromSpawn.ratio),
    `≤ ${GOALS.startRatio}×: ${pass(fromSpawn.ratio.median <= GOALS.startRatio)}`);

  const startBuild = median(r.starts.app.map((s) => s.catalogueMs));
  const worstStartBuild = Math.max(...r.starts.app.map((s) => s.catalogueMs));
  row('2 Catalogue: build at start in the web view (ms, median / worst)', `${fmtMs(startBuild)} / ${fmtMs(worstStartBuild)}`, '', '',
    `≤ ${GOALS.catalogueMs} ms: ${pass(startBuild <= GOALS.catalogueMs)}`);
  for (const [where, result] of [['web view', r.windows.catalogue], ['Chromium', r.catalogue.chromium], ['Node', r.catalogue.node]]) {
    const ratio = buildRatio(result);
    row(`2 Catalogue: prepared vs raw datasets, ${where} (ms, first build ${fmtMs(result.build.prepared.firstMs)} vs ${fmtMs(result.build.raw.firstMs)})`,
      fmtMs(ratio.a.median), fmtMs(ratio.b.median), fmtRatio(ratio.ratio), '');
  }

  const allSearch = r.windows.search.flatMap((s) => s.samples);
  for (const s of r.windows.search) {
    row(`3 Search ${JSON.stringify(s.query)} → ${s.results} (ms, median / worst)`, `${fmtMs(s.a.median)} / ${fmtMs(s.a.max)}`,
      `${fmtMs(s.b.median)} / ${fmtMs(s.b.max)}`, fmtRatio(s.ratio), s.missedFrames ? `${s.missedFrames} missed the frame` : '');
  }
  const worst = Math.max(...allSearch);
  row('3 Search, all queries (ms, median / worst)', `${fmtMs(median(allSearch))} / ${fmtMs(worst)}`, '', '',
    `worst ≤ ${GOALS.searchWorstMs} ms: ${pass(worst <= GOALS.searchWorstMs)}`);

  for (const [label, pick] of [['peak', (s) => s.rssPeak], ['settled after start', (s) => s.rssAfterStart], ['settled after scrolling every category', (s) => s.rssAfterScroll]]) {
    const m = start(pick);
    row(`4 Memory, all processes, ${label} (MiB)`, fmtMiB(m.a.median), fmtMiB(m.b.median), fmtRatio(m.ratio),
      `≤ ${GOALS.memoryRatio}×: ${pass(m.ratio.median <= GOALS.memoryRatio)}`);
  }

  const size = r.size;
  row(`5 Size: embedded assets compressed (${size.files} files, bytes)`, `${size.stored} (${kib(size.stored)})`, String(ORIGINAL.stored),
    `${(size.stored / ORIGINAL.stored).toFixed(2)}×`, `≤ 200 KB: ${pass(size.stored <= GOALS.storedBytes)}`);
  row('5 Size: embedded assets served (bytes)', `${size.served} (${kib(size.served)})`, String(ORIGINAL.served),
    `${(size.served / ORIGINAL.served).toFixed(2)}×`, `≤ 1.0 MB: ${pass(size.served <= GOALS.servedBytes)}`);
  row('5 Size: executable, stripped (bytes)', `${size.stripped} (${kib(size.stripped)})`, `${size.executable} unstripped`, '', '');

  const store = r.store;
  const latency = pairedRatio(store.setSaveMs, store.referenceMs);
  row(`6 Store: set + save, realistic store of ${store.storeBytes} bytes (ms)`, fmtMs(latency.a.median), fmtMs(latency.b.median), fmtRatio(latency.ratio), '');
  row('6 Store: files / bytes written per set + save', `${store.filesPerSetSave} / ${store.bytesPerSetSave}`, '', '', '');
  row(`6 Store: files written for ${store.burstSets} quick sets without a save`, String(store.burstFiles), '', '', '');
  const burst = r.windows.burst;
  row(`6 Store: burst of ${burst.copies} copies in the real window → writes / bytes`, `${burst.writes} / ${burst.writes * burst.bytes}`, '', '',
    `one write per pause: ${pass(burst.writes === 1)}`);

  return [
    '| Figure | Glyphery | Reference | Ratio, median (IQR) | Goal |',
    '|---|---:|---:|---:|---|',
    ...rows,
  ].join('\n');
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
  try {
    starts = await measureColdStarts(display);
    windows = await measureInWindows(display, benchCode);
  } finally {
    await display.stop();
  }
  const results = { conditions: { ...before, loadAfter: conditions().load, pairs: PAIRS, chromium: catalogue.version }, size, store, catalogue, starts, windows };
  if (jsonOut) writeFileSync(jsonOut, JSON.stringify(results, null, 2));
  const c = results.conditions;
  console.log(`Glyphery benchmark — ${c.date}, ${c.cpu}, load ${c.load} → ${c.loadAfter}, WebKitGTK ${c.webkitgtk}, Chromium ${c.chromium}, Node ${c.node}, ${PAIRS} pairs, ${((Date.now() - began) / 1000).toFixed(0)} s\n`);
  console.log(table(results));
}

try {
  await main();
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
