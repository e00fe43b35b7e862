import { readFileSync } from 'node:fs';
import { expect, it } from 'vitest';
import { markStartupStep, STARTUP_MARK_PREFIX, STARTUP_STEPS } from './startupMarks';

it('marks each start-up step once, under a name the shell prints', () => {
  const shell = readFileSync(new URL('../../shell/startup_trace.cpp', import.meta.url), 'utf8');
  expect(shell).toContain(`'${STARTUP_MARK_PREFIX}'`);
  for (const step of STARTUP_STEPS) expect(shell, step).toContain(`"${step}"`);

  performance.clearMarks();
  markStartupStep('tree-merged');
  markStartupStep('tree-merged');
  expect(performance.getEntriesByType('mark').map((mark) => mark.name)).toEqual([`${STARTUP_MARK_PREFIX}tree-merged`]);
});
