// Catalogue benchmark: node bench/catalogue/run.mjs [--runs N] [--write]
// Bundles bench-entry.ts once, runs it in Node and in headless Chromium, and prints one table
// comparing the prepared table with building from the raw datasets.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { runInThisContext } from 'node:vm';
import { brotliCompressSync, constants as zlibConstants } from 'node:zlib';
import os from 'node:os';

const benchDir = dirname(fileURLToPath(import.meta.url));
const uiRoot = resolve(benchDir, '..', '..', 'ui');
const requireFromUi = createRequire(resolve(uiRoot, 'package.json'));
const importFromUi = (name) => import(pathToFileURL(requireFromUi.resolve(name)).href);

const args = process.argv.slice(2);
const runs = Number(args[args.indexOf('--runs') + 1]) || 30;
const write = args.includes('--write');

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

const brotliSize = (text) =>
  brotliCompressSync(Buffer.from(text), { params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 11 } }).length;

async function bundle(vite, entry, name) {
  const output = await vite.build({
    configFile: false,
    root: benchDir,
    logLevel: 'error',
    build: {
      write: false,
      minify: true,
      lib: { entry: resolve(benchDir, entry), formats: ['iife'], name, fileName: () => `${name}.js` },
    },
  });
  return (Array.isArray(output) ? output[0] : output).output[0].code;
}

async function inChromium(code, runCount) {
  const { chromium } = requireFromUi('playwright-core');
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
  try {
    const page = await browser.newPage();
    await page.setContent('<!doctype html><meta charset="utf-8"><title>catalogue bench</title>');
    await page.addScriptTag({ content: code });
    const version = browser.version();
    return { version, result: await page.evaluate((n) => globalThis.runCatalogueBench(n), runCount) };
  } finally {
    await browser.close();
  }
}

const fmt = (value, digits = 2) => value.toFixed(digits);
const ratio = (raw, prepared) => `${fmt(raw / prepared)}×`;

function table(node, chromium, sizes) {
  const head =
    '| Measure | Node raw | Node prepared | Node raw/prepared | Chromium raw | Chromium prepared | Chromium raw/prepared |';
  const rule = '|---|---:|---:|---:|---:|---:|---:|';
  const row = (label, pick, digits, unit = '') => {
    const n = pick(node);
    const c = pick(chromium);
    return `| ${label} | ${fmt(n.raw, digits)}${unit} | ${fmt(n.prepared, digits)}${unit} | ${ratio(n.raw, n.prepared)} | ${fmt(c.raw, digits)}${unit} | ${fmt(c.prepared, digits)}${unit} | ${ratio(c.raw, c.prepared)} |`;
  };
  const lines = [
    head,
    rule,
    `| Embedded data, bytes (brotli -q 11) | ${sizes.raw.bytes} (${sizes.raw.brotli}) | ${sizes.prepared.bytes} (${sizes.prepared.brotli}) | ${ratio(sizes.raw.bytes, sizes.prepared.bytes)} (${ratio(sizes.raw.brotli, sizes.prepared.brotli)}) | | | |`,
    row('Build, first run (ms)', (r) => ({ raw: r.build.raw.firstMs, prepared: r.build.prepared.firstMs }), 2),
    row(
      `Build, median of ${node.build.raw.runs - 1} more (ms)`,
      (r) => ({ raw: r.build.raw.medianMs, prepared: r.build.prepared.medianMs }),
      2,
    ),
    row(
      `Build, fastest of ${node.build.raw.runs - 1} more (ms)`,
      (r) => ({ raw: r.build.raw.minMs, prepared: r.build.prepared.minMs }),
      2,
    ),
  ];
  node.queries.forEach((q, i) => {
    lines.push(
      row(
        `Search ${JSON.stringify(q.query)} → ${q.results}, fastest of 5 batches (µs per query)`,
        (r) => r.queries[i].microseconds,
        1,
      ),
    );
  });
  return lines.join('\n');
}

function pinyinTable(node, chromium) {
  const lines = [
    '| Pinyin search, prepared table | Node, pinyin on | Node, pinyin off | Chromium, pinyin on | Chromium, pinyin off |',
    '|---|---:|---:|---:|---:|',
    `| First pinyin query after the build, makes the lookup (ms) | ${fmt(node.pinyin.firstQueryMs)} | | ${fmt(chromium.pinyin.firstQueryMs)} | |`,
  ];
  node.pinyin.queries.forEach((q, i) => {
    const c = chromium.pinyin.queries[i];
    lines.push(
      `| Search ${JSON.stringify(q.query)} → ${q.results} (${q.plainResults} without pinyin), fastest of 5 batches (µs per query) | ` +
        `${fmt(q.microseconds.on, 1)} | ${fmt(q.microseconds.off, 1)} | ${fmt(c.microseconds.on, 1)} | ${fmt(c.microseconds.off, 1)} |`,
    );
  });
  return lines.join('\n');
}

/** The benchmark bundled for a page (it defines globalThis.runCatalogueBench). */
export async function bundleCatalogueBench() {
  const vite = await importFromUi('vite');
  execFileSync(process.execPath, [resolve(uiRoot, 'scripts', 'gen-catalogue.mjs')], { stdio: 'inherit' });
  return bundle(vite, 'bench-entry.ts', 'catalogueBench');
}

/** Both approaches in Node and in headless Chromium; `benchCode` from bundleCatalogueBench. */
export async function measureCatalogue(benchCode, runCount) {
  runInThisContext(benchCode);
  const node = globalThis.runCatalogueBench(runCount);
  const { version, result: chromium } = await inChromium(benchCode, runCount);
  return { node, chromium, version };
}

async function main() {
  const vite = await importFromUi('vite');
  const benchCode = await bundleCatalogueBench();
  const appCode = await bundle(vite, 'app-size-entry.ts', 'catalogueSize');
  const { node, chromium, version } = await measureCatalogue(benchCode, runs);

  const datasetFiles = ['en/compact.json', 'zh/compact.json', 'en/shortcodes/emojibase.json'].map((file) =>
    readFileSync(requireFromUi.resolve(`emojibase-data/${file}`), 'utf8'),
  );
  // The generated module is one object literal of JSON after its type annotation.
  const generated = readFileSync(resolve(uiRoot, 'catalogue', 'generated', 'prepared-table-data.ts'), 'utf8');
  const PREPARED_TABLE_JSON = generated.slice(generated.indexOf('= {') + 2, generated.lastIndexOf(';'));
  const sizes = {
    raw: { bytes: Buffer.byteLength(datasetFiles.join('')), brotli: brotliSize(datasetFiles.join('')) },
    prepared: { bytes: Buffer.byteLength(PREPARED_TABLE_JSON), brotli: brotliSize(PREPARED_TABLE_JSON) },
  };

  const report = [
    `Catalogue benchmark — ${new Date().toISOString().slice(0, 10)}, ${os.cpus()[0]?.model ?? 'unknown CPU'} (${os.cpus().length} cores shared), Node ${process.version}, Chromium ${version}, ${runs} builds per approach.`,
    '',
    '"raw": the three emojibase-data 17.0.0 files embedded as published, parsed and joined at start. "prepared": the table written by gen-catalogue.mjs with every category made (the start-up build makes only the first; the others follow in idle time).',
    '',
    table(node, chromium, sizes),
    '',
    pinyinTable(node, chromium),
    '',
    `Catalogue module as bundled in the interface (minified, with its data): ${Buffer.byteLength(appCode)} bytes, ${brotliSize(appCode)} bytes brotli -q 11.`,
  ].join('\n');
  console.log(report);
  if (write) writeFileSync(resolve(benchDir, 'results.md'), `${report}\n`);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((error) => {
    console.error(error);
    process.exit(1);
  });
}
