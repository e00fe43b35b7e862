import { defineConfig } from 'vitest/config';

// Unit tests of the web application, beside the code under web/.
export default defineConfig({
  test: {
    include: ['web/**/*.test.{ts,tsx}'],
    environment: 'node',
  },
});
