import { defineConfig } from 'vitest/config';

// Tests of the real app window (WebKitWebDriver under Xvfb); run one file at a time.
export default defineConfig({
  test: {
    include: ['app-tests/**/*.test.ts'],
    environment: 'node',
    testTimeout: 60000,
    hookTimeout: 60000,
    fileParallelism: false,
  },
});
