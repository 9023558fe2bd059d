// Chord ideas: more interesting chords in place of one of the four typed
// progression chords — colour in the key, chords that share notes, basses,
// borrowed chords, pulls and mediants — and the order they are offered in.
// Pure: the band on the page (panels/chordIdeas.js) shows and tries them.

import { parseChord, INVALID, chordPcs } from './chords.js';
import { progressionKey, annotateKey, majorKeyMask } from './keys.js';
import { mod } from './math.js';
import { wpick } from './rng.js';

const ROOTS = Object.freeze(['C', 'C#', 'D', 'Eb', 'E', 'F', 'F#', 'G', 'Ab', 'A', 'Bb', 'B']);
const MAJOR_STEPS = Object.freeze([0, 2, 4, 5, 7, 9, 11]);
const SWAP_Q = Object.freeze(['maj7', 'm7', 'm7', 'maj7', '7', 'm7', 'm7b5']);

/** Level weights, rows by the chosen level (Mild, Colourful, Bold), columns by an offer's level. */
export const LVL_W = Object.freeze([Object.freeze([1, 0.25, 0]), Object.freeze([1, 1, 0.45]), Object.freeze([0.45, 0.9, 1.3])]);
export const LEVEL_NAMES = Object.freeze(['Mild', 'Colourful', 'Bold']);

const nameOf = (root, quality, bass = null) => `${ROOTS[mod(root, 12)]}${quality}${bass === null ? '' : `/${ROOTS[mod(bass, 12)]}`}`;
const chordOf = (text) => {
  const c = parseChord(text);
  return c && c !== INVALID ? c : null;
};

/**
 * The key of four chords: { tonic, minor, pcs } or null. The major tonic t is
 * the progression's key; it is minor when the first chord is minor (not maj)
 * and rooted on t + 9, the tonic then t + 9.
 */
export function keyOf(texts) {
  const chords = texts.map(chordOf);
  if (chords.some((c) => !c)) return null;
  const t = progressionKey(chords);
  if (t === null) return null;
  const first = chords[0];
  const q = String(first.q || '');
  const minor = q.startsWith('m') && !q.startsWith('maj') && first.root === mod(t + 9, 12);
  const mask = majorKeyMask(t);
  const pcs = [];
  for (let p = 0; p < 12; p++) if (mask & (1 << p)) pcs.push(p);
  return { major: t, tonic: minor ? mod(t + 9, 12) : t, minor, pcs };
}

const tonesMod = (c) => new Set(c.tones.map((x) => mod(x, 12)));

/**
 * The offers for box i of four chord texts, in table order: [{ to, why, lvl }].
 * None unless all four are chords with a key.
 */
export function cands(texts, i) {
  if (!Array.isArray(texts) || texts.length !== 4) return [];
  const key = keyOf(texts);
  if (!key) return [];
  const chords = annotateKey(texts.map(chordOf));
  const c = chords[i];
  const n = chords[(i + 1) % 4];
  const p = chords[(i + 3) % 4];
  const r = c.root;
  const t = key.major;
  const K = new Set(key.pcs);
  const inKey = (...xs) => xs.every((x) => K.has(mod(r + x, 12)));
  const tones = tonesMod(c);
  const major = tones.has(4) && tones.has(7);
  const minor = tones.has(3) && tones.has(7) && !tones.has(4);
  const dominant = tones.has(4) && tones.has(10);
  const d = mod(r - t, 12);
  const out = [];
  const add = (to, why, lvl) => out.push({ to, why, lvl });
  const on = (q) => nameOf(r, q);

  // Colour.
  if (major) {
    if (inKey(11)) add(on('maj7'), 'dreamy maj7', 0);
    if (inKey(2)) add(on('add9'), 'open add9', 0);
    if (inKey(9)) add(on('6'), 'warm 6th', 0);
    if (inKey(2, 9)) add(on('6/9'), 'lush 6/9', 0);
    if (inKey(11, 2)) add(on('maj9'), 'silky maj9', 0);
    if (inKey(2)) add(on('sus2'), 'airy sus2', 0);
    if (inKey(5)) add(on('sus4'), 'suspended', 0);
    if (inKey(10, 5)) add(on('7sus4'), 'floating 7sus4', 1);
  }
  if (minor) {
    if (inKey(10)) add(on('m7'), 'smooth m7', 0);
    if (inKey(2)) add(on('madd9'), 'moody add9', 0);
    if (inKey(10, 2)) add(on('m9'), 'deep m9', 0);
    if (inKey(10, 2, 5)) add(on('m11'), 'airy 11th', 0);
    if (inKey(9)) add(on('m6'), 'noir m6', 1);
    if (inKey(2)) add(on('sus2'), 'open sus2', 0);
    add(on('m(maj7)'), 'spy-movie minor-major 7th', 2);
  }
  if (dominant) {
    add(on('9'), 'funky 9th', 0);
    add(on('7sus4'), 'hangs before it resolves', 0);
  }

  // Swaps: the key's seventh chords that share notes with this one.
  const own = new Set(chordPcs(c));
  for (let j = 0; j < 7; j++) {
    const root = mod(t + MAJOR_STEPS[j], 12);
    if (root === r) continue;
    const swap = chordOf(nameOf(root, SWAP_Q[j]));
    if (!swap) continue;
    const k = chordPcs(swap).filter((pc) => own.has(pc)).length;
    if (k >= 2) add(swap.name, `shares ${k} notes`, k >= 3 ? 0 : 1);
  }

  // Basses.
  if (c.bass === null || c.bass === undefined) {
    if (major || minor) {
      add(`${c.name}/${ROOTS[mod(r + (major ? 4 : 3), 12)]}`, '3rd in the bass: smoother line', 1);
      add(`${c.name}/${ROOTS[mod(r + 7, 12)]}`, '5th in the bass', 1);
    }
    if (n.root !== r) add(`${c.name}/${ROOTS[mod(p.root, 12)]}`, 'pedal: the bass stays put', 1);
  }

  // Borrowed chords.
  if (!key.minor) {
    if (d === 5 && major) {
      add(on('m'), 'borrowed iv: bittersweet', 2);
      add(on('m6'), 'borrowed iv6: film-score sigh', 2);
    }
    if (d === 7 && major) add(nameOf(t + 10, ''), 'bVII instead of V: rock / mixolydian', 2);
    if (d === 9 && minor) add(nameOf(t + 8, 'maj7'), 'bVI: epic lift', 2);
    if (d === 4 && minor) add(nameOf(t + 3, 'maj7'), 'bIII: borrowed brightness', 2);
    if (d === 0 && major) add(on('m9'), 'tonic goes minor: sudden shade', 2);
  } else {
    const m = mod(r - key.tonic, 12);
    if (m === 5 && minor) add(on('7'), 'Dorian IV: lifts the minor', 2);
    if (m === 7 && minor) add(on('7'), 'harmonic V7: pulls home hard', 2);
    if (m === 0 && minor) {
      add(nameOf(key.tonic + 1, 'maj7', r), 'Phrygian bII over the root: dark', 2);
      add(on('m6'), 'Dorian 6th: hopeful minor', 1);
    }
  }

  // Pulls into the next chord.
  if (n.root !== r) {
    add(nameOf(n.root + 7, '7'), `V7 of ${n.name}: pulls into it`, 2);
    add(nameOf(n.root + 1, '7'), `tritone sub: slides into ${n.name}`, 2);
  }
  if (dominant) add(nameOf(r + 6, '7'), 'tritone sub', 2);

  // Mediants.
  if (major) {
    add(nameOf(r + 4, ''), 'chromatic mediant: cinematic', 2);
    add(nameOf(r - 4, ''), 'chromatic mediant: dark turn', 2);
  }
  if (minor) add(nameOf(r + 8, 'maj7'), 'lowered mediant: wistful', 2);

  // Only chords, each pitch-class set and bass once; the chord itself counts as seen.
  const seen = new Set([soundKey(c)]);
  return out.filter((o) => {
    const oc = chordOf(o.to);
    if (!oc) return false;
    const k = soundKey(oc);
    if (seen.has(k)) return false;
    seen.add(k);
    return true;
  });
}

function soundKey(c) {
  return `${chordPcs(c).slice().sort((a, b) => a - b).join(',')}/${c.bass ?? ''}`;
}

/**
 * The next offer for a box: those not yet in `history` first (all again once
 * every one was shown), weighted by the level weights. Returns the offer or
 * null (none, or every weight 0).
 */
export function nextOffer(offers, history, level, r) {
  if (!offers.length) return null;
  const w = LVL_W[Math.min(2, Math.max(0, Math.trunc(Number(level)) || 0))] || LVL_W[1];
  const shown = new Set(history.map((o) => o.to));
  let pool = offers.filter((o) => !shown.has(o.to) && w[o.lvl] > 0);
  if (!pool.length) pool = offers.filter((o) => w[o.lvl] > 0);
  if (!pool.length) return null;
  return wpick(pool, pool.map((o) => w[o.lvl]), r);
}

/** The beat length for the playing card's pulse: 60 / tempo (40..240, 122 when unset), three decimals. */
export function beatSeconds(bpm) {
  const n = Number(bpm);
  const t = Number.isFinite(n) && n > 0 ? Math.min(240, Math.max(40, n)) : 122;
  return `${(60 / t).toFixed(3)}s`;
}
