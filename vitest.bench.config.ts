import { defineConfig } from 'vitest/config';

// Benchmarks (make bench): the real program under Xvfb, and the web layers in Node.
export default defineConfig({
  test: {
    include: ['bench/**/*.bench.ts', 'web/**/bench/*.bench.ts'],
    environment: 'node',
    testTimeout: 300_000,
    fileParallelism: false,
  },
});
