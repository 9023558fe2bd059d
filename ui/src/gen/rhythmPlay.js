// Plays a chord rhythm's letters: each style like its own musician (how
// tight, how long, where the accents fall, how a strum spreads), each step
// with its own small push or drag and touch. Every hit becomes one event per
// voice, marked `fix` so realisation never moves it by octave fitting.
//
// Developer notes (fixed: stored ideas depend on them):
// - Draws come from rng(humSeed): per hit the drift, then the timing jitter,
//   then one velocity jitter per voice in playing order.
// - The letters' own step (its place in its letter bar) decides accents,
//   pocket, voicing patterns and pushes; the bar being played decides bar
//   lines, first hits of a bar, the phrase dynamic and anticipations. At half
//   speed a letter bar spans two played bars.
// - A player (its tightness, lengths, accents, strum and lay-back) needs rv 2
//   or later, the pocket maps rv 3 or later; older genomes sound as they did.
// - Durations are whole ticks (rounded half up) so the rows agree everywhere;
//   a stored Length that is no number plays as the middle length.

import { BAR, LOOP, strength } from './time.js';
import { DYN } from './characters.js';
import { rng } from './rng.js';
import { clamp, round } from './math.js';
import { RSTYLE, PLAYER, LETTER_ACCENT } from './rhythmTables.js';
import { sortOwnEvents } from './events.js';

const own = (obj, key) => typeof key === 'string' && Object.prototype.hasOwnProperty.call(obj, key);
// The letters' accents by letter, looked up once a hit.
const ACCENT = new Map(Object.entries(LETTER_ACCENT));
// One hit's voices, written again for every hit (it holds only the tables' arrays).
const hitVoiceList = [];
const isHit = (c) => c !== undefined && c !== '.' && c !== '-';

const BASS = [0, -1, false];
const SEVENTH = [3, 0, false];
const LOW_FIFTH = [2, -1, false];
const OCTAVE_BASS = [0, 0, false, true];
const NO_VOICES = [];
/** Most voices a hit plays: the bass, three upper voices and the seventh. */
const MOST_VOICES = 5;
const UPPER = {
  spread: [[0, 0, true], [2, 0, true], [4, 0, true]],
  high: [[2, 0, true], [3, 0, true], [4, 0, true]],
  shell: [[1, 0, false]],
  close: [[0, 0, true], [1, 0, true], [2, 0, true]],
  split: [[0, 0, true], [1, 0, true], [2, 0, true]],
};

/** Whether a voice belongs to the bass hand: an octave below, or marked. */
export const isBassHand = (v) => v[1] < 0 || v[3] === true;

/**
 * The voices of one hit: [k, oct, triad-counted, bass hand (optional)], in
 * playing order before an up-strum turns them round.
 */
export function rVoices(g, c, l, first) {
  const out = [];
  voicesInto(out, voicingOf(g), Array.isArray(g.vpat) ? g.vpat : null, g.color, c, l, first);
  return out;
}

const voicingOf = (g) => (own(UPPER, g.voicing) ? g.voicing : 'close');

/**
 * rVoices with the genome's voicing, voicing patterns (or null) and colour
 * read once, written into `out` from its start; returns how many. The voices
 * are the tables' own arrays, so a hit makes no list of its own.
 */
function voicesInto(out, voicing, vpat, color, c, l, first) {
  if (c === 'f') {
    out[0] = LOW_FIFTH;
    return 1;
  }
  if (c === 'o') {
    out[0] = OCTAVE_BASS;
    return 1;
  }
  const upper = c === 'b' ? NO_VOICES : UPPER[voicing];
  // The upper voices played: from..to, without the middle one when skipMid.
  let from = 0;
  let to = upper.length;
  if (c === 'U') from = Math.max(0, to - 2);
  let skipMid = false;
  const vp = vpat ? Number(vpat[l]) || 0 : null;
  if (vp !== null && to - from === 3 && (voicing === 'close' || voicing === 'split')) {
    if (vp === 1) from = 1;
    else if (vp === 2) to = 2;
    else if (vp === 3) skipMid = true;
  }
  let n = 0;
  const bass = c === 'b' || c === 'B' || c === 'D'
    || (voicing === 'spread' && c !== 'U' && c !== 'g' && c !== 't')
    || (voicing === 'shell' && c !== 'g' && c !== 't');
  if (bass) out[n++] = BASS;
  for (let i = from; i < to; i++) if (!(skipMid && i === 1)) out[n++] = upper[i];
  let seventh = false;
  if (voicing === 'shell') seventh = c !== 'b';
  else if (color && c !== 'b' && c !== 'U' && c !== 'g') seventh = vp === null || (first && vp === 0);
  if (seventh) out[n++] = SEVENTH;
  return n;
}

function pushed(seq, spb, letterBar, l) {
  if (l >= spb - 2) return true;
  if (l !== spb - 3) return false;
  const base = letterBar * spb;
  for (let j = l + 1; j < spb; j++) if (isHit(seq[base + j])) return false;
  return true;
}

/**
 * The ticks at which a chord rhythm's hits start, as rhythmRender plays them
 * (every hit sounds at least one voice), without playing them: what fitting
 * chords to an arp counts.
 */
export function rhythmHitTicks(g) {
  const step = g.stepT;
  const seq = Array.isArray(g.bars) ? g.bars.join('') : '';
  if (!seq.length) return [];
  const total = Math.floor(LOOP / step);
  const ticks = [];
  for (let i = 0; i < total; i++) if (isHit(seq[i % seq.length])) ticks.push(i * step);
  return ticks;
}

/** The events of a chord rhythm (no finishing laws: the letters are the performance). */
export function rhythmRender(g) {
  const spb = BAR / (g.baseStepT || g.stepT);
  const step = g.stepT;
  const seq = Array.isArray(g.bars) ? g.bars.join('') : '';
  if (!seq.length) return [];
  const total = Math.floor(LOOP / step);
  const rv = Number(g.rv) || 0;
  const player = rv >= 2 && own(PLAYER, g.style) ? PLAYER[g.style] : null;
  const pocket = rv >= 3;
  const sty = own(RSTYLE, g.style) ? RSTYLE[g.style] : null;
  const tight = player ? player.tight : 1;
  const lay = player && sty ? sty.lay : 0;
  const human = g.human;
  const energy = g.energy;
  const length = Number.isFinite(g.length) ? g.length : 0.5;
  const p = rv >= 3 ? 0.5 : 1;
  const lo = -Math.floor(0.4 * step);
  const hi = Math.floor(0.6 * step);
  const keepsBass = g.voicing === 'split' || g.style === 'Comp' || g.style === 'Keys';
  const tmap = pocket && Array.isArray(g.tmap) ? g.tmap : null;
  const vmap = pocket && Array.isArray(g.vmap) ? g.vmap : null;
  const pushes = Array.isArray(g.push) ? g.push : null;
  const shuffle = g.feel === 'shuffle';
  const strumF = player ? player.strum : 1;
  const voicing = voicingOf(g);
  const vpat = Array.isArray(g.vpat) ? g.vpat : null;
  const n = seq.length;
  const r = rng(g.humSeed);

  let drift = 0;
  let lastBar = -1;
  // The list is made once at its most (every hit with all five voices) and
  // cut to the events played: growing it event by event made several lists.
  let hitCount = 0;
  for (let i = 0; i < total; i++) if (isHit(seq[i % n])) hitCount++;
  const events = new Array(MOST_VOICES * hitCount);
  let count = 0;
  const voices = hitVoiceList;
  for (let i = 0; i < total; i++) {
    const pos = i % n;
    const c = seq[pos];
    if (!isHit(c)) continue;
    const l = pos % spb;
    const letterBar = Math.floor(pos / spb);
    const t = i * step;
    const bar = Math.floor(t / BAR);
    const local = round((t % BAR) / step);
    const first = bar !== lastBar;
    lastBar = bar;

    let steps = 1;
    while (i + steps < total && seq[(i + steps) % n] === '-') steps++;
    const push = !!(pushes && pushes[letterBar]);
    const ant = push && pushed(seq, spb, letterBar, l);

    let dur;
    if (c === 'g') dur = 0.5 * step;
    else {
      dur = steps > 1 ? steps * step * 0.96 : step * (0.25 + 0.95 * length);
      if (player) dur *= player.len * (first && player.bar1 ? player.bar1.len : 1);
    }
    if (ant) dur = Math.max(dur, (bar + 1) * BAR - t + 0.5 * step);

    drift = 0.8 * drift + (r() - 0.5) * 2 * human * 8 * tight * p;
    let off = round(drift + (r() - 0.5) * human * 10 * tight * p + lay * (0.5 + human) + (tmap ? Number(tmap[l]) || 0 : 0));
    if (shuffle && l % 2 === 1) off += round(g.swing * step);
    off = clamp(off, lo, hi);
    if (local === 0 && !ant) off = Math.max(0, off);

    let base = 92 + (ACCENT.get(c) || 0)
      + (local === 0 ? 6 : spb === 16 && l % 4 === 0 ? 3 : 0)
      + DYN[bar] * (0.5 + 0.5 * energy);
    if (player) base += player.acc(l, c) + (first && player.bar1 ? player.bar1.vel : 0);
    if (vmap && c !== 'g') base += Number(vmap[l]) || 0;

    const nv = voicesInto(voices, voicing, vpat, g.color, c, l, first);
    const up = c === 'U';
    const spread = round((c === 'D' || up ? 10 + 16 * human : 4 * human * tight) * strumF);
    const st = strength(local, step);
    const last = nv - 1;
    for (let j = 0; j <= last; j++) {
      // An up-strum plays its voices from the top.
      const v = voices[up ? last - j : j];
      const bassHand = isBassHand(v);
      let vel = base + (j === last ? 4 : 0) - (bassHand ? 4 : 0)
        + (player && c === 'D' ? 2 * j - 3 : 0) + (r() - 0.5) * 2 * human * 8;
      vel = clamp(round(vel), 20, 127);
      let d = dur;
      if (bassHand && keepsBass) d = Math.max(d, Math.min(steps + 3, 8) * step);
      const e = {
        t, off: off + j * spread, dur: Math.max(30, round(d)), k: v[0], oct: v[1], vel,
        ghost: c === 'g', pass: 0, resolve: false, ant, bar, fill: false, st, local, tri: v[2] ? true : undefined, fix: true,
      };
      events[count++] = e;
    }
  }
  events.length = count;
  // Hits come in tick order and a strum spreads its voices forwards, so the
  // events are nearly always in order already and need no sorted copy.
  return sortOwnEvents(events);
}
