// The song layout: parts of sections and rests with their lengths, the
// templates, and the texts that name lengths and positions. Pure data rules,
// shared by the page state's mender and the song row.
//
// Developer notes (readings of the length and position texts):
// - With beats, both forms name the bars in full ("8 bars 2 beats"): the
//   short form's lone number only stands for whole bars.
// - A position is counted from 1 (bar 3.75 is "bar 3 beat 4"); a position
//   whose beats round up to a whole bar reads as the next bar line.

/** The five sections: id, label and what each does to the idea. */
export const SECS = Object.freeze([
  Object.freeze({ id: 'intro', label: 'Intro', desc: 'Sparse and gentle: fewer notes, no stutters or ghosts' }),
  Object.freeze({ id: 'verse', label: 'Verse', desc: 'The idea itself, a little softer and with no effects, so it leaves room for vocals' }),
  Object.freeze({ id: 'build', label: 'Build', desc: 'Rising into the chorus: stutters, busier bars 5-8 and a riser at the end' }),
  Object.freeze({ id: 'chorus', label: 'Chorus', desc: 'Wider and stronger: an octave more range, accents up high in bars 5-6' }),
  Object.freeze({ id: 'break', label: 'Break', desc: 'Space: only the strong hits, held, with echo throws' }),
]);

export const SEC_IDS = Object.freeze(SECS.map((s) => s.id));

/** The silent part. */
export const SONG_REST = 'rest';
export const SONG_REST_N = 'Rest';

export const SONG_MIN = 0.25;
export const SONG_MAX = 32;
/** Lengths a click steps through. */
export const SONG_LENS = Object.freeze([4, 8, 16, 32]);
/** Most parts a layout holds, and most parts that are not rests. */
export const SONG_PARTS_MAX = 32;
export const SONG_PLAY_MAX = 24;

const tpl = (...parts) => Object.freeze(parts.map((p) => Object.freeze(p)));

export const SONG_TPL = Object.freeze({
  classic: tpl(['intro', 8], ['verse', 8], ['build', 8], ['chorus', 8], ['break', 8], ['build', 8], ['chorus', 8]),
  pop: tpl(['intro', 8], ['verse', 16], ['chorus', 8], ['verse', 16], ['chorus', 8], ['break', 8], ['chorus', 16]),
  house: tpl(['intro', 16], ['build', 8], ['chorus', 16], ['break', 16], ['build', 8], ['chorus', 16]),
  short: tpl(['verse', 8], ['chorus', 8], ['verse', 8], ['chorus', 8]),
});

/** The default layout. */
export const SONG = SONG_TPL.classic;

/** Loudness of each section by bar b (0-7), as a velocity scale. */
export const SEC_VEL = Object.freeze({
  intro: () => 0.8,
  verse: () => 0.92,
  build: (b) => 0.78 + (0.3 * b) / 7,
  chorus: () => 1.05,
  break: () => 0.84,
});

/** A length in bars: finite, 0.25 to 32, a whole number of beats. */
export function songLenOk(n) {
  if (typeof n !== 'number' || !Number.isFinite(n) || n < SONG_MIN - 1e-9 || n > SONG_MAX + 1e-9) return false;
  return Math.abs(n * 4 - Math.round(n * 4)) <= 1e-9;
}

const partOk = (p) => Array.isArray(p) && (SEC_IDS.includes(p[0]) || p[0] === SONG_REST) && songLenOk(p[1]);

/**
 * A stored layout with only its valid parts (a known id and a valid length,
 * snapped to whole beats), at most 32 of them and 24 that are not rests;
 * undefined when it is no list.
 */
export function songParts(v) {
  if (!Array.isArray(v)) return undefined;
  const out = [];
  let playing = 0;
  for (const p of v.slice(0, 4096)) {
    if (out.length >= SONG_PARTS_MAX) break;
    // Older states may hold a length as text.
    const part = Array.isArray(p) && typeof p[1] === 'string' && p[1].trim() !== '' ? [p[0], Number(p[1])] : p;
    if (!partOk(part)) continue;
    if (part[0] !== SONG_REST) {
      if (playing >= SONG_PLAY_MAX) continue;
      playing++;
    }
    out.push([part[0], Math.round(part[1] * 4) / 4]);
  }
  return out;
}

const copyLayout = (parts) => parts.map((p) => [p[0], p[1]]);

/** The layout in use: the user's valid parts when their song is on and plays something, else the default. */
export function songLayout(on, song) {
  if (!on) return copyLayout(SONG);
  const parts = songParts(song) || [];
  return parts.some((p) => p[0] !== SONG_REST) ? parts : copyLayout(SONG);
}

/** The layout's length in bars. */
export function songBars(layout) {
  return (Array.isArray(layout) ? layout : SONG).reduce((n, p) => n + (Array.isArray(p) && Number.isFinite(p[1]) ? p[1] : 0), 0);
}

const plural = (n, word) => `${n} ${word}${n > 1 ? 's' : ''}`;

function barsBeats(n) {
  let b = Math.floor(n + 1e-9);
  let q = Math.round((n - b) * 4);
  if (q >= 4) {
    b += 1;
    q = 0;
  }
  return { b, q };
}

/** A length as text: "8 bars" (short: "8"), "1 beat", "8 bars 2 beats". */
export function songLenTxt(n, long) {
  const { b, q } = barsBeats(Number(n) || 0);
  if (!q) return long ? plural(b, 'bar') : String(b);
  return `${b ? `${plural(b, 'bar')} ` : ''}${plural(q, 'beat')}`;
}

/** A position in bars as text: "bar 3", or "bar 3 beat 4" off the bar line. */
export function songPosTxt(at) {
  const { b, q } = barsBeats(Number(at) || 0);
  return q ? `bar ${b} beat ${q + 1}` : `bar ${b}`;
}

/** The label of a part id: a section's, "Rest", or the id itself. */
export function songName(id) {
  if (id === SONG_REST) return SONG_REST_N;
  const sec = SECS.find((s) => s.id === id);
  return sec ? sec.label : String(id);
}
