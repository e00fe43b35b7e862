// Round trip of `depo_oku` through the real webview: the page asks, the shell reads the
// file and answers raw bytes, the page holds them as an ArrayBuffer. Goal: >= 200 MB/s.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { it } from 'vitest';
import { Sandbox, startApp } from '../tests/e2e/harness';

const sizes = [1, 10]; // MiB
const rounds = Number(process.env.VELINTO_BENCH_RUNS ?? 5) * 4;

it('depo_oku round trip through the webview', async () => {
  const sandbox = new Sandbox();
  const folder = join(sandbox.notes, 'resimler');
  mkdirSync(folder, { recursive: true });
  for (const mib of sizes) writeFileSync(join(folder, `b${mib}.png`), Buffer.alloc(mib * 1024 * 1024, mib));
  const app = await startApp(sandbox);
  try {
    const lines: string[] = [];
    for (const mib of sizes) {
      const times = (await app.driver.executeAsyncScript(
        `const [yol, rounds, bytes, done] = arguments;
         (async () => {
           const times = [];
           await window.__kavrakInvoke('depo_oku', { yol });  // warm
           for (let i = 0; i < rounds; i++) {
             const started = performance.now();
             const answer = await window.__kavrakInvoke('depo_oku', { yol });
             times.push(performance.now() - started);
             if (answer.byteLength !== bytes) throw new Error('short answer: ' + answer.byteLength);
           }
           done(times);
         })().catch((e) => done(String(e)));`,
        `resimler/b${mib}.png`,
        rounds,
        mib * 1024 * 1024,
      )) as number[] | string;
      if (typeof times === 'string') throw new Error(times);
      const sorted = [...times].sort((a, b) => a - b);
      const medianMs = sorted[Math.floor(sorted.length / 2)];
      const mbPerS = (mib * 1024 * 1024) / 1e6 / (medianMs / 1000);
      lines.push(`depo_oku ${String(mib).padStart(2)} MiB: median ${medianMs.toFixed(1)} ms over ${rounds} calls = ${mbPerS.toFixed(0)} MB/s (goal >= 200 MB/s)`);
    }
    console.log(lines.join('\n'));
  } finally {
    await app.stop();
    sandbox.remove();
  }
});
