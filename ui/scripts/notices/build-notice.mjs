// Makes the third-party notice of one build (Linux or Windows) from what it really ships: the
// npm packages bundled into the interface (dist-licences/bundled-packages.json, written by the
// interface build) and the components of config/third-party.json for that build. Run by the
// host's CMake build:
//   node build-notice.mjs --build linux --bundled <json> --text <out.txt> [--debian-copyright <out>]
//        --vendor <name> --contact <"Name <mail>"> --homepage <url> [--root <name>=<folder> ...]
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { copyrightHoldersIn, readPackageLicence } from './package-licence.mjs';
import { renderDebianCopyright, renderTextNotice } from './render.mjs';
import { readProjectVersion } from '../version.mjs';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const BUILDS = ['linux', 'windows'];

/**
 * @typedef {object} ComponentEntry
 * @property {string} name
 * @property {string[]} builds
 * @property {string} shipped
 * @property {string} [npmPackage]
 * @property {string} [version]
 * @property {string} [license]
 * @property {string} [copyright]
 * @property {string} [source]
 * @property {string} [files]
 * @property {string} [licenseFile] "<root>:<path>", a licence text in a folder the build names
 */

/**
 * The licence text an entry's `licenseFile` names, read from the folder the build gave for its
 * root (`--root name=folder`); '' when the build has no such folder (then nothing of the
 * component is built, and the standard text stands in).
 * @param {ComponentEntry} entry
 * @param {Record<string, string>} roots
 */
function ownLicenceText(entry, roots) {
  if (!entry.licenseFile) return '';
  const [root, ...rest] = entry.licenseFile.split(':');
  const folder = roots[/** @type {string} */ (root)];
  if (!folder) return '';
  const path = join(folder, rest.join(':'));
  if (!existsSync(path)) throw new Error(`${entry.name}: no licence file ${path}`);
  return readFileSync(path, 'utf8').replace(/\r\n/g, '\n').trimEnd();
}

/**
 * A component of config/third-party.json as the notice lists it; an entry naming an npm package
 * reads its licence from the package in `nodeModules`.
 * @param {ComponentEntry} entry
 * @param {string} nodeModules
 * @param {Record<string, string>} [roots] folders of the build's other inputs, by name
 * @returns {import('./render.mjs').Component}
 */
export function componentOf(entry, nodeModules, roots = {}) {
  if (!entry.name || !entry.shipped || !Array.isArray(entry.builds)) {
    throw new Error(`config/third-party.json: an entry lacks name, shipped or builds: ${JSON.stringify(entry)}`);
  }
  const unknown = entry.builds.filter((build) => !BUILDS.includes(build));
  if (unknown.length) throw new Error(`${entry.name}: unknown builds ${unknown.join(', ')}`);
  if (entry.npmPackage) {
    const read = readPackageLicence(join(nodeModules, entry.npmPackage), { copyright: entry.copyright });
    return {
      name: entry.name,
      version: entry.version ?? read.version,
      license: entry.license ?? read.license,
      copyright: read.copyright,
      licenseText: read.licenseText,
      source: entry.source ?? read.source,
      shipped: entry.shipped,
      files: entry.files,
    };
  }
  if (!entry.license || !entry.copyright) throw new Error(`${entry.name}: needs license and copyright`);
  return {
    name: entry.name,
    version: entry.version ?? '',
    license: entry.license,
    copyright: entry.copyright,
    licenseText: ownLicenceText(entry, roots),
    source: entry.source ?? null,
    shipped: entry.shipped,
    files: entry.files,
  };
}

/** @param {string} folder @returns {Record<string, string>} */
function readStandardTexts(folder) {
  /** @type {Record<string, string>} */
  const texts = {};
  for (const file of readdirSync(folder).sort()) {
    if (file.endsWith('.txt')) texts[file.slice(0, -4)] = readFileSync(join(folder, file), 'utf8');
  }
  return texts;
}

function main() {
  const { values } = parseArgs({
    options: {
      build: { type: 'string' },
      bundled: { type: 'string' },
      text: { type: 'string' },
      'debian-copyright': { type: 'string' },
      vendor: { type: 'string' },
      contact: { type: 'string' },
      homepage: { type: 'string' },
      root: { type: 'string', multiple: true },
    },
  });
  /** @type {Record<string, string>} */
  const roots = {};
  for (const pair of values.root ?? []) {
    const at = pair.indexOf('=');
    if (at > 0 && at < pair.length - 1) roots[pair.slice(0, at)] = pair.slice(at + 1);
  }
  const build = values.build ?? '';
  if (!BUILDS.includes(build) || !values.bundled || !values.text) {
    throw new Error('usage: build-notice.mjs --build linux|windows --bundled <json> --text <out> [...]');
  }
  const bundled = JSON.parse(readFileSync(values.bundled, 'utf8')).packages;
  const config = JSON.parse(readFileSync(join(repoRoot, 'config', 'third-party.json'), 'utf8'));
  const nodeModules = join(repoRoot, 'ui', 'node_modules');
  const projectLicenseText = readFileSync(join(repoRoot, 'LICENSE'), 'utf8');
  /** @type {import('./render.mjs').Component[]} */
  const components = [
    ...bundled.map((/** @type {any} */ p) => ({ ...p, shipped: 'bundled into the interface embedded in the program' })),
    ...config.components
      .filter((/** @type {ComponentEntry} */ entry) => entry.builds?.includes(build))
      .map((/** @type {ComponentEntry} */ entry) => componentOf(entry, nodeModules, roots)),
  ];
  const vendor = values.vendor ?? 'Quorvel';
  const input = {
    programName: 'Glyphery',
    version: readProjectVersion(),
    build,
    vendor,
    contact: values.contact ?? vendor,
    homepage: values.homepage ?? '',
    projectCopyright: copyrightHoldersIn(projectLicenseText)[0] ?? vendor,
    projectLicense: 'MIT',
    projectLicenseText,
    components,
    standardTexts: readStandardTexts(join(repoRoot, 'config', 'licences')),
  };
  const outputs = [[values.text, renderTextNotice(input)]];
  if (values['debian-copyright']) outputs.push([values['debian-copyright'], renderDebianCopyright(input)]);
  for (const [path, text] of outputs) {
    mkdirSync(dirname(/** @type {string} */ (path)), { recursive: true });
    writeFileSync(/** @type {string} */ (path), text);
  }
  console.log(`build-notice: ${build}: ${components.map((c) => c.name).join(', ')}`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  try {
    main();
  } catch (error) {
    console.error(`build-notice: FAILED: ${error instanceof Error ? error.message : error}`);
    process.exit(1);
  }
}
