// The Debian package's changelog, made from the project's release notes (NEWS.md):
//   node debian-changelog.mjs --notes NEWS.md --version 0.1.1 --maintainer "Name <mail>" --output changelog
// The newest release in the notes must be the version being packaged.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const HEADING = /^## (\d+\.\d+\.\d+) \((\d{4}-\d{2}-\d{2})\)\s*$/;
const WIDTH = 80;

/**
 * @typedef {{ version: string, date: string, items: string[] }} Release
 */

/**
 * The releases of a release-notes text, newest first: each "## <version> (<date>)" heading with
 * its "- " items (an item goes on over lines indented by two spaces).
 * @param {string} text
 * @returns {Release[]}
 */
export function parseReleaseNotes(text) {
  /** @type {Release[]} */
  const releases = [];
  for (const line of text.split('\n')) {
    const heading = HEADING.exec(line);
    const current = releases.at(-1);
    if (heading) {
      const date = /** @type {string} */ (heading[2]);
      if (Number.isNaN(Date.parse(`${date}T00:00:00Z`))) throw new Error(`release notes: bad date ${date}`);
      releases.push({ version: /** @type {string} */ (heading[1]), date, items: [] });
    } else if (line.startsWith('## ')) {
      throw new Error(`release notes: a heading is not "## <version> (<YYYY-MM-DD>)": ${line}`);
    } else if (current && line.startsWith('- ')) {
      current.items.push(line.slice(2).trim());
    } else if (current && line.startsWith('  ') && line.trim() && current.items.length) {
      current.items[current.items.length - 1] += ` ${line.trim()}`;
    }
  }
  if (releases.length === 0) throw new Error('release notes: no "## <version> (<date>)" heading');
  for (const release of releases) {
    if (release.items.length === 0) throw new Error(`release notes: ${release.version} lists no change`);
  }
  return releases;
}

/** Words of `text` in lines of at most WIDTH characters, the first after `first`, the rest after `rest`. */
function wrap(/** @type {string} */ text, /** @type {string} */ first, /** @type {string} */ rest) {
  const lines = [];
  let line = '';
  let prefix = first;
  for (const word of text.split(/\s+/)) {
    const longer = line ? `${line} ${word}` : word;
    if (line && [...(prefix + longer)].length > WIDTH) {
      lines.push(prefix + line);
      prefix = rest;
      line = word;
    } else {
      line = longer;
    }
  }
  lines.push(prefix + line);
  return lines.join('\n');
}

/** "Sun, 13 Dec 2026 00:00:00 +0000", the date form of a changelog's trailer line. */
export function changelogDate(/** @type {string} */ day) {
  return new Date(`${day}T00:00:00Z`).toUTCString().replace('GMT', '+0000');
}

/**
 * @param {Release[]} releases
 * @param {{ packageName: string, maintainer: string }} options
 */
export function renderDebianChangelog(releases, { packageName, maintainer }) {
  return releases
    .map((release) =>
      [
        `${packageName} (${release.version}) unstable; urgency=medium`,
        '',
        ...release.items.map((item) => wrap(item, '  * ', '    ')),
        '',
        ` -- ${maintainer}  ${changelogDate(release.date)}`,
      ].join('\n'),
    )
    .join('\n\n')
    .concat('\n');
}

function main() {
  const { values } = parseArgs({
    options: {
      notes: { type: 'string' },
      version: { type: 'string' },
      maintainer: { type: 'string' },
      output: { type: 'string' },
    },
  });
  if (!values.notes || !values.version || !values.maintainer || !values.output) {
    throw new Error('usage: debian-changelog.mjs --notes <NEWS.md> --version <x.y.z> --maintainer <m> --output <file>');
  }
  const releases = parseReleaseNotes(readFileSync(values.notes, 'utf8'));
  if (releases[0]?.version !== values.version) {
    throw new Error(
      `the newest release in ${values.notes} is ${releases[0]?.version}, the project's is ${values.version}`,
    );
  }
  mkdirSync(dirname(values.output), { recursive: true });
  writeFileSync(
    values.output,
    renderDebianChangelog(releases, { packageName: 'glyphery', maintainer: values.maintainer }),
  );
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  try {
    main();
  } catch (error) {
    console.error(`debian-changelog: FAILED: ${error instanceof Error ? error.message : error}`);
    process.exit(1);
  }
}
