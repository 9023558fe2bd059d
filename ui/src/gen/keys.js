// Keys: which passing notes a chord may use. A progression's key comes from
// scoring its chords; the live key (held chords in Follow input) from a short
// memory of the chords played, by the same rules as the processor's key
// memory. Masks are 12-bit pitch-class sets: bit p is pitch class p (C = 0).

import { MAJOR } from './chordTables.js';
import { chordPcs, chordMask, detectChord } from './chords.js';
import { mod } from './math.js';

const ALL = 0xfff;
/** Chords the live key memory holds. */
export const KEY_MEMORY = 8;

const bit = (pc) => 1 << mod(pc, 12);
const holds = (mask, pc) => ((mask >> mod(pc, 12)) & 1) === 1;

/** The mask of the major scale on tonic k; its relative minor shares it. */
export function majorKeyMask(k) {
  let mask = 0;
  for (const step of MAJOR) mask |= bit(k + step);
  return mask;
}

/** The pitch classes of a mask, ascending. */
export function maskSet(mask) {
  const out = [];
  for (let p = 0; p < 12; p++) if (holds(mask, p)) out.push(p);
  return out;
}

/** A key given as a mask or as a list of pitch classes, as a mask. */
function keyMaskOf(key) {
  if (Array.isArray(key)) return key.reduce((m, pc) => m | bit(Math.trunc(pc)), 0);
  const n = Math.trunc(Number(key));
  return Number.isFinite(n) ? n & ALL : 0;
}

/**
 * Sets the chord's passing set from a key (a mask or a pitch-class list): the
 * key plus the chord's own notes, less every key note that a chromatic chord
 * tone a semitone away pushes out. So Am9 inside C major passes through F,
 * never F#. Changes the chord in place and returns it.
 */
export function keyPass(c, key) {
  const k = keyMaskOf(key);
  const cp = chordMask(c);
  let pass = k | cp;
  for (let p = 0; p < 12; p++) {
    if (!holds(k, p) || holds(cp, p)) continue;
    const up = p + 1;
    const down = p + 11;
    if ((holds(cp, up) && !holds(k, up)) || (holds(cp, down) && !holds(k, down))) pass &= ~bit(p);
  }
  c.passPcs = maskSet(pass);
  return c;
}

/**
 * The major key (tonic 0..11) a progression fits best, or null. Scores in
 * tenths so that ties are exact: +12 for a key note of the first chord, +10
 * for one of a later chord, -15 for a note outside, +5 when the first chord's
 * root is the tonic or its relative minor; ties go to the lower tonic, and a
 * key counts only when its score is above -1.
 */
export function progressionKey(chords) {
  const list = (chords || []).filter(Boolean);
  if (list.length === 0) return null;
  let best = null;
  let bestScore = -Infinity;
  for (let k = 0; k < 12; k++) {
    const key = majorKeyMask(k);
    let score = 0;
    list.forEach((c, i) => {
      for (const pc of chordPcs(c)) score += holds(key, pc) ? (i === 0 ? 12 : 10) : -15;
    });
    const r = list[0].root;
    if (r === k || r === mod(k + 9, 12)) score += 5;
    if (score > bestScore) {
      bestScore = score;
      best = k;
    }
  }
  return bestScore > -10 ? best : null;
}

/** Gives every chord of a progression its passing set from the progression's key, when it has one. */
export function annotateKey(chords) {
  const k = progressionKey(chords);
  if (k !== null) for (const c of chords) if (c) keyPass(c, majorKeyMask(k));
  return chords;
}

/**
 * Records a chord in the live key memory (changed in place and returned):
 * chords of fewer than three pitch classes and repeats of the newest entry
 * are left out; the newest eight are kept.
 */
export function rememberChord(history, c) {
  if (!c || !Array.isArray(c.tones) || c.tones.length === 0) return history;
  const pcs = chordPcs(c);
  if (pcs.length < 3) return history;
  const k = `${[...pcs].sort((a, b) => a - b).join(',')}/${c.root}`;
  const newest = history[history.length - 1];
  if (newest && newest.k === k) return history;
  history.push({ k, root: c.root, tones: pcs.map((pc) => mod(pc - c.root, 12)) });
  while (history.length > KEY_MEMORY) history.shift();
  return history;
}

/**
 * The 24 keys a live key is chosen from: each major key, then its relative
 * minor with the raised seventh (which may sound, but is no passing note),
 * held only when its tonic triad sounded.
 */
export const KEY_SCALES = Object.freeze(Array.from({ length: 24 }, (_, i) => {
  const k = i >> 1;
  const major = majorKeyMask(k);
  if (i % 2 === 0) return Object.freeze({ tonic: k, minor: false, fit: major, pass: major, triad: 0 });
  const r = mod(k + 9, 12);
  return Object.freeze({
    tonic: r, minor: true, fit: major | bit(r + 11), pass: major, triad: bit(r) | bit(r + 3) | bit(r + 7),
  });
}));

const entryMask = (h) => h.tones.reduce((m, t) => m | bit(h.root + t), 0);

/** When no key holds even the newest chord: weigh every remembered note, the newest four doubled. */
function scoredMajorKey(masks, roots) {
  const f = Math.max(0, masks.length - 4);
  let best = 0;
  let bestScore = -Infinity;
  for (let k = 0; k < 12; k++) {
    const key = majorKeyMask(k);
    let score = 0;
    masks.forEach((m, i) => {
      for (const p of maskSet(m)) {
        const v = holds(key, p) ? (i === f ? 12 : 10) : -15;
        score += i >= f ? 2 * v : v;
      }
    });
    if (roots[f] === k || roots[f] === mod(k + 9, 12)) score += 5;
    if (score > bestScore) {
      bestScore = score;
      best = k;
    }
  }
  return majorKeyMask(best);
}

/**
 * The live key as a mask of the notes passing notes may use, 0 for an empty
 * memory. The keys that hold the longest run of the newest chords all count,
 * and only the notes they share pass, so an undecided key never borrows a
 * note from the wrong one.
 */
export function liveKeyMask(history) {
  const list = Array.isArray(history) ? history : [];
  if (list.length === 0) return 0;
  const masks = list.map(entryMask);
  const roots = list.map((h) => h.root);

  let bestRun = 0;
  let shared = 0;
  for (const key of KEY_SCALES) {
    let run = 0;
    for (let i = masks.length - 1; i >= 0 && (masks[i] & ~key.fit) === 0; i--) run++;
    if (key.minor && !masks.slice(masks.length - run).some((m) => (m & key.triad) === key.triad)) run = 0;
    if (run < 1 || run < bestRun) continue;
    shared = run > bestRun ? key.pass : shared & key.pass;
    bestRun = run;
  }
  return bestRun >= 1 ? shared : scoredMajorKey(masks, roots);
}

/** The live key mask, or null when the memory decides none. */
export function liveKey(history) {
  return liveKeyMask(history) || null;
}

/**
 * A held chord as the processor forms it: named, remembered (when a history
 * is given), then given the passing set of the key in use, which is the key
 * mask given when not 0, else the history's live key. Returns { chord, key }
 * with chord null for no notes.
 */
export function formChord(notes, history, keyMask = 0) {
  const chord = detectChord(notes);
  if (history) rememberChord(history, chord);
  const n = Math.trunc(Number(keyMask));
  const given = Number.isFinite(n) ? Math.min(ALL, Math.max(0, n)) : 0;
  const key = given !== 0 ? given : liveKeyMask(history);
  if (chord && key !== 0) keyPass(chord, key);
  return { chord, key };
}
