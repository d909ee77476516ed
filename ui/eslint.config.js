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
    // A channel script is one function expression; the host appends the call when it injects it.
    files: ['host/**/*.js'],
    languageOptions: { globals: globals.browser },
    rules: { '@typescript-eslint/no-unused-expressions': 'off' },
  },
  prettier,
);
