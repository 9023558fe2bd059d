// The page's chord vocabulary: note names, qualities with their spellings,
// chord scales and the example progressions. The processor carries the same
// tables; the quality order of DETECT_ORDER is the order in which both sides
// try qualities when naming held notes, so it must never change.

/** Pitch-class names, C = 0. */
export const NAMES = Object.freeze(['C', 'C#', 'D', 'Eb', 'E', 'F', 'F#', 'G', 'Ab', 'A', 'Bb', 'B']);

/** Letter values of spelled notes. */
export const NOTE_IX = Object.freeze({ C: 0, D: 2, E: 4, F: 5, G: 7, A: 9, B: 11 });

const freezeRows = (rows) => Object.freeze(
  Object.fromEntries(Object.entries(rows).map(([k, v]) => [k, Object.freeze(v)])),
);

/** Qualities and their tones (semitones above the root; ninths 14, elevenths 17). */
export const QUAL = freezeRows({
  '': [0, 4, 7],
  m: [0, 3, 7],
  7: [0, 4, 7, 10],
  maj7: [0, 4, 7, 11],
  m7: [0, 3, 7, 10],
  6: [0, 4, 7, 9],
  m6: [0, 3, 7, 9],
  9: [0, 4, 7, 10, 14],
  maj9: [0, 4, 7, 11, 14],
  m9: [0, 3, 7, 10, 14],
  m11: [0, 3, 7, 10, 14, 17],
  add9: [0, 4, 7, 14],
  madd9: [0, 3, 7, 14],
  sus2: [0, 2, 7],
  sus4: [0, 5, 7],
  '7sus4': [0, 5, 7, 10],
  dim: [0, 3, 6],
  dim7: [0, 3, 6, 9],
  m7b5: [0, 3, 6, 10],
  aug: [0, 4, 8],
  mmaj7: [0, 3, 7, 11],
  '6/9': [0, 4, 7, 9, 14],
});

/** The order in which naming tries the qualities: simple chords before extended ones. */
export const DETECT_ORDER = Object.freeze([
  '', 'm', '7', 'maj7', 'm7', 'sus2', 'sus4', 'dim', 'aug', '6', 'm6', '9', 'maj9', 'm9',
  'add9', 'madd9', '7sus4', 'm7b5', 'dim7', 'mmaj7', '6/9', 'm11',
]);

/** Other spellings of a quality. */
export const ALIAS = Object.freeze({
  maj: '', M: '', min: 'm', '-': 'm',
  M7: 'maj7', Maj7: 'maj7', ma7: 'maj7', min7: 'm7', '-7': 'm7',
  sus: 'sus4', M9: 'maj9', Maj9: 'maj9', min9: 'm9',
  '°': 'dim', o: 'dim', 'ø': 'm7b5', '+': 'aug', 2: 'sus2', 4: 'sus4', 69: '6/9',
});

/** Chord scales as offsets from the root. */
export const SCALES = freezeRows({
  ion: [0, 2, 4, 5, 7, 9, 11],
  dor: [0, 2, 3, 5, 7, 9, 10],
  aeo: [0, 2, 3, 5, 7, 8, 10],
  mix: [0, 2, 4, 5, 7, 9, 10],
  loc: [0, 1, 3, 5, 6, 8, 10],
  harm: [0, 2, 3, 5, 7, 8, 11],
  lyd: [0, 2, 4, 6, 7, 9, 11],
});

export const MAJOR = SCALES.ion;

/** The example progressions offered in the chords panel; the first is a new page's. */
export const PRESETS = Object.freeze([
  { label: 'Deep house · Am9  Fmaj7  Cmaj7  G6', chords: ['Am9', 'Fmaj7', 'Cmaj7', 'G6'] },
  { label: 'Melodic house · Fm9  Dbmaj7  Abmaj7  Eb', chords: ['Fm9', 'Dbmaj7', 'Abmaj7', 'Eb'] },
  { label: 'Organic house · Dm7  Am7  Bbmaj7  C', chords: ['Dm7', 'Am7', 'Bbmaj7', 'C'] },
  { label: 'Atmospheric pop · C  G/B  Am  F', chords: ['C', 'G/B', 'Am', 'F'] },
  { label: 'Dark & driving · Em9  Cmaj7  G  D', chords: ['Em9', 'Cmaj7', 'G', 'D'] },
  { label: 'Two-chord hypnotic · Gm9  Ebmaj7', chords: ['Gm9', 'Ebmaj7', '', ''] },
].map((p) => Object.freeze({ label: p.label, chords: Object.freeze(p.chords) })));
