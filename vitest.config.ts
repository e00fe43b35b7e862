import { defineConfig } from 'vitest/config';

// Unit tests of the web application, beside the code under web/.
export default defineConfig({
  test: {
    include: ['web/**/*.test.{ts,tsx}'],
    environment: 'node',
    // A guard against hangs, not a speed check: on a loaded two-core machine the key derivations
    // and jsdom screens take several seconds.
    testTimeout: 30_000,
  },
});
