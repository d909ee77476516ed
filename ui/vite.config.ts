import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';
import { readEndpoints } from './scripts/endpoints.mjs';
import { readProjectVersion } from './scripts/version.mjs';
import { bundledLicencesPlugin } from './scripts/notices/bundle-plugin.mjs';

export default defineConfig({
  root: import.meta.dirname,
  publicDir: 'public',
  // The bundled npm packages and their licences, for the third-party notice the host build makes.
  plugins: [
    bundledLicencesPlugin({
      output: resolve(import.meta.dirname, 'dist-licences', 'bundled-packages.json'),
      projectRoot: resolve(import.meta.dirname, '..'),
    }),
  ],
  define: {
    __GLYPHERY_ENDPOINTS__: JSON.stringify(readEndpoints()),
    __GLYPHERY_VERSION__: JSON.stringify(readProjectVersion()),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // One script and one style sheet: everything is served from memory, so splitting buys nothing.
    cssCodeSplit: false,
    modulePreload: false,
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        inlineDynamicImports: true,
        entryFileNames: 'assets/index-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  test: {
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**', 'app-tests/**'],
    environment: 'node',
  },
});
