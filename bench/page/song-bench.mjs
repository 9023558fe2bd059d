// Song files and song sections: the time to make a whole song's MIDI file
// of 32 parts of 32 bars from a busy arp (sections already made, and from a
// cold section cache), and the five sections of one card from a cold cache.
// Medians and maxima over the runs; the goals are figures to read, not checks.
//   node bench/page/song-bench.mjs [runs]

import { performance } from 'node:perf_hooks';
import { makeSeq, resetSeedCounter } from '../../ui/src/gen/index.js';
import { invalidateSec } from '../../ui/src/gen/secNotes.js';
import { songMidi } from '../../ui/src/gen/songFile.js';
import { SEC_IDS } from '../../ui/src/gen/song.js';
import { secEd } from '../../ui/src/gen/noteEdit.js';
import { defaultState } from '../../ui/src/state.js';
import { secPlay } from '../../ui/src/secPlay.js';

const RUNS = Math.max(3, Number(process.argv[2]) || 25);

resetSeedCounter();
const S = defaultState(false);
S.prog = ['Am9', 'Fmaj7', 'Cmaj7', 'G6'];
S.slots[0] = { g: makeSeq({ char: 'Wild', energy: 1, surprise: 0.8, range: 4, rate: '80' }, 777), locked: false };
const carry = (ev, g, sg) => secEd(ev, g, sg, S.speed);
const notesOf = (key) => secPlay(0, key, S, null, null, carry).shown;
const LAYOUT = Array.from({ length: 32 }, (_, k) => [SEC_IDS[k % SEC_IDS.length], 32]);

function time(fn) {
  const ms = [];
  let out;
  fn(); // warm-up
  for (let r = 0; r < RUNS; r++) {
    const t0 = performance.now();
    out = fn();
    ms.push(performance.now() - t0);
  }
  ms.sort((a, b) => a - b);
  return { median: ms[Math.floor(ms.length / 2)], max: ms[ms.length - 1], out };
}

const fmt = (t) => `median ${t.median.toFixed(1)} ms, max ${t.max.toFixed(1)} ms`;

const secs = time(() => {
  invalidateSec();
  return SEC_IDS.reduce((n, key) => n + notesOf(key).length, 0);
});
console.log(`five sections of one card, cache cold: ${fmt(secs)} (${secs.out} notes; goal ≤ 30 ms)`);

const warm = time(() => songMidi(LAYOUT, notesOf, 122, 'Tarovin Song'));
console.log(`song file, 32 parts × 32 bars, sections made: ${fmt(warm)} (${warm.out.count} notes, ${warm.out.data.length} bytes; goal ≤ 50 ms)`);

const cold = time(() => {
  invalidateSec();
  return songMidi(LAYOUT, notesOf, 122, 'Tarovin Song');
});
console.log(`song file, 32 parts × 32 bars, cache cold:    ${fmt(cold)}`);
