// Lint for the interface (ui/), the benchmarks (bench/), the scripts (scripts/*.mjs) and the channel
// scripts the host embeds (host/**/*.js). Patterns are relative to the repository root: run it from
// there as `eslint -c ui/eslint.config.js` (scripts/lint.sh does). Layout is Prettier's job, so
// eslint-config-prettier comes last and turns off every rule that would fight it.
import js from '@eslint/js';
import prettier from 'eslint-config-prettier';
import { createNodeResolver, importX } from 'eslint-plugin-import-x';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const SOURCES = ['ui/**/*.{ts,tsx,js,mjs}', 'bench/**/*.{ts,mjs}', 'scripts/*.mjs', 'host/**/*.js'];

// What runs only under test or on the build machine; everything else under ui/ ships in the app.
const NOT_SHIPPED = [
  'ui/**/*.test.{ts,tsx}',
  'ui/**/testing/**',
  'ui/e2e/**',
  'ui/app-tests/**',
  'ui/scripts/**',
  'ui/*.config.ts',
];

// One folder per screen under ui/views.
const SCREENS = ['ui/views/detail', 'ui/views/settings', 'ui/views/optimizer'];

const TEST_ONLY = 'is for tests only: shipped code must not import it.';

export default tseslint.config(
  {
    ignores: ['ui/dist/**', '**/node_modules/**', 'ui/public/data/**', '**/generated/**', 'ui/test-results/**'],
  },
  {
    files: SOURCES,
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    plugins: { 'import-x': importX },
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    settings: {
      // Imports name modules without their extension; the resolver finds the .ts/.tsx file.
      'import-x/extensions': ['.ts', '.tsx', '.js', '.mjs'],
      'import-x/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx'] },
      'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx', '.js', '.mjs', '.json'] })],
    },
    rules: {
      // No cycle between modules, not even through type-only imports.
      'import-x/no-cycle': ['error', { includeTypes: true }],
      // `const { dropped, ...kept } = value` is how a key is left out of a copy.
      '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }],
    },
  },
  {
    // Shipped interface code never reaches into test-only modules or test tooling.
    files: ['ui/**/*.{ts,tsx}'],
    ignores: NOT_SHIPPED,
    rules: {
      'no-restricted-imports': [
        'error',
        {
          paths: [{ name: 'vitest', message: `Vitest ${TEST_ONLY}` }],
          patterns: [
            { regex: '(^|/)testing(/|$)', message: `A testing/ module ${TEST_ONLY}` },
            { regex: '\\.test(\\.[cm]?[jt]sx?)?$', message: `A test file ${TEST_ONLY}` },
            { group: ['@vitest/*', 'vitest/*', 'happy-dom'], message: `This package ${TEST_ONLY}` },
          ],
        },
      ],
    },
  },
  {
    // The interface's layers, lowest first: the data and host modules; the grid and icons; the view
    // state; the screens; the shell. An import only runs down, and no screen imports another.
    files: ['ui/**/*.{ts,tsx}'],
    ignores: NOT_SHIPPED,
    rules: {
      'import-x/no-restricted-paths': [
        'error',
        {
          zones: [
            {
              target: ['ui/catalogue', 'ui/storage', 'ui/host', 'ui/remote', 'ui/scheduling', 'ui/animated-emoji'],
              from: ['ui/views', 'ui/main.tsx'],
              message: 'The data and host modules sit below the views.',
            },
            {
              target: ['ui/views/grid', 'ui/views/icons'],
              from: SCREENS.concat('ui/views/state', 'ui/views/shell'),
              message: 'The grid and the icons sit below the view state and the screens.',
            },
            {
              target: 'ui/views/state',
              from: SCREENS.concat('ui/views/shell'),
              message: 'The view state sits below the screens and the shell.',
            },
            ...SCREENS.map((screen) => ({
              target: screen,
              from: SCREENS.filter((other) => other !== screen).concat('ui/views/shell'),
              message: 'A screen imports neither another screen nor the shell that shows it.',
            })),
          ],
        },
      ],
    },
  },
  {
    // A helper program run to its end from a test goes through the harness's runCommand, which
    // bounds its time: a stuck one fails its test instead of blocking the run.
    files: ['ui/app-tests/**', 'ui/e2e/**'],
    ignores: ['ui/app-tests/harness.mjs'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          paths: [
            {
              name: 'node:child_process',
              importNames: ['execFileSync', 'execSync', 'spawnSync'],
              message: 'Use runCommand from app-tests/harness.mjs: it runs the program within a time limit.',
            },
          ],
        },
      ],
    },
  },
  {
    // A channel script is one function expression; the host appends the call when it injects it.
    files: ['host/**/*.js'],
    languageOptions: { globals: globals.browser },
    rules: { '@typescript-eslint/no-unused-expressions': 'off' },
  },
  prettier,
);
