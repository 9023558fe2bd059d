// New ideas: fills every card that is not hearted with ideas chosen from many
// candidates, judged over the chords in use.
//
// The page state is passed in, so the generator never reaches into the page:
//
//   genAll(seed, page) where page = {
//     S: {                        the page state; its cards are filled in place
//       slots,                    eight cards { g genome, locked hearted }
//       page,                     "arp", "rhythm" or "mix"
//       mixBal,                   Arp + Chords balance (0.5 when unset)
//       fx, rFx,                  FX modes of new arp ideas and chord rhythms
//       pf,                       the player feel new ideas take ("off": none)
//       busyLvl, calm,            Calm-Busy level (-1..1) and the older Calm flag
//     },
//     settings,                   the generator's settings record (or a function giving it)
//     rSettings,                  the chord-rhythm settings record (or a function giving it)
//     chords,                     the chord context the chords are judged over
//                                 ({ src, prog, cap, keyOv, liveChord }); none: the
//                                 reference progression
//     judgeChordFor,              or, in its place, () -> chordFor(bar, tick)
//     makeRhythm(rs, seed),       makers of the other kinds of idea: a chord rhythm,
//     makeMix(st, rs, seed, bal), an Arp + Chords idea,
//     addFx(g, mode, seed),       and the FX recipe of a new idea (none when absent)
//   }
//
// A maker must be deterministic: the same arguments give the same genome.

import { candidateSeed } from './rng.js';
import { makeGenome } from './newIdea.js';
import { selectIdeas, SIM_MAX } from './select.js';
import { calmMake, busyLvl } from './calmBusy.js';
import { balancedPick, ideaTraits } from './balancedPick.js';
import { judgeChordFor } from './chordSources.js';
import { isObj } from './helpers.js';

const CARDS = 8;
const valueOf = (x) => (typeof x === 'function' ? x() : x);

function cardsOf(S) {
  if (!Array.isArray(S.slots) || S.slots.length !== CARDS) {
    S.slots = Array.from({ length: CARDS }, () => ({ g: null, locked: false }));
  }
  return S.slots;
}

/** make(k) of the page shown: candidate k is made from (seed + 7919 k) mod 2^32. */
export function candidateMaker(seed, page) {
  const S = page.S;
  const st = { ...(valueOf(page.settings) || {}) };
  // The page's player feel goes with the settings to every maker of new ideas.
  const pf = S.pf !== undefined && S.pf !== 'off' ? S.pf : undefined;
  if (pf !== undefined) st.pf = pf;
  const chordSettings = () => {
    const rs = { ...(valueOf(page.rSettings) || {}) };
    if (pf !== undefined) rs.pf = pf;
    return rs;
  };
  const kind = S.page === 'rhythm' || S.page === 'mix' ? S.page : 'arp';
  const withFx = (g, mode, s) => (typeof page.addFx === 'function' && isObj(g) ? page.addFx(g, mode, s) : g);
  if (kind === 'rhythm') {
    if (typeof page.makeRhythm !== 'function') throw new Error('New ideas: no chord-rhythm maker');
    const rs = chordSettings();
    return (k) => {
      const s = candidateSeed(seed, k);
      return withFx(page.makeRhythm(rs, s), S.rFx, s);
    };
  }
  if (kind === 'mix') {
    if (typeof page.makeMix !== 'function') throw new Error('New ideas: no Arp + Chords maker');
    const rs = chordSettings();
    const bal = Number.isFinite(Number(S.mixBal)) ? Number(S.mixBal) : 0.5;
    return (k) => page.makeMix(st, rs, candidateSeed(seed, k), bal);
  }
  const arp = { ...st, seq: true };
  return (k) => {
    const s = candidateSeed(seed, k);
    const g = withFx(makeGenome(arp, s), S.fx, s);
    // New arp ideas lead their voices.
    return isObj(g) ? { ...g, vl: 1 } : g;
  };
}

/**
 * Fills the open cards (those not hearted) in slot order with new ideas, not
 * hearted; hearted cards stay as they are. Returns the selection result
 * { gs, why, tries, pool } for the interface's message.
 */
export function genAll(seed, page0) {
  const page = isObj(page0) ? page0 : {};
  if (!isObj(page.S)) page.S = {};
  const S = page.S;
  const slots = cardsOf(S);
  const open = [];
  const kept = [];
  slots.forEach((slot, i) => {
    if (isObj(slot) && slot.locked) {
      if (isObj(slot.g)) kept.push(slot.g);
    } else open.push(i);
  });

  const own = typeof page.judgeChordFor === 'function' ? page.judgeChordFor() : null;
  const chordFor = typeof own === 'function' ? own : judgeChordFor(page.chords);
  const count = Math.min(24, 3 * open.length);
  // With every card hearted nothing is made at all.
  const make = count ? calmMake(candidateMaker(seed, page), chordFor, busyLvl(S)) : null;
  // The balanced pick weighs the chosen ideas by their traits: each idea that
  // passes has them worked out at once, so its notes need not be kept.
  const traits = new Map();
  const result = selectIdeas(make, count, kept, chordFor, SIM_MAX, (g, t) => traits.set(g, t), ideaTraits);
  const picked = balancedPick(result.gs, open.length, chordFor, traits);
  picked.forEach((g, j) => {
    slots[open[j]] = { g, locked: false };
  });
  return result;
}
