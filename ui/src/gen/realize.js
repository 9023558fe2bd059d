// Realisation: chord-relative events become notes over the chords of the
// chord source, bar by bar, with an octave fit per bar and the loop-end rules
// that make an 8-bar idea loop cleanly. The processor realises the same events
// over the chord it holds or hears, and both must agree note for note, so the
// rules follow the processor's exactly, in whole numbers:
// - event fields are read as the processor reads a sync row: truncated toward
//   zero, and 0 where a field is not a number;
// - the octave-fit costs are compared in tenths, so no rounding decides a tie.
//
// A note is { tick, dur, pitch, vel, pass, ghost, ant, bar }.

import { LOOP, BAR, BARS } from './time.js';
import { triCode } from './events.js';
import { mod } from './math.js';
import { stableSortByTick } from './helpers.js';

/** G3: triad-counted events count their tones upward from here. */
export const TRI_REF = 55;
/** Counted tones are looked for up to this pitch; past it the count falls back to TRI_REF. */
const TRI_TOP = 118;
const LOWEST = 24;
const HIGHEST = 108;
/** Nothing starts in the last 10 ticks of the loop, and nothing is shorter. */
const LAST_START = LOOP - 10;
const MIN_DUR = 10;

const whole = (x) => {
  // A small whole number (every field the generator writes) is its own reading.
  if ((x | 0) === x) return x;
  const n = Math.trunc(typeof x === 'number' ? x : Number(x));
  return Number.isFinite(n) ? n : 0;
};

// A flag as whole() reads it: the booleans and the missing field (what the
// generator writes) without the number conversion.
const flagOf = (x) => (x === false || x === undefined ? false : x === true ? true : !!whole(x));

/** Octaves a chord-tone index spans: 1..4, 2 when not a number. */
export function clampRange(range) {
  const n = Math.trunc(Number(range));
  if (!Number.isFinite(n)) return 2;
  return Math.min(4, Math.max(1, n));
}

/** An event's fields as numbers, as the processor reads them. */
export function readEvent(e) {
  const tri = triCode(e.tri);
  return {
    t: whole(e.t), off: whole(e.off), dur: whole(e.dur), k: whole(e.k), oct: whole(e.oct),
    vel: whole(e.vel), pass: whole(e.pass), bar: whole(e.bar),
    resolve: !!whole(e.resolve), tri: tri !== 0, four: tri === 2, fix: !!whole(e.fix),
    ghost: !!e.ghost, ant: !!e.ant,
  };
}

/** readEvent into a record made before (of readEvent's shape). */
function readInto(o, e) {
  const tri = triCode(e.tri);
  o.t = whole(e.t);
  o.off = whole(e.off);
  o.dur = whole(e.dur);
  o.k = whole(e.k);
  o.oct = whole(e.oct);
  o.vel = whole(e.vel);
  o.pass = whole(e.pass);
  o.bar = whole(e.bar);
  o.resolve = flagOf(e.resolve);
  o.tri = tri !== 0;
  o.four = tri === 2;
  o.fix = flagOf(e.fix);
  o.ghost = !!e.ghost;
  o.ant = !!e.ant;
  return o;
}

// Read events are needed only while one realisation runs, and a fill realises
// thousands: their records are made once and read into again. A realisation
// begun while another holds them (none is) reads into new records.
const readPool = [];
let readHeld = false;

/**
 * fn(the events read by readEvent), the read records lent for the call
 * alone: fn must keep none of them (or the list) once it returns.
 */
export function withReadEvents(list, fn) {
  const n = list.length;
  if (readHeld) {
    const evs = new Array(n);
    for (let i = 0; i < n; i++) evs[i] = readEvent(list[i]);
    return fn(evs);
  }
  readHeld = true;
  try {
    while (readPool.length < n) readPool.push(readEvent({}));
    const evs = new Array(n);
    for (let i = 0; i < n; i++) evs[i] = readInto(readPool[i], list[i]);
    return fn(evs);
  } finally {
    readHeld = false;
  }
}

/**
 * mod(x, m) of a whole number x: x itself when already in 0..m-1 (nearly
 * always), without the two divisions.
 */
export const wrap = (x, m) => ((x | 0) === x && x >= 0 && x < m ? x + 0 : mod(x, m));

const classBit = (pc) => 1 << mod(pc, 12);

/** Pitch classes a passing step may land on: the chord's passing set, else its scale over its root. */
export function passClasses(chord) {
  if (Array.isArray(chord.passPcs) && chord.passPcs.length > 0) {
    return chord.passPcs.reduce((m, pc) => m | classBit(Math.trunc(pc)), 0);
  }
  return (chord.scale || []).slice(0, 7).reduce((m, s) => m | classBit(chord.root + s), 0);
}

export function passStep(p, s, allowed) {
  for (let i = 1; i <= 4; i++) if ((allowed >> wrap(p + i * s, 12)) & 1) return p + i * s;
  return p + s;
}

/**
 * A passing step of dir from pitch p: the first of p+dir .. p+4·dir on an
 * allowed pitch class (the chord's passing set, else its scale), or p+dir
 * when none is.
 */
export function scaleStep(p, dir, chord) {
  return passStep(whole(p), whole(dir), passClasses(chord));
}

/** The pitches from TRI_REF to TRI_TOP whose class is in a 12-bit class mask, ascending. */
export function ladderOf(classes) {
  const out = [];
  for (let p = TRI_REF; p <= TRI_TOP; p++) if ((classes >> (p % 12)) & 1) out.push(p);
  return out;
}

/** The pitches from TRI_REF to TRI_TOP whose class is among the chord's first tones. */
function countedLadder(chord, m) {
  const n = chord.tones.length;
  const c = Math.max(3, Math.min(m, n));
  let classes = 0;
  for (let i = 0; i < c; i++) classes |= classBit(chord.root + chord.tones[i % n]);
  return ladderOf(classes);
}

/**
 * The k-th pitch (from 0) at or above G3 whose class is among the chord's
 * first m tones (at least three, repeating the tones of a smaller chord); so
 * k 0 is the lowest chord tone at or above G3. Past B8 the count gives G3.
 */
export function triPitch(k, chord, m = 3) {
  if (!chord || !chord.tones || chord.tones.length === 0) return TRI_REF;
  const i = Number.isFinite(Number(k)) && Number(k) > 0 ? Math.trunc(k) : 0;
  const ladder = countedLadder(chord, m);
  return i < ladder.length ? ladder[i] : TRI_REF;
}

/** Everything an event's pitch needs about one chord and range, worked out once: (event read by readEvent) => pitch. */
export function makePitcher(chord, range) {
  const tones = chord.tones || [];
  const n = tones.length;
  const r = clampRange(range);
  const allowed = passClasses(chord);
  const m3 = Math.min(n, 3);
  const m4 = Math.min(n, 4);
  const ladder3 = n ? countedLadder(chord, 3) : [];
  const ladder4 = n ? countedLadder(chord, 4) : [];

  const counted = (e) => {
    const four = e.four && m4 === 4;
    const m = four ? m4 : m3;
    const k = wrap(e.k, m * r);
    const ladder = four ? ladder4 : ladder3;
    return (k < ladder.length ? ladder[k] : TRI_REF) + 12 * e.oct;
  };
  const stacked = (e) => {
    let k = wrap(e.k, n * r);
    // A resolving step lands on the fifth.
    if (n > 3 && e.resolve && k % n >= 3) k -= (k % n) - 2;
    return 48 + chord.root + tones[k % n] + 12 * Math.floor(k / n) + 12 * e.oct;
  };
  return (e) => {
    const p = n === 0 ? 48 + chord.root + 12 * e.oct : e.tri ? counted(e) : stacked(e);
    return e.pass !== 0 ? passStep(p, e.pass, allowed) : p;
  };
}

/** One event's pitch over a chord; range (octaves the tone index spans) is 1..4. */
export function pitchFor(e, chord, range) {
  return makePitcher(chord, range)(readEvent(e));
}

/**
 * Octave shift of one bar: -12, 0 or +12, weighed in that order; a later one
 * wins only when strictly cheaper. Cost in tenths: distance of the first pitch
 * to the carried one (5 per semitone of shift when nothing is carried), 400
 * for leaving 36..96, 1.5 per semitone of shift.
 */
function octaveShift(lo, hi, first, carried) {
  const d = carried === null ? 0 : first - carried;
  const out = (tooHigh, tooLow) => (tooHigh ? 400 : 0) + (tooLow ? 400 : 0);
  const cost0 = out(hi >= 97, lo < 36) + (carried === null ? 0 : 10 * Math.abs(d));
  const costDown = out(hi >= 109, lo < 48) + (carried === null ? 60 : 10 * Math.abs(12 - d)) + 18;
  const costUp = out(hi >= 85, lo < 24) + (carried === null ? 60 : 10 * Math.abs(d + 12)) + 18;
  let shift = costDown <= cost0 ? -12 : 0;
  if (costUp < Math.min(costDown, cost0)) shift = 12;
  return shift;
}

// The latest note of each MIDI pitch while finishNotes walks a list, marked
// with the walk's number so nothing needs clearing between walks (a Map per
// walk cost more than the walk).
const lastNote = new Array(128).fill(null);
const lastWalk = new Int32Array(128);
let walk = 0;

const smallPitch = (p) => p >= 0 && p <= 127 && (p | 0) === p;

/**
 * Sorts notes by tick (stable), shortens a note that the next note of its
 * pitch cuts into (to max(20, gap - 5)), moves starts in the last 10 ticks
 * to 15350 and keeps every note inside the loop and at least 10 long.
 * Changes the notes in place; returns the sorted list.
 */
export function finishNotes(notes) {
  return finishSorted(stableSortByTick(notes));
}

/** finishNotes over a list of notes already in order of tick, changed in place. */
function finishSorted(list) {
  let w = ++walk | 0;
  if (w === 0) {
    lastWalk.fill(0);
    w = walk = 1;
  }
  let others = null;
  for (let i = 0; i < list.length; i++) {
    const n = list[i];
    const p = n.pitch;
    let before;
    if (smallPitch(p)) {
      before = lastWalk[p] === w ? lastNote[p] : undefined;
      lastNote[p] = n;
      lastWalk[p] = w;
    } else {
      if (!others) others = new Map();
      before = others.get(p);
      others.set(p, n);
    }
    if (before && before.tick + before.dur >= n.tick) {
      const gap = n.tick - before.tick;
      before.dur = gap < 26 ? 20 : gap - 5;
    }
  }
  for (let i = 0; i < list.length; i++) {
    const n = list[i];
    if (n.tick > LAST_START - 1) n.tick = LAST_START;
    const dur = Math.min(n.dur, LOOP - n.tick);
    n.dur = dur <= MIN_DUR ? MIN_DUR : dur;
  }
  return list;
}

/**
 * The notes of an idea's events over the chords of a chord source:
 * chordFor(bar, tick) gives the chord sounding there, or null. Bars without a
 * chord or without events are skipped. An anticipation sounds over the next
 * bar's chord. At most `capacity` notes are made (later bars are dropped
 * first), as in the processor's fixed note list.
 */
export function realize(events, chordFor, range, capacity = Infinity) {
  return realizeBars(events, chordFor, range, capacity, makePitcher);
}

// Chord sources known to give one chord a whole bar, whatever the tick: a
// realisation over one asks for the bar's chord once, not once per event.
const wholeBars = new WeakSet();

/** Marks chordFor(bar, tick) as one that never reads the tick; returns it. */
export function barChordSource(chordFor) {
  if (typeof chordFor === 'function') wholeBars.add(chordFor);
  return chordFor;
}

/** A chord that can be played (one with tones), or null. */
export const usableChord = (c) => (c && Array.isArray(c.tones) && c.tones.length > 0 ? c : null);

// Pitchers made over one chord source, kept while the source lives: a fill
// realises hundreds of candidates over the same few chords. Chords are never
// changed once made, so a chord object keeps its pitcher.
const pitcherMemo = new WeakMap();

/** chord => pitcher of pitcherOf at range, for one chord source, made once each. */
function pitchersOf(chordFor, pitcherOf, range) {
  let byRule = pitcherMemo.get(chordFor);
  if (!byRule) pitcherMemo.set(chordFor, (byRule = new Map()));
  let byRange = byRule.get(pitcherOf);
  if (!byRange) byRule.set(pitcherOf, (byRange = new Map()));
  // Held by the chord alone: a long-lived source over ever new live chords keeps none it no longer gives.
  let byChord = byRange.get(range);
  if (!byChord) byRange.set(range, (byChord = new WeakMap()));
  return byChord;
}

/**
 * realize with another pitch rule: pitcherOf(chord, range) gives the pitch of
 * an event (read by readEvent) over that chord; everything else (bars, octave
 * fit, clamping, finishing) stays as realize does it.
 */
export function realizeBars(events, chordFor, range, capacity, pitcherOf) {
  if (typeof chordFor !== 'function') return [];
  const list = Array.isArray(events) ? events : [];
  return withReadEvents(list, (evs) => realizeRead(evs, chordFor, range, capacity, pitcherOf));
}

/** realizeBars over events already read by readEvent. */
export function realizeRead(evs, chordFor, range, capacity, pitcherOf) {
  if (typeof chordFor !== 'function') return [];
  // Each bar's events in list order. Events come in bar order as made, so a
  // bar is a run of the list; any other order is sorted into bars first.
  let inOrder = true;
  for (let i = 1; i < evs.length && inOrder; i++) if (evs[i].bar < evs[i - 1].bar) inOrder = false;
  let byBar = null;
  if (!inOrder) {
    byBar = Array.from({ length: BARS }, () => []);
    for (const e of evs) if (e.bar >= 0 && e.bar < BARS) byBar[e.bar].push(e);
  }
  const pitchers = pitchersOf(chordFor, pitcherOf, range);
  const pitcherFor = (chord) => {
    let p = pitchers.get(chord);
    if (!p) pitchers.set(chord, (p = pitcherOf(chord, range)));
    return p;
  };
  const byWholeBar = wholeBars.has(chordFor);
  const usable = usableChord;

  const out = [];
  // Whether the notes come in order of tick as made (nearly always): then they need no sort.
  let inTickOrder = true;
  let lastTick = 0;
  let carried = null;
  let at = 0;
  for (let b = 0; b < BARS && out.length < capacity; b++) {
    let from = 0;
    let to = 0;
    let bar = evs;
    if (byBar) {
      bar = byBar[b];
      to = bar.length;
    } else {
      while (at < evs.length && evs[at].bar < b) at++;
      from = at;
      while (at < evs.length && evs[at].bar === b) at++;
      to = at;
    }
    const chord = usable(chordFor(b, b * BAR));
    if (!chord) continue;
    const next = usable(chordFor((b + 1) % BARS, ((b + 1) % BARS) * BAR)) || chord;
    // Events come chord by chord: the last chord's pitcher is kept at hand.
    const pitchChord = pitcherFor(chord);
    const pitchNext = next === chord ? pitchChord : null;
    let lastChord = chord;
    let lastPitcher = pitchChord;

    const start = out.length;
    let locked = false;
    let first = 0;
    let lo = 0;
    let hi = 0;
    let last = 0;
    for (let i = from; i < to; i++) {
      const e = bar[i];
      locked = locked || e.tri || e.fix;
      if (out.length >= capacity) continue;
      let p;
      if (e.ant) p = (pitchNext || pitcherFor(next))(e);
      else if (byWholeBar) p = pitchChord(e);
      else {
        const over = usable(chordFor(b, e.t)) || chord;
        if (over !== lastChord) {
          lastChord = over;
          lastPitcher = pitcherFor(over);
        }
        p = lastPitcher(e);
      }
      if (out.length === start) first = lo = hi = p;
      lo = Math.min(lo, p);
      hi = Math.max(hi, p);
      last = p;
      const tick = Math.max(0, e.t + e.off);
      if (tick < lastTick) inTickOrder = false;
      lastTick = tick;
      out.push({ tick, dur: e.dur, pitch: p, vel: e.vel, pass: e.pass, ghost: e.ghost, ant: e.ant, bar: b });
    }
    if (out.length === start) continue;

    const shift = locked ? 0 : octaveShift(lo, hi, first, carried);
    // Unshifted pitches inside the range stay as they are.
    if (shift !== 0 || lo < LOWEST || hi > HIGHEST || lo !== lo || hi !== hi) {
      for (let j = start; j < out.length; j++) out[j].pitch = Math.min(HIGHEST, Math.max(LOWEST, out[j].pitch + shift));
    }
    carried = last + shift;
  }
  return inTickOrder ? finishSorted(out) : finishNotes(out);
}

/**
 * The start ticks of the notes realize(events, chordFor, any range) makes, in
 * no particular order, without making them: one a read event of a bar 0-7
 * whose chord can be played, at max(0, t + off), a start in the loop's last
 * 10 ticks moved as finishNotes moves it. A Calm-Busy search over chord
 * rhythms weighs its variants by their starts alone.
 */
export function realizedStarts(events, chordFor) {
  if (typeof chordFor !== 'function') return [];
  const list = Array.isArray(events) ? events : [];
  const playable = [];
  for (let b = 0; b < BARS; b++) playable.push(!!usableChord(chordFor(b, b * BAR)));
  const out = [];
  for (const e of list) {
    const bar = whole(e.bar);
    if (!(bar >= 0 && bar < BARS) || !playable[bar]) continue;
    const tick = Math.max(0, whole(e.t) + whole(e.off));
    out.push(tick > LAST_START - 1 ? LAST_START : tick);
  }
  return out;
}
