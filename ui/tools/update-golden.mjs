// Writes the golden files that guard "a stored genome renders the same in
// every later version". Run only when a change of rendered events is meant:
//   node tools/update-golden.mjs
// and review the diff of test/golden/ before committing it.

import { writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeSeq, render, toRows, resetSeedCounter, clone } from '../src/gen/index.js';

const OUT = join(dirname(fileURLToPath(import.meta.url)), '..', 'test', 'golden');

const build = (settings, seed) => {
  resetSeedCounter();
  return makeSeq(settings, seed);
};

// Arp-pattern builds: settings and seed -> genome (the fresh-seed counter starts at 1).
const BUILDS = [
  [{ char: 'Pulse', energy: 0.8, human: 0.3, surprise: 0.3, range: 2, rate: '120', colour: 0 }, 1],
  [{ char: 'Flow', energy: 0.5, human: 0.7, surprise: 0.6, range: 3, rate: 'mix', colour: 0.5 }, 2],
  [{ char: 'Broken', energy: 0.4, human: 0.8, surprise: 0.8, range: 2, rate: 'dotted', colour: 0 }, 3],
  [{ char: 'Wild', energy: 0.9, human: 0.4, surprise: 0.9, range: 4, rate: '80', colour: 0.2 }, 4],
  [{ char: 'Bounce', energy: 0.6, human: 0.6, surprise: 0.45, range: 2, rate: 'shuffle', agenre: 'Funk' }, 5],
  [{ char: 'Pulse', energy: 0.85, human: 0.3, surprise: 0.35, range: 3, rate: 'double', agenre: 'Trance / EDM' }, 0xdeadbeef],
  [{ char: 'Flow', energy: 0.2, human: 0.7, surprise: 0.3, range: 1, rate: 'half' }, 2 ** 31 + 7],
];

const classicCell = {
  char: 'Broken', energy: 0.55, human: 0.6, surprise: 0.7, range: 2, stepT: 120, L: 6, phase: true,
  hits: [true, false, true, true, false, true], ks: [0, 1, 2, 3, 1, 2], oct: [0, 0, 0, 0, 1, 0],
  vel: [104, 80, 86, 83, 79, 81], ghost: [false, false, false, true, false, false], shape: 'random',
  swing: 0.1, accent: [0, 2], ant: 0.3, legato: 0.8, feel: 'straight', evoSeed: 777, humSeed: -999,
  name: 'Copper Arc', simple: false, origin: 'new',
};

const GENOMES = [
  ['arp-pulse-riff', build(...BUILDS[0])],
  ['arp-flow-mixed-colour', build(...BUILDS[1])],
  ['arp-broken-dotted', build(...BUILDS[2])],
  ['arp-wild-triplet-double-speed', { ...build(...BUILDS[3]), speed: 2 }],
  ['arp-funk-half-speed-capped', { ...build(...BUILDS[4]), speed: 0.5, maxNotes: 40, vl: 1 }],
  ['arp-trance', build(...BUILDS[5])],
  ['classic-broken-phased', classicCell],
  ['classic-pulse-simple-capped', {
    ...classicCell, char: 'Pulse', phase: false, L: 4, hits: [true, true, false, true], ks: [0, 2, 1, 4],
    oct: [0, 0, 0, -1], vel: [100, 76, 84, 90], ghost: [false, true, false, false], accent: undefined,
    simple: true, maxNotes: 50, legato: 1.3, stepT: 160, speed: 1,
  }],
];

mkdirSync(OUT, { recursive: true });
for (const [name, g] of GENOMES) {
  const genome = clone(g);
  writeFileSync(join(OUT, `${name}.json`), `${JSON.stringify({ genome, rows: toRows(render(genome)) })}\n`);
}
writeFileSync(join(OUT, 'builds.json'), `${JSON.stringify(BUILDS.map(([settings, seed]) => ({ settings, seed, genome: clone(build(settings, seed)) })), null, 1)}\n`);
process.stdout.write(`golden files written to ${OUT}\n`);
