// A package's licence as it ships: its SPDX id, copyright holders and licence text, read from the
// package itself (package.json and its LICENSE file). Missing licence information is an error, so
// nothing reaches the program without a notice.
import { readFileSync, readdirSync } from 'node:fs';
import { join, sep } from 'node:path';

const LICENCE_FILE = /^(licen[cs]e|copying)([.-](md|txt|mit))?$/i;
const COPYRIGHT_LINE = /^\s*copyright\s+(?:\(c\)\s*|©\s*)?(.+)$/i;

/**
 * The folder of the npm package a bundled module id belongs to, or null for the project's own
 * modules. Virtual ids ("\0…") and query suffixes are taken apart first.
 * @param {string} moduleId
 * @returns {string | null}
 */
export function packageRootOf(moduleId) {
  const path = moduleId.replace(/^\0/, '').replace(/\?.*$/, '');
  const marker = `${sep}node_modules${sep}`;
  const at = path.lastIndexOf(marker);
  if (at < 0) return null;
  const rest = path.slice(at + marker.length).split(sep);
  const nameParts = rest[0]?.startsWith('@') ? 2 : 1;
  if (rest.length < nameParts) return null;
  return path.slice(0, at + marker.length) + rest.slice(0, nameParts).join(sep);
}

/** @param {unknown} field */
function spdxOf(field) {
  const id = typeof field === 'string' ? field : /** @type {{ type?: unknown }} */ (field ?? {}).type;
  if (typeof id !== 'string' || id.trim() === '') return null;
  if (/^(SEE LICEN[CS]E IN|UNLICENSED)/i.test(id)) return null;
  return id.trim();
}

/** @param {unknown} author */
function authorName(author) {
  if (typeof author === 'string') return author.replace(/\s*[<(].*$/, '').trim() || null;
  const name = /** @type {{ name?: unknown }} */ (author ?? {}).name;
  return typeof name === 'string' && name.trim() ? name.trim() : null;
}

/**
 * The copyright holders named in a licence text ("Copyright (c) 2015-present Jason Miller" →
 * "2015-present Jason Miller"), in order, without the licence's own talk of "copyright notice".
 * @param {string} text
 * @returns {string[]}
 */
export function copyrightHoldersIn(text) {
  return text
    .split('\n')
    .map((line) => COPYRIGHT_LINE.exec(line)?.[1]?.trim())
    .filter((holder) => holder !== undefined && !/^(and|notice|holders?|owner)\b/i.test(holder))
    .map((holder) => /** @type {string} */ (holder));
}

/**
 * @typedef {object} PackageLicence
 * @property {string} name
 * @property {string} version
 * @property {string} license SPDX id
 * @property {string} copyright
 * @property {string} licenseText
 * @property {string | null} source
 */

/**
 * Reads the licence of the package in `root`. `copyright` overrides the holders found in the
 * licence file (for a package whose file names none).
 * @param {string} root
 * @param {{ copyright?: string }} [override]
 * @returns {PackageLicence}
 */
export function readPackageLicence(root, override = {}) {
  const manifest = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8'));
  const name = String(manifest.name ?? root);
  const license = spdxOf(manifest.license) ?? spdxOf(manifest.licenses?.[0]);
  if (!license) throw new Error(`${name}: package.json names no licence`);
  const file = readdirSync(root).find((entry) => LICENCE_FILE.test(entry));
  if (!file && !override.copyright) throw new Error(`${name}: no licence file (LICENSE) in ${root}`);
  const licenseText = file ? readFileSync(join(root, file), 'utf8').replace(/\r\n/g, '\n').trimEnd() : '';
  const copyright = override.copyright ?? (copyrightHoldersIn(licenseText).join('\n') || authorName(manifest.author));
  if (!copyright) throw new Error(`${name}: its licence file names no copyright holder`);
  const repository = typeof manifest.repository === 'string' ? manifest.repository : manifest.repository?.url;
  const source = typeof manifest.homepage === 'string' ? manifest.homepage : (repository ?? null);
  return { name, version: String(manifest.version ?? ''), license, copyright, licenseText, source };
}
