// Build step: writes public/data/animatedEmojiData.json, the list of catalogue emoji that have a
// Noto animation, grouped by category. The animation names come from @remotion/animated-emoji;
// the Chinese names and tags from emojibase-data's Chinese dataset. Skin-tone variants are left
// out: the pane offers animations for base emoji only.
import { createRequire } from 'node:module';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants as zlibConstants } from 'node:zlib';
import { runnerImport } from 'vite';
import { readDatasets } from './gen-catalogue.mjs';

const uiRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(resolve(uiRoot, 'package.json'));
const OUTPUT = resolve(uiRoot, 'public', 'data', 'animatedEmojiData.json');
const TONE_MODIFIER = /_1f3f[b-f]/;

/** Same rule as the interface's media key: trimmed, lower case, "-" as "_". */
const mediaKey = (value) =>
  String(value ?? '')
    .trim()
    .toLowerCase()
    .replaceAll('-', '_');

function animationCodepoints() {
  // The package's entry pulls in React through remotion; the data module alone is plain CommonJS.
  const entry = require.resolve('@remotion/animated-emoji');
  const { emojis } = require(resolve(dirname(entry), 'emoji-data.js'));
  if (!Array.isArray(emojis) || emojis.length === 0) throw new Error('@remotion/animated-emoji has no emojis list');
  return emojis.map((entry) => entry.codepoint).filter((codepoint) => typeof codepoint === 'string');
}

/** Category key of the data file: the catalogue's group key written with "_". */
const categoryKeyOf = (groupKey) => groupKey.replaceAll('-', '_');

export async function buildAnimatedData() {
  const datasets = readDatasets();
  const { module: build } = await runnerImport(resolve(uiRoot, 'catalogue', 'build-records.ts'), {
    configFile: false,
    root: uiRoot,
    logLevel: 'error',
  });
  const baseRecords = build.buildRecordsFromDatasets(datasets);
  const chineseByHexcode = new Map(datasets.chinese.map((record) => [record.hexcode, record]));

  // A catalogue hexcode of a lone code point leaves out U+FE0F; the animation name may keep it.
  const recordByKey = new Map();
  for (const record of baseRecords) {
    const key = mediaKey(record.hexcode);
    recordByKey.set(key, record);
    if (!key.includes('_')) recordByKey.set(`${key}_fe0f`, record);
  }

  const matched = new Map();
  const unmatched = [];
  for (const codepoint of animationCodepoints()) {
    if (TONE_MODIFIER.test(codepoint)) continue;
    const record = recordByKey.get(mediaKey(codepoint));
    const chinese = record && chineseByHexcode.get(record.hexcode);
    if (!record || !chinese) {
      unmatched.push(codepoint);
      continue;
    }
    if (!matched.has(record.hexcode)) matched.set(record.hexcode, { record, chinese, codepoint: mediaKey(codepoint) });
  }

  const ordered = [...matched.values()].sort((a, b) => a.record.order - b.record.order);
  const data = {};
  for (const { record, chinese, codepoint } of ordered) {
    const key = categoryKeyOf(record.groupKey);
    (data[key] ??= []).push({
      unicode: chinese.unicode,
      hexcode: record.hexcode,
      codepoint,
      label: chinese.label ?? '',
      tags: Array.isArray(chinese.tags) ? chinese.tags : [],
    });
  }
  return { data, count: ordered.length, unmatched };
}

async function main() {
  const { data, count, unmatched } = await buildAnimatedData();
  const json = JSON.stringify(data);
  mkdirSync(dirname(OUTPUT), { recursive: true });
  writeFileSync(OUTPUT, json);
  const raw = Buffer.byteLength(json);
  const compressed = brotliCompressSync(json, {
    params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 11, [zlibConstants.BROTLI_PARAM_SIZE_HINT]: raw },
  }).length;
  const perCategory = Object.entries(data)
    .map(([key, records]) => `${key} ${records.length}`)
    .join(', ');
  console.log(
    `gen-animated: ${count} records (${perCategory}); ${raw} bytes, ${compressed} bytes brotli; wrote ${OUTPUT}`,
  );
  if (unmatched.length > 0) console.log(`gen-animated: not in the catalogue: ${unmatched.join(' ')}`);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((error) => {
    console.error(`gen-animated: FAILED: ${error instanceof Error ? error.message : error}`);
    process.exit(1);
  });
}
