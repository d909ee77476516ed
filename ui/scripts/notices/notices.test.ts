import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, sep } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { build } from 'vite';
import { bundledLicencesPlugin, bundledPackages } from './bundle-plugin.mjs';
import { componentOf } from './build-notice.mjs';
import { copyrightHoldersIn, packageRootOf, readPackageLicence } from './package-licence.mjs';
import { renderDebianCopyright, renderTextNotice, type NoticeInput } from './render.mjs';

const MIT_FILE = 'MIT License\n\nCopyright (c) 2020 Ada Lovelace\n\nPermission is hereby granted, free of charge.\n';

let folders: string[] = [];
afterEach(() => {
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
  folders = [];
});

/** A project folder with packages in node_modules: name → package.json fields and files. */
function project(packages: Record<string, { manifest: object; files?: Record<string, string> }>): string {
  const root = mkdtempSync(join(tmpdir(), 'notices-'));
  folders.push(root);
  for (const [name, { manifest, files = {} }] of Object.entries(packages)) {
    const dir = join(root, 'node_modules', ...name.split('/'));
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, 'package.json'), JSON.stringify({ name, version: '1.0.0', ...manifest }));
    writeFileSync(join(dir, 'index.js'), `export const value = ${JSON.stringify(name)};\n`);
    for (const [file, text] of Object.entries(files)) writeFileSync(join(dir, file), text);
  }
  return root;
}

describe('package of a module id', () => {
  const nm = `${sep}p${sep}node_modules${sep}`;
  it.each([
    [`${nm}preact${sep}dist${sep}preact.mjs`, `${nm}preact`],
    [`${nm}preact${sep}hooks${sep}dist${sep}hooks.mjs`, `${nm}preact`],
    [`${nm}@scope${sep}pkg${sep}index.js?commonjs-proxy`, `${nm}@scope${sep}pkg`],
    [`\0${nm}a${sep}node_modules${sep}b${sep}x.js`, `${nm}a${sep}node_modules${sep}b`],
    [`${sep}p${sep}ui${sep}main.tsx`, null],
  ])('%s → %s', (id, root) => {
    expect(packageRootOf(id)).toBe(root);
  });

  it('reads copyright holders, not the licence talking about its notice', () => {
    const text =
      'Copyright (c) 2015-present Jason Miller\nCopyright © 2019 Someone Else\n\nThe above copyright notice…';
    expect(copyrightHoldersIn(text)).toEqual(['2015-present Jason Miller', '2019 Someone Else']);
  });
});

describe('licence of a package', () => {
  it('takes the SPDX id, the holders and the text from the package', () => {
    const root = project({
      good: { manifest: { license: 'MIT', homepage: 'https://good.test' }, files: { LICENSE: MIT_FILE } },
    });
    expect(readPackageLicence(join(root, 'node_modules', 'good'))).toEqual({
      name: 'good',
      version: '1.0.0',
      license: 'MIT',
      copyright: '2020 Ada Lovelace',
      licenseText: MIT_FILE.trimEnd(),
      source: 'https://good.test',
    });
  });

  it.each([
    ['no licence field', { manifest: {}, files: { LICENSE: MIT_FILE } }, 'package.json names no licence'],
    [
      'SEE LICENSE IN',
      { manifest: { license: 'SEE LICENSE IN terms.txt' }, files: { LICENSE: MIT_FILE } },
      'names no licence',
    ],
    ['no licence file', { manifest: { license: 'MIT' } }, 'no licence file'],
    [
      'no holder',
      { manifest: { license: 'MIT' }, files: { 'LICENSE.md': 'Permission is granted.' } },
      'no copyright holder',
    ],
  ])('fails with %s', (_, broken, message) => {
    const root = project({ bad: broken });
    expect(() => readPackageLicence(join(root, 'node_modules', 'bad'))).toThrow(message);
  });

  it('takes the holders from the entry for a package without a licence file', () => {
    const root = project({ bare: { manifest: { license: 'MIT' } } });
    const read = readPackageLicence(join(root, 'node_modules', 'bare'), { copyright: 'Bare Authors' });
    expect([read.copyright, read.licenseText]).toEqual(['Bare Authors', '']);
  });
});

describe('bundled packages', () => {
  it('lists each package of the module ids once, sorted, with its Files pattern', () => {
    const root = project({
      zeta: { manifest: { license: 'MIT' }, files: { LICENSE: MIT_FILE } },
      '@a/alpha': { manifest: { license: 'ISC' }, files: { 'LICENSE.txt': 'Copyright 2021 A\nISC text' } },
    });
    const ids = [
      join(root, 'node_modules', 'zeta', 'index.js'),
      join(root, 'node_modules', 'zeta', 'other.js'),
      join(root, 'node_modules', '@a', 'alpha', 'index.js'),
      join(root, 'src', 'main.ts'),
    ];
    const listed = bundledPackages(ids, root);
    expect(listed.map((p) => [p.name, p.license, p.files])).toEqual([
      ['@a/alpha', 'ISC', 'node_modules/@a/alpha/*'],
      ['zeta', 'MIT', 'node_modules/zeta/*'],
    ]);
  });

  async function bundle(root: string) {
    writeFileSync(join(root, 'main.js'), "import { value } from 'shipped';\nconsole.log(value);\n");
    const output = join(root, 'out', 'bundled-packages.json');
    await build({
      root,
      logLevel: 'silent',
      configFile: false,
      build: { outDir: join(root, 'dist'), write: true, lib: { entry: join(root, 'main.js'), formats: ['es'] } },
      plugins: [bundledLicencesPlugin({ output, projectRoot: root })],
    });
    return JSON.parse(readFileSync(output, 'utf8'));
  }

  it('a real build writes the list of what it bundled', async () => {
    const root = project({
      shipped: { manifest: { license: 'MIT' }, files: { LICENSE: MIT_FILE } },
      unused: { manifest: {} },
    });
    const written = await bundle(root);
    expect(written.packages.map((p: { name: string }) => p.name)).toEqual(['shipped']);
  });

  it('a real build fails when a bundled package has no licence information', async () => {
    const root = project({ shipped: { manifest: {} } });
    await expect(bundle(root)).rejects.toThrow('shipped: package.json names no licence');
  });
});

describe('notice', () => {
  const input = (components: NoticeInput['components'], standardTexts: Record<string, string> = {}): NoticeInput => ({
    programName: 'Glyphery',
    version: '1.2.3',
    build: 'linux',
    vendor: 'Quorvel',
    contact: 'Quorvel <p@q.example>',
    homepage: 'https://q.example',
    projectCopyright: '2026 Quorvel',
    projectLicense: 'MIT',
    projectLicenseText: 'MIT License\n\nCopyright (c) 2026 Quorvel\n\nPermission…',
    components,
    standardTexts: { MIT: 'Permission is hereby granted.\n\nTHE SOFTWARE IS PROVIDED "AS IS".', ...standardTexts },
  });
  const preact = {
    name: 'preact',
    version: '11.3.0',
    license: 'MIT',
    copyright: '2015-present Jason Miller',
    licenseText: 'The MIT License (MIT)\n\nCopyright (c) 2015-present Jason Miller\n\nPreact text.',
    source: 'https://preactjs.com',
    shipped: 'bundled into the interface',
    files: 'ui/node_modules/preact/*',
  };
  const unicode = {
    name: 'Unicode data',
    version: '',
    license: 'Unicode-3.0',
    copyright: '1991-2025 Unicode, Inc.',
    licenseText: '',
    source: null,
    shipped: 'emoji names',
    files: 'ui/node_modules/emojibase-data/*/data.json',
  };

  it('as text: the list of components, then each with its own licence text or the standard one', () => {
    const text = renderTextNotice(input([preact, unicode], { 'Unicode-3.0': 'UNICODE LICENSE V3 text' }));
    expect(text).toContain(
      '  preact 11.3.0 (MIT): bundled into the interface\n  Unicode data (Unicode-3.0): emoji names\n',
    );
    expect(text).toContain(
      'preact 11.3.0\nCopyright: 2015-present Jason Miller\nLicense: MIT\nSource: https://preactjs.com\n\nThe MIT License (MIT)',
    );
    expect(text).toContain(
      'Unicode data\nCopyright: 1991-2025 Unicode, Inc.\nLicense: Unicode-3.0\n\nUNICODE LICENSE V3 text\n',
    );
  });

  it('as a Debian copyright file: header, Files paragraphs and one License paragraph per licence', () => {
    const debian = renderDebianCopyright(input([preact, unicode], { 'Unicode-3.0': 'Line one\n\nLine two' }));
    const paragraphs = debian.trimEnd().split('\n\n');
    expect(paragraphs[0]).toMatch(
      /^Format: https:\/\/www\.debian\.org\/doc\/packaging-manuals\/copyright-format\/1\.0\/\n/,
    );
    expect(paragraphs[1]).toBe('Files: *\nCopyright: 2026 Quorvel\nLicense: MIT');
    expect(paragraphs[2]).toBe(
      'Files: ui/node_modules/preact/*\nCopyright: 2015-present Jason Miller\nLicense: MIT\n' +
        'Comment: preact 11.3.0: bundled into the interface.',
    );
    expect(paragraphs.slice(-2)).toEqual([
      'License: MIT\n Permission is hereby granted.\n .\n THE SOFTWARE IS PROVIDED "AS IS".',
      'License: Unicode-3.0\n Line one\n .\n Line two',
    ]);
  });

  it('takes the text of a licence without a standard one from the component, and fails with neither', () => {
    const ofl = { ...preact, name: 'font', license: 'OFL-1.1', licenseText: 'SIL OPEN FONT LICENSE 1.1' };
    expect(renderDebianCopyright(input([ofl]))).toContain('License: OFL-1.1\n SIL OPEN FONT LICENSE 1.1\n');
    expect(() => renderTextNotice(input([{ ...unicode }]))).toThrow('no text for the licence Unicode-3.0');
  });

  it('reads an npm entry of config/third-party.json from its package and checks a plain one', () => {
    const root = project({ data: { manifest: { license: 'MIT', version: '17.0.0' }, files: { LICENSE: MIT_FILE } } });
    const entry = { name: 'data', npmPackage: 'data', shipped: 'names', builds: ['linux'], files: 'x/*' };
    expect(componentOf(entry, join(root, 'node_modules'))).toMatchObject({
      version: '17.0.0',
      license: 'MIT',
      copyright: '2020 Ada Lovelace',
    });
    writeFileSync(join(root, 'SDK-LICENSE.txt'), 'Copyright (C) Vendor.\r\nSDK terms.\r\n');
    const sdk = { name: 'sdk', shipped: 'loader', builds: ['windows'], license: 'BSD-3-Clause', copyright: 'Vendor' };
    const withFile = { ...sdk, licenseFile: 'sdk:SDK-LICENSE.txt' };
    expect(componentOf(withFile, root, { sdk: root }).licenseText).toBe('Copyright (C) Vendor.\nSDK terms.');
    expect(componentOf(withFile, root).licenseText).toBe('');
    expect(() => componentOf({ ...withFile, licenseFile: 'sdk:MISSING.txt' }, root, { sdk: root })).toThrow(
      'no licence file',
    );
    expect(() => componentOf({ name: 'lib', shipped: 'code', builds: ['linux'] }, root)).toThrow(
      'needs license and copyright',
    );
    expect(() =>
      componentOf({ name: 'lib', shipped: 'code', builds: ['macos'], license: 'MIT', copyright: 'x' }, root),
    ).toThrow('unknown builds macos');
  });
});
