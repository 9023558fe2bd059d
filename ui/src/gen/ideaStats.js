// Statistics of a realised candidate and the musical faults that reject it.
// The reasons are listed in the order they are checked; "similar" is decided
// by the selection.

import { BAR, BARS } from './time.js';
import { mod, round } from './math.js';
import { barOf, ideaKind, longestRun } from './ideaMeasures.js';
import { grooveScore } from './grooveScore.js';

/** Share of the grid a classic or hook idea may fill, per Character. */
export const BUSY = Object.freeze({ Pulse: 0.95, Flow: 0.8, Bounce: 0.8, Broken: 0.45, Wild: 0.95 });
const BUSY_NONE = 0.9;

/** Every reason a candidate can be turned away for, in display order. */
export const REJECT_REASONS = Object.freeze(['similar', 'repetitive', 'busy', 'jumpy', 'ending', 'muddy']);

const stepOf = (g) => {
  const s = Number(g && (g.baseStepT || g.stepT));
  return s > 0 ? s : 120;
};

// A bar's signature: where its events sit (30-tick units from the bar line)
// and what they play. An empty bar is a shape of its own.
// Each bar's signature is kept as its list of numbers (four an event) and
// bars are compared number by number: the same count as comparing the texts
// "at,k,oct,pass;...", which every number (a whole one) spells one way.
function barShapes(events) {
  const sigs = [[], [], [], [], [], [], [], []];
  for (const e of events) {
    const bar = Math.max(0, Math.min(BARS - 1, e.bar | 0));
    const at = round(((Number(e.t) || 0) - bar * BAR) / 30);
    if (!Number.isFinite(at)) return barShapeTexts(events);
    sigs[bar].push(at, e.k | 0, e.oct | 0, Math.sign(Number(e.pass) || 0));
  }
  let shapes = 0;
  for (let b = 0; b < BARS; b++) {
    let seen = false;
    for (let c = 0; c < b && !seen; c++) seen = sameNumbers(sigs[b], sigs[c]);
    if (!seen) shapes++;
  }
  return shapes;
}

function sameNumbers(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

function barShapeTexts(events) {
  const sigs = new Array(BARS).fill('');
  for (const e of events) {
    const bar = Math.max(0, Math.min(BARS - 1, e.bar | 0));
    const at = round(((Number(e.t) || 0) - bar * BAR) / 30);
    sigs[bar] += `${at},${e.k | 0},${e.oct | 0},${Math.sign(Number(e.pass) || 0)};`;
  }
  return new Set(sigs).size;
}

// The last note of a phrase is weak when it cannot close the phrase: a ghost,
// a passing note, a big leap into it, or (for the legato Characters) a short
// note off the eighth grid.
function weakEnd(g, notes, bar) {
  // The bar's last note in list order.
  let i = notes.length - 1;
  while (i >= 0 && barOf(notes[i].tick) !== bar) i--;
  if (i < 0) return false;
  const last = notes[i];
  if (last.ghost || (Number(last.pass) || 0) !== 0) return true;
  if (i > 0 && Math.abs(last.pitch - notes[i - 1].pitch) > 12) return true;
  if (g && (g.char === 'Flow' || g.char === 'Broken')) {
    const m = mod(last.tick, 240);
    const off = Math.min(m, 240 - m);
    if (last.dur < 90 && off > 40) return true;
  }
  return false;
}

// The last count that saw each MIDI pitch, so nothing needs clearing between
// counts.
const seenAt = new Int32Array(128);
let countNo = 0;

/** The number of different pitches. */
function distinctPitches(notes) {
  let no = ++countNo | 0;
  if (no === 0) {
    seenAt.fill(0);
    no = countNo = 1;
  }
  let d = 0;
  for (const x of notes) {
    const p = x.pitch;
    if (!(p >= 0 && p <= 127 && (p | 0) === p)) return new Set(notes.map((y) => y.pitch)).size;
    if (seenAt[p] !== no) {
      seenAt[p] = no;
      d++;
    }
  }
  return d;
}

/**
 * Statistics of a candidate from its genome, realised notes and events. A
 * chord rhythm's groove score of these notes may be given, so it is not
 * worked out twice.
 */
export function ideaStats(g, notes0, events0, groove = null) {
  const notes = Array.isArray(notes0) ? notes0 : [];
  const events = Array.isArray(events0) ? events0 : [];
  let huge = 0;
  let wide = 0;
  let leapPairs = 0;
  let before = NaN;
  for (let i = 1; i < notes.length; i++) {
    const move = notes[i].pitch - notes[i - 1].pitch;
    const a = Math.abs(move);
    if (a > 19) huge++;
    if (a > 24) wide++;
    if (i > 1 && a >= 8 && Math.abs(before) >= 8 && Math.sign(move) === Math.sign(before)) leapPairs++;
    before = move;
  }
  const stats = {
    n: notes.length,
    fill: notes.length / 32 / (480 / stepOf(g)),
    huge,
    wide,
    leapPairs,
    maxRun: longestRun(notes),
    shapes: barShapes(events),
    weakEnds: [weakEnd(g, notes, 3), weakEnd(g, notes, 7)],
    distinct: distinctPitches(notes),
  };
  // A chord rhythm's faults are those of its groove (busy, muddy).
  if (ideaKind(g) === 'rhythm') stats.grooveIssues = (groove || grooveScore(g, notes)).issues;
  return stats;
}

/** The reasons to reject a candidate, first reason first; empty when sound. */
export function ideaIssues(g, s) {
  if (!s || s.n < 4) return ['repetitive'];
  const kind = ideaKind(g);
  if (kind === 'rhythm') return [...(s.grooveIssues || [])];
  const out = [];
  if (kind === 'pattern') {
    // Patterns loop, stream and skip by design: only sameness and wild leaps count.
    if (s.distinct <= 2 || s.shapes < 2) out.push('repetitive');
    if (s.wide > 0) out.push('jumpy');
    return out;
  }
  const char = g && g.char;
  const busy = Object.prototype.hasOwnProperty.call(BUSY, char) ? BUSY[char] : BUSY_NONE;
  const energy = Math.max(0, Math.min(1, Number(g && g.energy) || 0));
  if (s.fill > busy * (0.85 + 0.3 * energy) + 0.04) out.push('busy');
  const fewShapes = char === 'Pulse' ? 2 : 3;
  if (s.distinct <= 2 || s.shapes <= fewShapes || (s.maxRun >= 6 && s.shapes < 5)) out.push('repetitive');
  const wild = char === 'Wild' ? 2 : 1;
  if (s.leapPairs / s.n > 0.04 * wild || s.huge / s.n > 0.06 * wild) out.push('jumpy');
  if (s.weakEnds[0] && s.weakEnds[1]) out.push('ending');
  return out;
}
