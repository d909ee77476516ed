// Quick A/B of the start-up timeline of two builds: node bench/start-ab.mjs A B [--pairs N]
// A and B are program binaries (say a copy of an earlier build and build/glyphery). Each pair
// starts A then B cold (a fresh HOME each) and reads from the page: when the script's response
// ended, when the script began and finished evaluating, the catalogue build, the first grid.
// Run it under the app lock (it starts Xvfb and the real window).
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import { join, resolve } from 'node:path';
import { fmtMs, median } from './lib/stats.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const PAIRS = Number(option('--pairs', 5));
const [a, b] = args
  .filter((arg, i) => !arg.startsWith('--') && !args[i - 1]?.startsWith('--'))
  .map((path) => resolve(path));
if (!a || !b) throw new Error('usage: node bench/start-ab.mjs A B [--pairs N]');

const scratch = mkdtempSync(join(os.tmpdir(), 'glyphery-start-ab-'));
const launcher = join(scratch, 'launcher.sh');
writeFileSync(
  launcher,
  '#!/bin/sh\necho "$$ $(date +%s%N)" > "$GLYPHERY_BENCH_STAMP"\nexec "$GLYPHERY_BENCH_TARGET"\n',
);
chmodSync(launcher, 0o755);
process.env.GLYPHERY_BINARY = launcher;
const app = await import('./lib/app.mjs');
const { makeProfile, startXvfb } = await import('../ui/app-tests/harness.mjs');

/** Times from navigation start, in ms; null where the build sets no such mark. */
const TIMELINE = `
  const KNOWN = new Set(['glyphery:catalogue-start', 'glyphery:catalogue-end', 'glyphery:script-start',
    'glyphery:script-evaluated', 'glyphery:first-grid']);
  const mark = (name) => performance.getEntriesByName(name)[0]?.startTime ?? null;
  const script = performance.getEntriesByType('resource').find((entry) => entry.name.endsWith('.js'));
  const nav = performance.getEntriesByType('navigation')[0];
  const start = mark('glyphery:catalogue-start');
  const end = mark('glyphery:catalogue-end');
  return {
    documentEnd: nav ? nav.responseEnd : null,
    // The blank page's inline script runs as its document is parsed: its counterpart of script start.
    documentInteractive: nav ? nav.domInteractive : null,
    scriptRequest: script ? script.startTime : null,
    scriptResponseEnd: script ? script.responseEnd : null,
    scriptStart: mark('glyphery:script-start') ?? start,
    scriptEvaluated: mark('glyphery:script-evaluated'),
    catalogueMs: start !== null && end !== null ? end - start : null,
    firstGrid: mark('glyphery:first-grid'),
    // Any other mark of the interface's (a build may set more), by its name: its first time.
    ...Object.fromEntries(
      performance
        .getEntriesByType('mark')
        .filter((entry) => entry.name.startsWith('glyphery:') && !KNOWN.has(entry.name))
        .reverse()
        .map((entry) => [entry.name.slice('glyphery:'.length), entry.startTime]),
    ),
  };`;

async function once(display, binary) {
  const profile = makeProfile();
  const launch = await app.Launch.start(display, binary, { profile });
  try {
    await launch.firstGrid();
    return await launch.session.execute(TIMELINE, []);
  } finally {
    await launch.close();
    rmSync(profile.home, { recursive: true, force: true });
  }
}

const display = await startXvfb(1600, 1000);
const samples = { a: [], b: [] };
const loadBefore = os.loadavg()[0].toFixed(1);
try {
  for (let i = 0; i < PAIRS; i++) {
    for (const [side, binary] of [
      ['a', a],
      ['b', b],
    ]) {
      const t = await once(display, binary);
      samples[side].push(t);
      process.stderr.write(`${i + 1}/${PAIRS} ${side}: ${JSON.stringify(t)}\n`);
    }
  }
} finally {
  await display.stop();
  rmSync(scratch, { recursive: true, force: true });
}

const valuesOf = (side, field) => samples[side].map((t) => t[field]).filter((v) => v !== null && v !== undefined);
// In the order of the timeline (the medians of both); the catalogue build is a duration, put last.
const fields = [...new Set([...samples.a, ...samples.b].flatMap((t) => Object.keys(t)))].sort((x, y) => {
  const at = (field) => {
    const middle = median([...valuesOf('a', field), ...valuesOf('b', field)]);
    return field === 'catalogueMs' || !Number.isFinite(middle) ? Number.MAX_VALUE : middle;
  };
  return at(x) - at(y);
});
console.log(`start A/B, ${PAIRS} pairs, load ${loadBefore} → ${os.loadavg()[0].toFixed(1)}\nA ${a}\nB ${b}\n`);
console.log('| ms from navigation (median) | A | B |\n|---|---:|---:|');
for (const field of fields) {
  const column = (side) => {
    const values = valuesOf(side, field);
    return values.length ? fmtMs(median(values)) : '–';
  };
  console.log(`| ${field} | ${column('a')} | ${column('b')} |`);
}
