// "New ideas" with FX and on the Chord rhythm tab: wall time of one fill of 8
// open cards over a fixed table of seeds and settings, for the Arp tab with
// FX "auto" and "heavy", the Chord rhythm tab with FX "auto" and the Arp +
// Chords tab on a 24-step grid (each at Calm-Busy 0 and +1). With --busy every other core spins while it runs
// (--busy=N: N spinning threads, for a machine shared with others);
// --case=arp, rhythm or mix times that tab's cases alone.
// Prints median, p95 and max, the candidates made and passed, and a hash of
// the chosen genomes, so a faster but different generator shows.
//   node bench/page/new-ideas-fx-bench.mjs [fills per case] [--busy[=N]] [--case=arp|rhythm|mix]

import { performance } from 'node:perf_hooks';
import { createHash } from 'node:crypto';
import { availableParallelism } from 'node:os';
import { Worker } from 'node:worker_threads';
import { resetSeedCounter, CHAR_NAMES, RSTYLE_NAMES, makeRhythm, makeMix, withFx } from '../../ui/src/gen/index.js';
import { genAll } from '../../ui/src/gen/genAll.js';

const args = process.argv.slice(2);
const busyArg = args.find((a) => a === '--busy' || a.startsWith('--busy='));
const BUSY = busyArg !== undefined;
const FILLS = Math.max(1, Number(args.find((a) => /^\d+$/.test(a))) || 30);
const RATES = ['auto', 'auto', '120', '240', 'shuffle', 'mix', 'dotted', '160'];
const FEELS = ['auto', 'auto', 'straight', 'shuffle', 'triplet'];
const GENRES = ['', 'Pop', '', 'House', 'Neo-soul', '', 'Rock'];

function pageFor(i, kind, mode, level) {
  const settings = {
    char: CHAR_NAMES[i % CHAR_NAMES.length], energy: 0.2 + ((i * 3) % 7) / 10, human: 0.66,
    surprise: ((i * 5) % 9) / 8, colour: (i % 3) * 0.25, range: 1 + (i % 4), rate: kind === 'mix' ? '80' : RATES[i % RATES.length],
  };
  const rs = {
    style: RSTYLE_NAMES[i % RSTYLE_NAMES.length], density: 0.3 + ((i * 3) % 6) / 10, human: 0.6,
    sync: ((i * 5) % 9) / 8, length: 0.5, voicing: 'auto', feel: FEELS[i % FEELS.length],
  };
  if (GENRES[i % GENRES.length]) rs.genre = GENRES[i % GENRES.length];
  const S = { busyLvl: level, page: kind, fx: mode, rFx: mode };
  return { S, settings, rSettings: rs, makeRhythm, makeMix, addFx: withFx };
}

const seedOf = (i) => (20261022 + i * 2654435761) >>> 0;
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];

function runCase(kind, mode, level) {
  const times = [];
  const hash = createHash('sha256');
  let tries = 0;
  let pool = 0;
  resetSeedCounter();
  for (let i = 0; i < FILLS; i++) {
    const page = pageFor(i, kind, mode, level);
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

const ALL_CASES = [['arp', 'auto'], ['arp', 'heavy'], ['rhythm', 'auto'], ['mix', 'off']];
const caseArg = args.find((a) => a.startsWith('--case='));
const only = caseArg ? caseArg.slice('--case='.length) : null;
const CASES = only ? ALL_CASES.filter(([kind]) => kind === only) : ALL_CASES;
if (!CASES.length) throw new Error(`--case: one of arp, rhythm, mix (not "${only}")`);
const LABELS = { arp: 'Arp', rhythm: 'Chord rhythm', mix: 'Arp + Chords, 24 steps,' };

const spinners = [];
if (BUSY) {
  const asked = Number(busyArg.split('=')[1]);
  const n = Number.isInteger(asked) && asked > 0 ? asked : Math.max(1, availableParallelism() - 1);
  for (let i = 0; i < n; i++) spinners.push(new Worker('for (;;) {}', { eval: true }));
}

for (const [kind, mode] of CASES) for (const level of [0, 1]) genAll(seedOf(999), pageFor(999, kind, mode, level));

console.log(`New ideas with FX, 8 open cards, ${FILLS} fills per case (ms)${BUSY ? `, ${spinners.length} other cores busy` : ''}`);
for (const [kind, mode] of CASES) {
  for (const level of [0, 1]) {
    const { times, tries, pool, hash } = runCase(kind, mode, level);
    const label = `${LABELS[kind]} FX ${mode}${level ? ', Busy +1' : ''}`.padEnd(38);
    console.log(
      `${label} median ${quantile(times, 0.5).toFixed(1)}  p95 ${quantile(times, 0.95).toFixed(1)}  max ${times[times.length - 1].toFixed(1)}` +
        `  candidates ${tries.toFixed(1)} (passed ${pool.toFixed(1)})  genomes ${hash}`,
    );
  }
}
await Promise.all(spinners.map((w) => w.terminate()));
