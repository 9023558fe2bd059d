// The largest messages the page sends, in bytes as they cross the bridge: a "sync"
// with every slot at the processor's event cap (2048 arp and 2048 chord rows of the
// widest numbers, a realised note per event) and a page state filled to the limits
// its own mending keeps (three tabs of cards, two full chord takes, a song, edited
// favourites), and a "savePresets" at its 7,999,999-character limit. The plug-in's
// page-message limit is set from these figures.
//   node bench/page/sync-size-bench.mjs

import { makeSeq, candidateSeed, CHAR_NAMES } from '../../ui/src/gen/index.js';
import { defaultState, stateJson } from '../../ui/src/state.js';
import { syncData } from '../../ui/src/syncData.js';

const EVENTS = 2048;
const mb = (n) => (n / (1024 * 1024)).toFixed(2) + ' MiB';
const bytes = (text) => Buffer.byteLength(text, 'utf8');
const message = (type, fields) => JSON.stringify({ id: 'fromUi', value: { type, ...fields } });

function cards(page) {
  return Array.from({ length: 8 }, (_, i) => ({
    g: makeSeq({ char: CHAR_NAMES[i % CHAR_NAMES.length], energy: 1, human: 1, surprise: 1, range: 4, rate: '240', colour: 1 },
      candidateSeed(20240601 + page, i)),
    locked: i % 2 === 0,
  }));
}

function fullTake() {
  const segs = Array.from({ length: 256 }, (_, i) => ({
    t: 15360 * 1000 + i * 480, notes: Array.from({ length: 128 }, (_, n) => n), name: 'Cmaj13#11/G'.padEnd(32, 'x'),
  }));
  return { segs, bars: 8, start: 123456789, startBar: 999999, host: true, bpm: 399.99, done: true, gen: 123456 };
}

function largestState() {
  const S = defaultState(true);
  S.slots = cards(0);
  S.pagesData = { rhythm: { slots: cards(1), sel: 7, playing: 7, secK: 'x'.repeat(64) },
    mix: { slots: cards(2), sel: 7, playing: 7, secK: 'x'.repeat(64) } };
  S.cap = fullTake();
  S.take = fullTake();
  S.song = Array.from({ length: 64 }, () => ['x'.repeat(16), 64]);
  S.edLoved = Object.fromEntries(cards(3).concat(cards(4), cards(5), cards(6), cards(7), cards(8), cards(9), cards(10))
    .map((c, i) => [`id${i}`.padEnd(8, '0'), { core: c.g, id: `id${i}`.padEnd(8, '0') }]));
  S.pick = 'x'.repeat(200);
  return S;
}

// The widest values each row field takes.
const wideRow = (i) => [15359 - (i % 7), -959, 15360, -21, -3, 127, 1, -1, 1, 1, 7, 2, 1];
const wideNote = (i) => ({ tick: 122879 - i, dur: 15360, pitch: 127, vel: 127 });

function largestSync() {
  const S = largestState();
  const ui = stateJson(S);
  const data = syncData(S, [], ui);
  const ev = Array.from({ length: EVENTS }, (_, i) => wideRow(i));
  const prog = Array.from({ length: 2 * EVENTS }, (_, i) => wideNote(i)).map((n) => [n.tick, n.dur, n.pitch, n.vel]);
  data.slots = Array.from({ length: 8 }, () => ({ range: 4, vl: 1, shift: -24, ev, range2: 4, ev2: ev, prog }));
  return { ui, data };
}

const { ui, data } = largestSync();
const sync = message('sync', { data });
// Presets as the page writes them: one object per style, many short quoted keys.
const preset = (i) => JSON.stringify({ name: `My style ${i}`, kind: 'arp', char: 'Pulse', energy: 0.58, human: 0.66,
  surprise: 0.5, colour: 0, range: 2, rate: 'auto', fx: 'auto', pf: 'off', rStyle: 'Stabs', rDensity: 0.55 });
function presetsText() {
  const parts = [];
  let length = 2;
  for (let i = 0; length + preset(i).length + 1 <= 7999999; i++) {
    parts.push(preset(i));
    length += preset(i).length + 1;
  }
  return '[' + parts.join(',') + ']';
}
const presets = presetsText();

console.log('largest page state (ui text):       ', mb(bytes(ui)));
console.log('largest "sync" message:             ', mb(bytes(sync)));
console.log('"savePresets" at its length limit: ', mb(bytes(message('savePresets', { json: presets }))),
  `(${presets.length} characters)`);
