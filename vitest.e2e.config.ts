import { defineConfig } from 'vitest/config';

// End-to-end tests: the real program under Xvfb, driven through WebKitWebDriver.
// One file at a time: each test starts its own program instances.
export default defineConfig({
  test: {
    include: ['tests/e2e/**/*.test.ts'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
