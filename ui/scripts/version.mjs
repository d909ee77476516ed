// The program's version lives in one place, the project() line of the top CMakeLists.txt;
// the interface build reads it from there so the update check sends what the host reports.
import { readFileSync } from 'node:fs';
import { resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

export const cmakeListsPath = resolve(repoRoot, 'CMakeLists.txt');

/**
 * The VERSION of the project() command in a CMakeLists.txt text, as "major.minor.patch".
 * @param {string} cmakeText
 * @returns {string}
 */
export function parseProjectVersion(cmakeText) {
  const match = /^\s*project\s*\([^)]*?\bVERSION\s+(\d+\.\d+\.\d+)\b[^)]*\)/im.exec(cmakeText);
  if (!match) throw new Error('CMakeLists.txt: project() has no VERSION major.minor.patch');
  return /** @type {string} */ (match[1]);
}

/** @returns {string} */
export function readProjectVersion(path = cmakeListsPath) {
  return parseProjectVersion(readFileSync(path, 'utf8'));
}
