// Arp + Chords ideas: an arp and a chord rhythm made to fit each other, the
// arp first, then the chords that leave it room (a busy arp gets long, sparse
// chords; a sparse arp a fuller comp) and share the fewest of its accents.
//
// Developer notes (fixed: new ideas of a seed depend on them):
// - fitChords draws, per try, the Density offset and then the try's seed.
// - Chord "events" in the fit are the chord rhythm's hits (its distinct
//   ticks), so the aims read as hits a bar, whatever the voicing's size.
// - Accents are the arp events of velocity 86 or more, by the sixteenth of
//   their step tick; a chord hit counts against the fit when its sixteenth is one.

import { rng, newSeed, xorSeed, SEED_XOR, seedCounterValue, resetSeedCounter } from './rng.js';
import { clamp } from './math.js';
import { isObj } from './helpers.js';
import { makeGenome } from './newIdea.js';
import { makeRhythm } from './rhythm.js';
import { render } from './render.js';
import { rhythmHitTicks } from './rhythmPlay.js';
import { isMix, mixPart, mixBal } from './mixLayer.js';

/** Own fields of `src` but those `skip` names, in their order, as a spread copies them. */
function copyWithout(src, skip) {
  const out = {};
  if (src === null || src === undefined) return out;
  for (const key of Object.keys(src)) {
    if (skip(key)) continue;
    if (key === '__proto__') Object.defineProperty(out, key, { value: src[key], writable: true, enumerable: true, configurable: true });
    else out[key] = src[key];
  }
  return out;
}

// Parts are copied field by field with a filter: a Busy fill makes thousands,
// and this measured faster than a spread copy with fields deleted from it,
// also in the rendering and mending that read the copy.
const notArp = (key) => key === 'speed' || key === 'ed';
const notChords = (key) => key === 'speed';
const notTop = (key) => key === 'speed' || key === 'ed' || key === 'vl' || key === 'kind';

/** A part as a Mix genome keeps it: without its speed (and the arp without note edits). */
const bare = (part, arp) => copyWithout(part, arp ? notArp : notChords);

/**
 * A Mix genome: the arp's own fields on top (without note edits, speed and
 * its own voice-leading flag), its two parts, the balance, the arp's name and
 * origin, `vl` 1 when the arp leads its voices, and `extra` (sec, take).
 */
export function mkMix(arp0, chords0, bal, extra = {}) {
  return joinParts(bare(arp0, true), chords0 === null ? null : bare(chords0, false), bal, extra);
}

/**
 * mkMix over parts already bare, taken as they are. With `lazy` (the state
 * of chords still to fit) `c` is made the accessor that fits them when read.
 */
function joinParts(arp, chords, bal, extra, lazy = null) {
  const g = copyWithout(arp, notTop);
  g.kind = 'mix';
  g.a = arp;
  // Made an accessor where it stands, not a field turned into one later:
  // that change cost more than the rest of the genome.
  if (lazy) Object.defineProperty(g, 'c', CHORDS_WHEN_READ);
  else g.c = chords;
  g.bal = Number.isFinite(Number(bal)) ? clamp(Number(bal), 0, 1) : 0.5;
  g.name = arp.name;
  g.origin = arp.origin;
  if (arp.vl) g.vl = 1;
  if (extra) for (const key of Object.keys(extra)) if (extra[key] !== undefined) g[key] = extra[key];
  if (lazy) {
    lazy.g = g;
    Object.defineProperty(g, LAZY, { value: lazy });
  }
  return g;
}

/**
 * The hit ticks of a new chord rhythm as it renders, counted from its letters:
 * rendering it costs far more. makeRhythm's genomes are sound and at speed 1,
 * so they need no mending first.
 */
const hitTicks = (chords) => rhythmHitTicks(chords);

/** The sixteenth a tick counts on when accents are matched. */
const sixteenthOf = (t) => Math.floor(t / 120 + 0.5) % 16;

/**
 * What fitting chords reads of the arp: its events a bar and the sixteenths
 * of its accents, as bits (a sixteenth outside 0..15, from an odd tick, in a
 * list beside them).
 */
function arpFitFacts(events) {
  let bits = 0;
  let others = null;
  for (let i = 0; i < events.length; i++) {
    const e = events[i];
    if (!(e.vel >= 86)) continue;
    const s = sixteenthOf(e.t);
    if (s >= 0 && s < 16 && (s | 0) === s) bits |= 1 << s;
    else if (!others) others = [s];
    else if (!others.includes(s)) others.push(s);
  }
  return { busy: events.length / 8, bits, others };
}

/** Whether a sixteenth is one of the arp's accents. */
const onAccent = (facts, s) => (s >= 0 && s < 16 && (s | 0) === s ? ((facts.bits >> s) & 1) === 1 : facts.others !== null && facts.others.includes(s));

/** The fit's three tries over the arp's facts; the first best. */
function fitOver(facts, rs0, r) {
  const rs = isObj(rs0) ? rs0 : {};
  const { busy } = facts;
  const want = busy > 9 ? 2.5 : busy > 6 ? 4 : 6;
  const length0 = Number.isFinite(Number(rs.length)) && rs.length !== null ? Number(rs.length) : 0.5;
  const length = clamp(length0 + (busy > 8 ? 0.2 : -0.05), 0.1, 0.95);
  let best = null;
  let bestFit = -Infinity;
  for (let i = 0; i < 3; i++) {
    const density = clamp(1.05 - busy / 13 + (r() - 0.5) * 0.2, 0.15, 0.85);
    const chords = makeRhythm({ ...rs, density, length }, newSeed(r));
    const hits = hitTicks(chords);
    let accented = 0;
    for (const t of hits) if (onAccent(facts, sixteenthOf(t))) accented++;
    const fit = -Math.abs(hits.length / 8 - want) - (2 * accented) / Math.max(1, hits.length);
    if (fit > bestFit) {
      best = chords;
      bestFit = fit;
    }
  }
  return best;
}

/** The chord rhythm for an arp (`events`: the arp rendered): three tries, the best fit (the first on ties). */
export function fitChords(arp, rs0, r, events = render(arp)) {
  return fitOver(arpFitFacts(events), rs0, r);
}

// Fresh seeds a fit draws: per try, the try's seed and its rhythm's own.
const FIT_SEEDS = 6;

// What a new Mix genome needs to fit its chords later, under a key of its own
// that no copy takes along (not enumerable).
const LAZY = Symbol('chords to fit');

// The accessor of `c` is one pair of functions shared by every new Mix genome,
// with its state kept on the genome: a Busy fill makes thousands of genomes,
// and a closure pair each gave every genome a shape of its own.
function settleChords(lazy, value) {
  Object.defineProperty(lazy.g, 'c', { value, writable: true, enumerable: true, configurable: true });
  return value;
}

function readChords() {
  const lazy = this[LAZY];
  if (!lazy.done) {
    const saved = seedCounterValue();
    resetSeedCounter(lazy.counter);
    try {
      lazy.fitted = bare(fitOver(lazy.facts, lazy.rs, rng(lazy.seed)), false);
      lazy.done = true;
      lazy.facts = null;
      lazy.rs = null;
    } finally {
      resetSeedCounter(saved);
    }
  }
  // A frozen genome keeps the accessor: it answers with the same chords.
  if (!Object.isFrozen(lazy.g)) settleChords(lazy, lazy.fitted);
  return lazy.fitted;
}

function writeChords(value) {
  settleChords(this[LAZY], value);
}

const CHORDS_WHEN_READ = Object.freeze({ enumerable: true, configurable: true, get: readChords, set: writeChords });

/**
 * The state that gives a new Mix genome its chords when `c` is first read or
 * written. A Busy fill makes eight arps for every candidate it keeps and
 * judges them by the arp alone, so most never need their chords. The fit
 * keeps the page's fresh-seed numbers it would have drawn when made, so the
 * chords are the same whenever they are fitted.
 */
function chordsToFit(facts, rs, seed) {
  const counter = seedCounterValue();
  resetSeedCounter(counter + FIT_SEEDS);
  return { g: null, facts, rs, seed, counter, fitted: null, done: false };
}

// The arp events the newest Mix idea was fitted over, handed on once to its
// first judgement, which comes straight after it is made: the arp part it
// judges renders to exactly these. One is kept, so nothing short-lived
// waits in a weak map for the collector.
let madeGenome = null;
let madeArp = null;
let madeEvents = null;

/** The arp events a new Mix idea was made over, once; undefined after that or for any other genome. */
export function takeFittedArp(g) {
  if (g === null || g !== madeGenome) return undefined;
  const events = g.a === madeArp && g.vl === 1 && g.speed === undefined ? madeEvents : undefined;
  madeGenome = madeArp = madeEvents = null;
  return events;
}

/** A new Arp + Chords idea: a voice-led arp pattern, the chords fitted to it, no FX. */
export function makeMix(st, rs, seed, bal) {
  // The settings are read as they are (the builder reads no flag a copy would add).
  const from = isObj(st) && Object.getPrototypeOf(st) === Object.prototype ? st : { ...(isObj(st) ? st : {}) };
  // The new arp is the part itself: nothing else holds it, and it has no
  // speed or note edits to leave out (rendering it measured as fast as a copy).
  const made = makeGenome(from, seed);
  const own = (key) => Object.prototype.hasOwnProperty.call(made, key);
  const arp = own('speed') || own('ed') ? bare(made, true) : made;
  arp.vl = 1;
  const events = render(arp);
  // The chord settings as they are now: the caller may change its record later.
  const rsNow = isObj(rs) ? { ...rs } : {};
  const gr = rsNow.groove;
  if (isObj(gr)) rsNow.groove = Array.isArray(gr.w) ? { ...gr, w: gr.w.slice() } : { ...gr };
  const g = joinParts(arp, null, bal, null, chordsToFit(arpFitFacts(events), rsNow, seed));
  madeGenome = g;
  madeArp = arp;
  madeEvents = events;
  return g;
}

/**
 * A shaping action on both parts: fArp on the arp part, fChords on the chord
 * part; the results lose their speed and are joined with the card's balance,
 * the new arp's name and origin.
 */
export function mixApply(g, fArp, fChords) {
  const a = fArp(mixPart(g, 'a'));
  const c = fChords(mixPart(g, 'c'));
  return mkMix(a, c, mixBal(g));
}

/**
 * A radical departure of a Mix card: a new arp by `surpriseArp(arpPart)` and
 * new chords fitted to it from the page's chord settings.
 */
export function mixSurprise(g, surpriseArp, rs, seed) {
  const a = surpriseArp(mixPart(g, 'a'));
  const c = fitChords(a, rs, rng(xorSeed(seed, SEED_XOR.radical)));
  return mkMix(a, c, mixBal(g));
}

export { isMix };
