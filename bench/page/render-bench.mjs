// Page generator speed: builds and renders 1,000 seeded arp ideas and prints
// ideas per second (a context figure for filling the cards with new ideas).
//   node bench/page/render-bench.mjs [count]

import { performance } from 'node:perf_hooks';
import { makeSeq, render, resetSeedCounter, CHAR_NAMES, candidateSeed } from '../../ui/src/gen/index.js';

const COUNT = Math.max(1, Number(process.argv[2]) || 1000);
const RATES = ['auto', '120', '240', '160', '80', 'mix', 'dotted', 'shuffle'];

function settings(i) {
  return {
    char: CHAR_NAMES[i % CHAR_NAMES.length], energy: (i % 11) / 10, human: (i % 5) / 4,
    surprise: (i % 7) / 6, range: 1 + (i % 4), rate: RATES[i % RATES.length], colour: (i % 3) * 0.3,
  };
}

function run() {
  resetSeedCounter();
  const genomes = [];
  let events = 0;
  const t0 = performance.now();
  for (let i = 0; i < COUNT; i++) {
    const g = makeSeq(settings(i), candidateSeed(20240601, i));
    events += render(g).length;
    genomes.push(g);
  }
  const t1 = performance.now();
  for (const g of genomes) render(g);
  const t2 = performance.now();
  return { make: t1 - t0, render: t2 - t1, events };
}

run(); // warm-up
const { make, render: only, events } = run();
const rate = (ms) => Math.round((COUNT / ms) * 1000);
console.log(`ideas: ${COUNT}, events: ${events} (${(events / COUNT).toFixed(1)} an idea)`);
console.log(`build + render: ${make.toFixed(1)} ms, ${rate(make)} ideas per second`);
console.log(`render only:    ${only.toFixed(1)} ms, ${rate(only)} ideas per second`);
