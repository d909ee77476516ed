import { defineConfig } from 'vitest/config';

// Tests of the real app window (WebKitWebDriver under Xvfb); run one file at a time.
export default defineConfig({
  test: {
    include: ['app-tests/**/*.test.ts'],
    environment: 'node',
    // Generous: a loaded 2-core machine starts a window in seconds, not milliseconds.
    testTimeout: 180000,
    hookTimeout: 120000,
    fileParallelism: false,
  },
});
