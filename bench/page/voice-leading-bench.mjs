// Page voice leading: the cost of one voicing choice on a crowded chord, of
// realising a voice-led card over a progression, and of a card's notes over
// the live chord in the reported voicing. Prints median, minimum and maximum
// of each over repeated runs. New ideas (which judge candidates through voice
// leading) are timed by new-ideas-bench.mjs.
//   node bench/page/voice-leading-bench.mjs [runs]

import { performance } from 'node:perf_hooks';
import { vlChoose, vlRealize, vlFresh } from '../../ui/src/gen/voiceLeading.js';
import { realize } from '../../ui/src/gen/realize.js';
import { parseChord } from '../../ui/src/gen/chords.js';
import { vlLiveState } from '../../ui/src/gen/liveVoicing.js';
import { realizeIdea } from '../../ui/src/gen/realizeLayer.js';

const RUNS = Math.max(5, Number(process.argv[2]) || 25);

function stats(fn, inner) {
  fn(); // warm-up
  const times = [];
  for (let r = 0; r < RUNS; r++) {
    const t0 = performance.now();
    for (let i = 0; i < inner; i++) fn();
    times.push((performance.now() - t0) / inner);
  }
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)], min: times[0], max: times[times.length - 1] };
}

const fmt = (ms) => (ms < 1 ? `${(ms * 1000).toFixed(1)} us` : `${ms.toFixed(2)} ms`);
const row = (name, s) => console.log(`${name.padEnd(52)} median ${fmt(s.median).padStart(10)}  min ${fmt(s.min).padStart(10)}  max ${fmt(s.max).padStart(10)}`);

// A chord of 25 tones (every semitone of two octaves), as held with both hands flat.
const wide = { root: 0, tones: Array.from({ length: 25 }, (_, i) => i), scale: [0, 2, 4, 5, 7, 9, 11], bass: null };
const before = parseChord('Am7');
const home = parseChord('C');
const ev = (t, k, more = {}) => ({ t, off: 0, dur: 100, k, oct: 0, vel: 100, bar: Math.floor(t / 1920), vl: 1, ...more });
const ref64 = Array.from({ length: 64 }, (_, i) => ev(i * 30, (i * 7) % 50, { oct: (i % 3) - 1 }));

// A dense voice-led idea: 2048 sixteenth-ish steps over eight bars.
const dense = Array.from({ length: 2048 }, (_, i) => ev(Math.floor((i * 15360) / 2048), (i * 5) % 9, { dur: 60 }));
const prog = ['C', 'Am7', 'Fmaj7', 'G7', 'Em7', 'Am9', 'Dm7', 'G9']
  .map((t) => parseChord(t));
const byBar = (bar) => prog[bar % prog.length];
const denseFlat = dense.map((e) => ({ ...e, vl: 0 }));
const live = parseChord('Am9');

console.log(`Page voice leading, ${RUNS} runs each`);
row('vlChoose: 25-tone chord, 64 reference events', stats(() => vlChoose(ref64, before, 1, 0, wide, home, 4), 20));
row('vlRealize: 2048 events over 8 chords', stats(() => vlRealize(dense, byBar, 2, vlFresh()), 3));
row('realize (plain) of the same events, for scale', stats(() => realize(denseFlat, byBar, 2), 3));
row('card over the live chord in the reported voicing', stats(() => {
  const state = vlLiveState({ plugin: true, vl: { ok: true, r: 2, o: 0 }, liveChord: live });
  return realizeIdea(dense, () => live, 2, state);
}, 3));
