// Build step: the fallback emoji font for sequences a supported system's own emoji font may not draw
// (everything from Emoji 13.0 on, and every flag: Windows has none). Cut from Noto Color Emoji
// (@fontsource/noto-color-emoji, OFL 1.1) by scripts/subset_emoji_font.py in two colour forms:
// COLR v1 for Chromium/WebView2, SVG for WebKitGTK. Each program embeds only its own form.
// The font comes in chunks, one face each: the flags older than Emoji 13.0 (what Windows lacks),
// and the rest by Emoji version, so that a system loads only the versions it lacks (a face is
// fetched whole when one glyph needs it; a newer flag such as 🇨🇶 is not worth the 270 flags). CSS
// cannot route a ligature to a face by its code points (sequences of different versions share
// them), so public/data/emoji-fallback-chunks.json tells the interface each sequence's face.
// Subsetting takes a minute or two, so the result is kept under node_modules/.cache keyed by a hash
// of everything that goes in; a rebuild with the same inputs only copies the files.
import { createHash } from 'node:crypto';
import { execFile } from 'node:child_process';
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const uiRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(resolve(uiRoot, 'package.json'));
const FONT_PACKAGE_VERSION = '5.3.2';
const FIRST_NEWER_VERSION = 13;
const FLAGS_GROUP = 9;
const COMPONENTS_GROUP = 2;
const FORMS = ['colr', 'svg'];
// A version with fewer sequences joins the next one: a face of a handful of glyphs costs a request
// and a font of its own for little.
const MIN_CHUNK_SEQUENCES = 24;
// The system's Python: Debian's python3-fonttools and python3-brotli live there.
const PYTHON = process.env.GLYPHERY_PYTHON ?? '/usr/bin/python3';
const SUBSETTER = resolve(uiRoot, 'scripts', 'subset_emoji_font.py');
export const OUTPUT_DIR = resolve(uiRoot, 'public', 'fonts');
const FACES_CSS = resolve(uiRoot, 'style', 'generated', 'emoji-fallback-faces.css');
export const CHUNK_MAP = resolve(uiRoot, 'public', 'data', 'emoji-fallback-chunks.json');
// Each form's family names; the program embeds only the form its engine paints.
const FAMILY_PREFIX = { colr: 'Glyphery Emoji Fallback COLR', svg: 'Glyphery Emoji Fallback SVG' };
const FLAGS_CHUNK = 'flags';
const CACHE_ROOT = resolve(uiRoot, 'node_modules', '.cache', 'emoji-fallback');

/**
 * The sequences the fallback carries (base emoji and skin variants, in catalogue order) by chunk:
 * [{ key, sequences }], the flags before Emoji 13.0 in "flags", the rest by Emoji version, oldest
 * first. A version under the minimum joins the next one ("16.0-17.0"); the newest joins the one
 * before it.
 */
export function fallbackChunks(records, minSequences = MIN_CHUNK_SEQUENCES) {
  const flags = [];
  const byVersion = new Map();
  for (const record of records) {
    if (record.group === undefined || record.group === COMPONENTS_GROUP) continue;
    for (const variant of [record, ...(record.skins ?? [])]) {
      if (record.group === FLAGS_GROUP && variant.version < FIRST_NEWER_VERSION) flags.push(variant.emoji);
      else if (variant.version >= FIRST_NEWER_VERSION) {
        if (!byVersion.has(variant.version)) byVersion.set(variant.version, []);
        byVersion.get(variant.version).push(variant.emoji);
      }
    }
  }
  const versions = [...byVersion.keys()].sort((a, b) => a - b);
  const groups = [];
  let pending = [];
  for (const version of versions) {
    pending.push(version);
    const size = pending.reduce((sum, v) => sum + byVersion.get(v).length, 0);
    if (size >= minSequences) {
      groups.push(pending);
      pending = [];
    }
  }
  if (pending.length > 0) {
    if (groups.length > 0) groups.at(-1).push(...pending);
    else groups.push(pending);
  }
  const name = (version) => version.toFixed(1);
  const chunks = groups.map((group) => ({
    key: group.length === 1 ? name(group[0]) : `${name(group[0])}-${name(group.at(-1))}`,
    sequences: group.flatMap((version) => byVersion.get(version)),
  }));
  if (flags.length > 0) chunks.push({ key: FLAGS_CHUNK, sequences: flags });
  return chunks;
}

/** The custom property that names a chunk's family in the engine's form ("--emoji-fallback-15-1"). */
export const chunkVariable = (key) => `--emoji-fallback-${key.replaceAll('.', '-')}`;
const chunkFile = (key, form) => `emoji-fallback-${key}-${form}.woff2`;

function fontPackageFile(name) {
  // The package's exports name only its style sheets and its licence.
  return resolve(dirname(require.resolve('@fontsource/noto-color-emoji/LICENSE')), name);
}

function hashOf(parts) {
  const hash = createHash('sha256');
  for (const part of parts) hash.update(part).update('\0');
  return hash.digest('hex').slice(0, 20);
}

/** Writes every chunk in both forms into the directory; yields each chunk's mapped code points (hex) by key. */
async function subsetInto(directory, font, chunksFile) {
  const { stdout } = await promisify(execFile)(PYTHON, [SUBSETTER, font, chunksFile, directory], {
    maxBuffer: 1 << 24,
  });
  return JSON.parse(stdout);
}

/** Adjacent code points (hex) as unicode-range entries: "1F1E6-1F1FF". */
export function unicodeRanges(hexCodePoints) {
  const points = hexCodePoints.map((hex) => parseInt(hex, 16)).sort((a, b) => a - b);
  const ranges = [];
  for (const point of points) {
    const last = ranges.at(-1);
    if (last && point === last[1] + 1) last[1] = point;
    else ranges.push([point, point]);
  }
  const hex = (point) => point.toString(16).toUpperCase();
  return ranges.map(([first, end]) => (first === end ? `U+${hex(first)}` : `U+${hex(first)}-${hex(end)}`));
}

/**
 * One face per chunk and form, each limited to what it maps, so that no other text ever makes the
 * engine fetch it; a custom property per chunk names its family in the engine's form, and
 * --emoji-fallback lists them all, oldest first (a code point then comes from the version that
 * brought it).
 */
export function facesCss(chunks) {
  const header =
    '/* Generated by scripts/gen-emoji-fallback.mjs; do not edit or commit. The fallback emoji faces\n' +
    '   by chunk, limited to what they map, so that no other text ever makes the engine fetch one. */\n';
  const family = (key, form) => `'${FAMILY_PREFIX[form]} ${key}'`;
  const faces = FORMS.flatMap((form) =>
    chunks.map(
      ({ key, ranges }) =>
        `@font-face {\n  font-family: ${family(key, form)};\n  src: url('/fonts/${chunkFile(key, form)}') format('woff2');\n` +
        `  font-display: swap;\n  unicode-range: ${ranges.join(', ')};\n}\n`,
    ),
  );
  const variables = (form) =>
    chunks.map(({ key }) => `  ${chunkVariable(key)}: ${family(key, form)};\n`).join('') +
    `  --emoji-fallback: ${chunks.map(({ key }) => `var(${chunkVariable(key)})`).join(', ')};\n`;
  return (
    header +
    faces.join('\n') +
    '\n/* WebView2 paints COLR v1; WebKitGTK paints nothing for it, but it paints the SVG table. */\n' +
    `:root {\n${variables('colr')}}\n\n:root.platform-linux {\n${variables('svg')}}\n`
  );
}

/** What the interface reads to name a marked sequence's face: each chunk's custom property and sequences. */
export function chunkMap(chunks) {
  return { chunks: chunks.map(({ key, sequences }) => ({ variable: chunkVariable(key), sequences })) };
}

function writeIfChanged(path, content) {
  if (existsSync(path) && readFileSync(path, 'utf8') === content) return;
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, content);
}

function copyIfChanged(from, to) {
  if (existsSync(to) && readFileSync(to).equals(readFileSync(from))) return;
  copyFileSync(from, to);
}

/** Takes out fallback font files of an earlier build that no chunk makes now: the build would embed them. */
function removeStaleFonts(kept) {
  for (const name of readdirSync(OUTPUT_DIR)) {
    if (/^emoji-fallback-.*\.woff2$/.test(name) && !kept.has(name)) rmSync(resolve(OUTPUT_DIR, name));
  }
}

async function main() {
  const { version } = JSON.parse(readFileSync(fontPackageFile('package.json'), 'utf8'));
  if (version !== FONT_PACKAGE_VERSION) {
    throw new Error(
      `@fontsource/noto-color-emoji ${version} is installed; the fallback is made from ${FONT_PACKAGE_VERSION}`,
    );
  }
  const font = fontPackageFile('files/noto-color-emoji-emoji-400-normal.woff2');
  const chunks = fallbackChunks(JSON.parse(readFileSync(require.resolve('emojibase-data/en/data.json'), 'utf8')));
  const list = JSON.stringify(chunks);
  const cache = resolve(CACHE_ROOT, hashOf([readFileSync(font), list, readFileSync(SUBSETTER)]));
  if (!existsSync(resolve(cache, 'done'))) {
    const partial = `${cache}.partial`;
    rmSync(partial, { recursive: true, force: true });
    mkdirSync(partial, { recursive: true });
    const chunksFile = resolve(partial, 'chunks.json');
    writeFileSync(chunksFile, list);
    const codePoints = await subsetInto(partial, font, chunksFile);
    writeFileSync(resolve(partial, 'code-points.json'), JSON.stringify(codePoints));
    writeFileSync(resolve(partial, 'done'), '');
    rmSync(cache, { recursive: true, force: true });
    renameSync(partial, cache);
  }
  mkdirSync(OUTPUT_DIR, { recursive: true });
  const files = chunks.flatMap(({ key }) => FORMS.map((form) => chunkFile(key, form)));
  for (const file of files) copyIfChanged(resolve(cache, file), resolve(OUTPUT_DIR, file));
  removeStaleFonts(new Set(files));
  copyIfChanged(fontPackageFile('LICENSE'), resolve(OUTPUT_DIR, 'emoji-fallback-OFL.txt'));
  const codePoints = JSON.parse(readFileSync(resolve(cache, 'code-points.json'), 'utf8'));
  writeIfChanged(FACES_CSS, facesCss(chunks.map(({ key }) => ({ key, ranges: unicodeRanges(codePoints[key]) }))));
  writeIfChanged(CHUNK_MAP, JSON.stringify(chunkMap(chunks)));
  const sizes = FORMS.map(
    (form) =>
      `${form} ${chunks.map(({ key }) => `${key} ${readFileSync(resolve(OUTPUT_DIR, chunkFile(key, form))).length}`).join(', ')} B`,
  );
  const count = chunks.reduce((sum, chunk) => sum + chunk.sequences.length, 0);
  console.log(`gen-emoji-fallback: ${count} sequences in ${chunks.length} chunks; ${sizes.join('; ')}`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  main().catch((error) => {
    console.error(`gen-emoji-fallback: ${error.message}`);
    process.exit(1);
  });
}
