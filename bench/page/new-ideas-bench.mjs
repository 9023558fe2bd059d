// "New ideas" for a page of 8 open cards: wall time of one fill over a fixed
// table of seeds and settings, at Calm-Busy 0, -1 (Calm) and +1 (Busy).
// Prints median, p95 and max per level, the candidates made and passed, and a
// hash of the chosen genomes, so a faster but different generator shows.
// With --busy every other core spins while it runs (--busy=N: N spinning
// threads, for a machine shared with others): the figures of a loaded machine.
//   node bench/page/new-ideas-bench.mjs [fills per level] [--busy[=N]]

import { performance } from 'node:perf_hooks';
import { createHash } from 'node:crypto';
import { availableParallelism } from 'node:os';
import { Worker } from 'node:worker_threads';
import { resetSeedCounter, CHAR_NAMES } from '../../ui/src/gen/index.js';
import { genAll } from '../../ui/src/gen/genAll.js';

const args = process.argv.slice(2);
const busyArg = args.find((a) => a === '--busy' || a.startsWith('--busy='));
const FILLS = Math.max(1, Number(args.find((a) => /^\d+$/.test(a))) || 30);
const RATES = ['auto', 'auto', '120', '240', 'shuffle', 'mix', 'dotted', '160'];

function pageFor(i, level) {
  const settings = {
    char: CHAR_NAMES[i % CHAR_NAMES.length], energy: 0.2 + ((i * 3) % 7) / 10, human: 0.66,
    surprise: ((i * 5) % 9) / 8, colour: (i % 3) * 0.25, range: 1 + (i % 4), rate: RATES[i % RATES.length],
  };
  return { S: { busyLvl: level }, settings };
}

const seedOf = (i) => (20261022 + i * 2654435761) >>> 0;
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];

function runLevel(level) {
  const times = [];
  const hash = createHash('sha256');
  let tries = 0;
  let pool = 0;
  resetSeedCounter();
  for (let i = 0; i < FILLS; i++) {
    const page = pageFor(i, level);
    const t0 = performance.now();
    const res = genAll(seedOf(i), page);
    times.push(performance.now() - t0);
    tries += res.tries;
    pool += res.pool;
    hash.update(JSON.stringify(page.S.slots.map((s) => s.g)));
  }
  times.sort((a, b) => a - b);
  return { times, tries: tries / FILLS, pool: pool / FILLS, hash: hash.digest('hex').slice(0, 16) };
}

const spinners = [];
if (busyArg !== undefined) {
  const asked = Number(busyArg.split('=')[1]);
  const n = Number.isInteger(asked) && asked > 0 ? asked : Math.max(1, availableParallelism() - 1);
  for (let i = 0; i < n; i++) spinners.push(new Worker('for (;;) {}', { eval: true }));
}

// Warm-up: one fill per level, so the figures are those of a page in use.
for (const level of [0, -1, 1]) genAll(seedOf(999), pageFor(999, level));

console.log(`New ideas, 8 open cards, ${FILLS} fills per level (ms)${spinners.length ? `, ${spinners.length} other cores busy` : ''}`);
for (const level of [0, -1, 1]) {
  const { times, tries, pool, hash } = runLevel(level);
  const median = quantile(times, 0.5);
  const label = level === 0 ? ' 0 (as made)' : level < 0 ? '-1 (Calm)  ' : '+1 (Busy)  ';
  console.log(
    `level ${label} median ${median.toFixed(1)}  p95 ${quantile(times, 0.95).toFixed(1)}  max ${times[times.length - 1].toFixed(1)}` +
      `  candidates ${tries.toFixed(1)} (passed ${pool.toFixed(1)})  genomes ${hash}`,
  );
}
await Promise.all(spinners.map((w) => w.terminate()));
