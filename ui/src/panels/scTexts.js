// What the side chain hears and how it is fixed, as texts: chord ids and names, the
// whole-song and spot fix tables and the heard timeline. The readers follow the
// processor's exactly (a shared table checks it), so a text read and written back
// here is the text the processor would write.

export const SC_ROOTS = ['C', 'C#', 'D', 'Eb', 'E', 'F', 'F#', 'G', 'Ab', 'A', 'Bb', 'B'];
const QUAL_TEXT = ['', 'm', '7', 'maj7', 'm7'];
const QUAL_TONES = [[0, 4, 7], [0, 3, 7], [0, 4, 7, 10], [0, 4, 7, 11], [0, 3, 7, 10]];

export const SC_CHORDS = 60;
export const SC_AS_HEARD = 60; // a spot fix that plays what is heard, without the whole-song fix
export const HALF_BARS = 1024;

const isChordId = (id) => Number.isInteger(id) && id >= 0 && id < SC_CHORDS;

/** "C", "C#m", "D7", "Ebmaj7", "Em7"…; empty for anything but a chord id. */
export function scName(id) {
  return isChordId(id) ? SC_ROOTS[Math.floor(id / 5)] + QUAL_TEXT[id % 5] : '';
}

/** The chord's pitch classes. */
export function scNotes(id) {
  if (!isChordId(id)) return [];
  const root = Math.floor(id / 5);
  return QUAL_TONES[id % 5].map((t) => (root + t) % 12);
}

/** The other chords that share at least 3 pitch classes with h, or 2 and its root. */
export function closeTo(h) {
  const mine = new Set(scNotes(h));
  const out = [];
  for (let c = 0; c < SC_CHORDS; c++) {
    if (c === h) continue;
    const shared = scNotes(c).filter((p) => mine.has(p)).length;
    if (shared >= 3 || (shared >= 2 && Math.floor(c / 5) === Math.floor(h / 5))) out.push(c);
  }
  return out;
}

/** A run of digits as its value, saturated so no length wraps into range; −1 when it
    is empty, holds anything else or is longer than maxDigits. */
function digitRun(run, maxDigits) {
  if (run.length === 0 || run.length > maxDigits || !/^[0-9]+$/.test(run)) return -1;
  let v = 0;
  for (const c of run) v = Math.min(1000000, v * 10 + (c.charCodeAt(0) - 48));
  return v;
}

/** Every well-formed "a:b" piece of the text, in order (a later pair replaces an earlier). */
function readPairs(text, maxA, maxB, keep) {
  const table = new Map();
  if (typeof text !== 'string') return table;
  for (const piece of text.split(',')) {
    const colon = piece.indexOf(':');
    if (colon < 0) continue;
    const a = digitRun(piece.slice(0, colon), maxA);
    const b = digitRun(piece.slice(colon + 1), maxB);
    if (a >= 0 && b >= 0 && keep(a, b)) table.set(a, b);
  }
  return table;
}

function pairsText(table) {
  return [...table.entries()].sort((x, y) => x[0] - y[0]).map(([a, b]) => `${a}:${b}`).join(',');
}

/** Whole-song fixes: heard chord id → chord id to play, both below 60 and different. */
export const readScFix = (text) => readPairs(text, Infinity, Infinity, (a, b) => a < SC_CHORDS && b < SC_CHORDS && a !== b);
/** Spot fixes: half bar below 1024 → chord id up to 60 (60 plays as heard). */
export const readSpot = (text) => readPairs(text, 5, 3, (a, b) => a < HALF_BARS && b <= SC_AS_HEARD);
export const scFixText = pairsText;
export const spotText = pairsText;

/** The heard timeline: per half bar the chord id heard (−1 none) and whether it was
    heard on an earlier play only ("~"). Items outside 0..59 read as nothing. */
export function readHeard(text) {
  const ids = [];
  const old = [];
  if (typeof text !== 'string' || text === '') return { ids, old };
  for (const item of text.split(',').slice(0, HALF_BARS)) {
    const earlier = item.startsWith('~');
    const digits = earlier ? item.slice(1) : item;
    const id = /^[0-9]{1,2}$/.test(digits) ? Number(digits) : -1;
    ids.push(isChordId(id) ? id : -1);
    old.push(isChordId(id) && earlier);
  }
  return { ids, old };
}

/** "Bar 3" or "Bar 3, 2nd half". */
export function halfBarName(h) {
  return `Bar ${Math.floor(h / 2) + 1}${h % 2 ? ', 2nd half' : ''}`;
}

/** How sure the listener is, in the status line's words. */
export function confWord(conf) {
  const c = Number.isFinite(conf) ? conf : 0;
  return c >= 0.8 ? 'sure' : c >= 0.7 ? 'fair' : 'unsure';
}
