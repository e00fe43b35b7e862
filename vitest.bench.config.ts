import { defineConfig } from 'vitest/config';

// Start-up benchmark: the real program under Xvfb (make bench).
export default defineConfig({
  test: {
    include: ['bench/**/*.bench.ts'],
    environment: 'node',
    testTimeout: 300_000,
    fileParallelism: false,
  },
});
