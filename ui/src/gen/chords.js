// Page chords: building, parsing typed symbols and naming held notes. The
// processor names held notes by the same rules, so detectChord here and there
// must give the same root, tones, scale and name for the same notes.
//
// A chord is { root, q, tones, scale, name, bass, passPcs? }: root a pitch
// class, q a quality key of QUAL ("?" for an unnamed note set), tones
// ascending semitones above the root, scale seven offsets, bass a pitch class
// or null, passPcs the pitch classes passing notes may use (set by the key).

import { NAMES, NOTE_IX, QUAL, DETECT_ORDER, ALIAS, SCALES } from './chordTables.js';
import { mod } from './math.js';

/** What parseChord gives for text that is not a chord (distinct from null, "no chord"). */
export const INVALID = Object.freeze({ invalid: true });

const has = (table, key) => Object.prototype.hasOwnProperty.call(table, key);

/** Notes looked at when naming held notes, as in the processor. */
const MAX_NOTES = 128;
/** An unnamed note set keeps the distances within two octaves of its lowest note. */
const UNNAMED_SPAN = 24;

/** The chord scale of a quality: locrian, harmonic minor, dorian, aeolian, mixolydian or ionian. */
export function scaleFor(q) {
  const s = typeof q === 'string' ? q : '';
  if (s === 'm7b5' || s.startsWith('dim')) return SCALES.loc;
  if (s === 'mmaj7') return SCALES.harm;
  if (s === '7' || s === '9') return SCALES.mix;
  if (s.startsWith('m') && !s.startsWith('maj')) {
    return s.includes('7') || s.includes('9') || s.includes('11') ? SCALES.dor : SCALES.aeo;
  }
  return s.includes('sus') ? SCALES.mix : SCALES.ion;
}

/** A chord of a known quality on a root, named root + quality text, no bass. */
export function mkChord(root, q) {
  const r = mod(Math.trunc(Number(root)) || 0, 12);
  const quality = has(QUAL, q) ? q : '';
  return {
    root: r,
    q: quality,
    tones: QUAL[quality].slice(),
    scale: scaleFor(quality).slice(),
    name: NAMES[r] + quality,
    bass: null,
  };
}

function sortUnique(values) {
  return [...new Set(values)].sort((a, b) => a - b);
}

/**
 * Voices a slash chord as an inversion over a bass pitch class: tones below
 * the bass move up an octave, and the bass joins the tones when it is not one.
 * Changes the chord in place and returns it.
 */
export function applyBass(c, bass) {
  const b = mod(Math.trunc(Number(bass)) - c.root, 12);
  if (!Number.isFinite(b) || b === 0) return c;
  const isTone = c.tones.some((t) => mod(t, 12) === b);
  const tones = c.tones.map((t) => (t < b ? t + 12 : t));
  if (!isTone) tones.push(b);
  c.tones = sortUnique(tones);
  c.bass = mod(c.root + b, 12);
  return c;
}

/** Pitch class of a spelled note: a letter (either case) and an optional #, ♯, b or ♭. */
export function spelledPc(letter, accidental = '') {
  const v = NOTE_IX[String(letter).toUpperCase()];
  if (v === undefined) return null;
  const shift = accidental === '#' || accidental === '♯' ? 1 : accidental === 'b' || accidental === '♭' ? -1 : 0;
  return mod(v + shift, 12);
}

const CHORD_TEXT = /^([A-Ga-g])([#b♯♭]?)([^/]*)(?:\/([A-Ga-g])([#b♯♭]?))?$/u;
const MINOR_MAJOR_SEVENTH = /^m(?:(?:maj7|Maj7|M7)|\((?:maj7|Maj7|M7)\))$/;

/** The quality key of a typed quality text, or null when it names none. */
function qualityOf(text) {
  let q = text.trim();
  if (MINOR_MAJOR_SEVENTH.test(q)) q = 'mmaj7';
  if (has(ALIAS, q)) q = ALIAS[q];
  return has(QUAL, q) ? q : null;
}

/**
 * The chord of a typed symbol such as "Am7", "F#m7b5" or "G/B": null for
 * empty text, INVALID for text that is no chord. The name is the typed text
 * without white space.
 */
export function parseChord(text) {
  const s = String(text ?? '').trim();
  if (s === '') return null;
  const m = CHORD_TEXT.exec(s);
  if (!m) return INVALID;
  const q = qualityOf(m[3]);
  if (q === null) return INVALID;
  const c = mkChord(spelledPc(m[1], m[2]), q);
  if (m[4] !== undefined) applyBass(c, spelledPc(m[4], m[5]));
  c.name = s.replace(/\s+/gu, '');
  return c;
}

function qualityMask(q) {
  let mask = 0;
  for (const t of QUAL[q]) mask |= 1 << mod(t, 12);
  return mask;
}

const DETECT_MASKS = DETECT_ORDER.map((q) => [q, qualityMask(q)]);

/** Held notes as the processor reads them: at most 128, whole, within MIDI, ascending. */
function heldNotes(notes) {
  const list = Array.isArray(notes) ? notes.slice(0, MAX_NOTES) : [];
  return list
    .map(Number)
    .filter(Number.isFinite)
    .map((n) => Math.min(127, Math.max(0, Math.trunc(n))))
    .sort((a, b) => a - b);
}

/**
 * Names the chord of MIDI notes (any order): null for no notes. The notes are
 * sorted first, so the bass is the lowest note and leads the candidate roots;
 * the first quality (in DETECT_ORDER) whose tones are exactly the held pitch
 * classes names the chord. A set no quality fits plays as it lies above its
 * lowest note, named after the bass with "?".
 */
export function detectChord(notes) {
  const sorted = heldNotes(notes);
  if (sorted.length === 0) return null;

  const classes = [];
  for (const n of sorted) if (!classes.includes(n % 12)) classes.push(n % 12);
  const bass = classes[0];

  for (const root of classes) {
    let intervals = 0;
    for (const pc of classes) intervals |= 1 << mod(pc - root, 12);
    const fit = DETECT_MASKS.find(([, mask]) => mask === intervals);
    if (!fit) continue;
    const c = mkChord(root, fit[0]);
    if (root !== bass) {
      c.name += `/${NAMES[bass]}`;
      applyBass(c, bass);
    }
    return c;
  }

  const tones = sortUnique(sorted.map((n) => n - sorted[0]).filter((d) => d < UNNAMED_SPAN));
  return {
    root: bass,
    q: '?',
    tones: tones.length ? tones : [0],
    scale: SCALES.ion.slice(),
    name: `${NAMES[bass]}?`,
    bass: null,
  };
}

/** The chord's distinct pitch classes, in tone order. */
export function chordPcs(c) {
  const out = [];
  for (const t of c.tones) {
    const pc = mod(c.root + t, 12);
    if (!out.includes(pc)) out.push(pc);
  }
  return out;
}

/** The chord's pitch classes as a 12-bit mask (bit p = pitch class p). */
export function chordMask(c) {
  let mask = 0;
  for (const pc of chordPcs(c)) mask |= 1 << pc;
  return mask;
}
