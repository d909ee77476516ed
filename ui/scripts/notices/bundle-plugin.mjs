// Vite plugin: after the interface is bundled, lists the npm packages whose modules went into it,
// with their licences (package-licence.mjs), in a JSON file beside dist. The build fails when a
// bundled package has no licence information. The third-party notice is made from this list.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, relative } from 'node:path';
import { packageRootOf, readPackageLicence } from './package-licence.mjs';

/**
 * The packages of a bundle's module ids, one entry each, sorted by name.
 * @param {Iterable<string>} moduleIds
 * @param {string} projectRoot  the folder Debian `Files` paths are relative to
 */
export function bundledPackages(moduleIds, projectRoot) {
  const roots = new Set();
  for (const id of moduleIds) {
    const root = packageRootOf(id);
    if (root) roots.add(root);
  }
  return [...roots]
    .map((root) => ({
      ...readPackageLicence(root),
      files: `${relative(projectRoot, root).split('\\').join('/')}/*`,
    }))
    .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

/**
 * @param {{ output: string, projectRoot: string }} options
 * @returns {import('vite').Plugin}
 */
export function bundledLicencesPlugin({ output, projectRoot }) {
  return {
    name: 'glyphery-bundled-licences',
    apply: 'build',
    generateBundle(_options, bundle) {
      const ids = Object.values(bundle).flatMap((item) => (item.type === 'chunk' ? item.moduleIds : []));
      const packages = bundledPackages(ids, projectRoot);
      mkdirSync(dirname(output), { recursive: true });
      writeFileSync(output, `${JSON.stringify({ packages }, null, 2)}\n`);
    },
  };
}
