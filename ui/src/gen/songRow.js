// The rules of the "Your song" row, apart from the page: what a click, a
// Shift-click, the wheel and the keys do to a layout, what each chip says,
// the templates the Layout button steps through, the texts under the row and
// where the song's play head stands. Texts name the host "Logic"; the page
// puts the running host's name in.

import {
  SECS, SEC_IDS, SONG_REST, SONG_MIN, SONG_MAX, SONG_LENS, SONG_TPL, SONG_PARTS_MAX, SONG_PLAY_MAX,
  songBars, songLenTxt, songPosTxt, songName,
} from './song.js';

/** "+ Part" adds while the layout has fewer parts than this; "+ Rest" while fewer than SONG_PARTS_MAX. */
export const SONG_ADD_MAX = SONG_PLAY_MAX;
/** Below this window width the chips and buttons take their short forms. */
export const NARROW_PX = 1100;

/** The templates in the order the Layout button steps through them. */
export const TPL_ORDER = Object.freeze([
  Object.freeze({ id: 'pop', name: 'Pop' }),
  Object.freeze({ id: 'house', name: 'House' }),
  Object.freeze({ id: 'short', name: 'Short' }),
  Object.freeze({ id: 'classic', name: 'Default' }),
]);

/** The part kinds a Shift-click steps through. */
export const PART_ORDER = Object.freeze([...SEC_IDS, SONG_REST]);

const copy = (layout) => layout.map((p) => [p[0], p[1]]);
const quarter = (n) => Math.round(n * 4) / 4;
const playingCount = (layout) => layout.filter((p) => p[0] !== SONG_REST).length;

/** The click length after n: the next of 4, 8, 16, 32 above it, wrapping to 4. */
export function nextLen(n) {
  const next = SONG_LENS.find((l) => l > n + 1e-9);
  return next === undefined ? SONG_LENS[0] : next;
}

/** Length n one bar (or, `beat`, one beat) longer (dir 1) or shorter (dir −1), on whole beats within 0.25..32. */
export function stepLen(n, dir, beat) {
  const by = (beat ? 0.25 : 1) * (dir < 0 ? -1 : 1);
  return Math.min(SONG_MAX, Math.max(SONG_MIN, quarter(n + by)));
}

/** A copy of the layout with part k's length set by `fn(old length)`. */
export function withLen(layout, k, fn) {
  const out = copy(layout);
  if (out[k]) out[k][1] = fn(out[k][1]);
  return out;
}

/**
 * A copy with part k changed to the next kind (Rest = silence). A rest does
 * not become a part when the layout already plays as many parts as it may.
 */
export function nextPart(layout, k) {
  const out = copy(layout);
  if (!out[k]) return out;
  const id = PART_ORDER[(PART_ORDER.indexOf(out[k][0]) + 1) % PART_ORDER.length];
  if (out[k][0] === SONG_REST && id !== SONG_REST && playingCount(out) >= SONG_PLAY_MAX) return out;
  out[k][0] = id;
  return out;
}

/** A copy without part k; the only part is never removed. */
export function removePart(layout, k) {
  if (layout.length <= 1 || !layout[k]) return copy(layout);
  return copy(layout).filter((_, j) => j !== k);
}

/** "+ Part": a Chorus of 8 bars, or a Verse after a Chorus; null when the layout is full. */
export function addPart(layout) {
  if (layout.length >= SONG_ADD_MAX) return null;
  const last = layout[layout.length - 1];
  return [...copy(layout), [last && last[0] === 'chorus' ? 'verse' : 'chorus', 8]];
}

/** "+ Rest": a one-bar rest; null when the layout is full. */
export function addRest(layout) {
  if (layout.length >= SONG_PARTS_MAX) return null;
  return [...copy(layout), [SONG_REST, 1]];
}

const same = (a, b) => a.length === b.length && a.every((p, k) => p[0] === b[k][0] && Math.abs(p[1] - b[k][1]) < 1e-9);

/** The template the layout equals ({ id, name }), or null. */
export function tplOf(layout) {
  return TPL_ORDER.find((t) => same(layout, SONG_TPL[t.id])) || null;
}

/** The template the Layout button sets next: the one after the template the layout equals, Pop when none. */
export function tplNext(layout) {
  const now = tplOf(layout);
  return now ? TPL_ORDER[(TPL_ORDER.indexOf(now) + 1) % TPL_ORDER.length] : TPL_ORDER[0];
}

/** The parts of a layout as "Intro 8, Verse 16". */
export const partsText = (layout) => layout.map((p) => `${songName(p[0])} ${songLenTxt(p[1], false)}`).join(', ');

/** The Layout button's label and tip. */
export function tplButton(layout, narrow) {
  const now = tplOf(layout);
  const next = tplNext(layout);
  return {
    label: now && !narrow ? `Layout: ${now.name}` : 'Layout',
    tip: `Start from a common layout. Next: ${next.name} (${partsText(SONG_TPL[next.id])})`,
  };
}

const FRACTION = ['', '¼', '½', '¾'];
/** Whole bars with ¼, ½ or ¾. */
export function shortLen(n) {
  const b = Math.floor(n + 1e-9);
  const q = Math.round((n - b) * 4);
  if (q >= 4) return String(b + 1);
  return `${b || (q ? '' : '0')}${FRACTION[q]}`;
}

/** Each part's start, in bars from the song's start. */
export function partStarts(layout) {
  const out = [];
  let pos = 0;
  for (const p of layout) {
    out.push(pos);
    pos += p[1];
  }
  return out;
}

/**
 * What chip k shows: { text, pos } (pos: its start position, or '' when the
 * chip is too small for it), and its tip. `start` is the host bar the song
 * starts on; `drag` says whether a part can be dragged out (in the plug-in).
 */
export function chipView(layout, k, start, narrow, drag = true) {
  const [id, n] = layout[k];
  const name = songName(id);
  const letter = name.charAt(0);
  const rest = id === SONG_REST;
  const at = start + partStarts(layout)[k];
  let text;
  let pos = '';
  if (n < 2) {
    text = rest && !narrow ? name : letter;
    if (n < 1) text += ` ${Math.round(n * 4)}b`;
  } else {
    text = narrow ? `${letter} ${shortLen(n)}` : `${name} ${songLenTxt(n, false)}`;
    // A narrow window keeps the row to one line: the position is in the tip.
    pos = narrow ? '' : songPosTxt(at);
  }
  let tip = `${name}, ${songLenTxt(n, true)}: Logic ${songPosTxt(at)}`;
  if (n > SONG_MIN + 1e-9) tip += ` to ${songPosTxt(at + n - 0.25)}`;
  tip += '. Click: 4, 8, 16 or 32 bars. Up/Down arrow or mouse wheel: one bar more or less; with Shift, one beat (1 beat to 32 bars). Shift-click: change the part (Rest = silence). Right-click or Delete: remove it';
  if (!rest && drag) tip += '. Hold and drag onto a Logic track: just this part, at its length';
  return { text, pos, tip };
}

/** Seconds the song lasts at a tempo (120 when unset), as "m:ss". */
export function songTime(bars, bpm) {
  const b = Number(bpm);
  const secs = Math.round((bars * 4 * 60) / (Number.isFinite(b) && b > 0 ? b : 120));
  return `${Math.floor(secs / 60)}:${String(secs % 60).padStart(2, '0')}`;
}

/** The line under the song row. */
export function songHow(layout, start, bpm, playAlong) {
  const bars = songBars(layout);
  const head = `${songLenTxt(bars, true)}, ${songTime(bars, bpm)}.`;
  return playAlong ? `${head} Plays the part under Logic's playhead.` : `${head} Drop Drag song at bar ${start}.`;
}

/** "Drag song"'s tip: where to drop it, the parts and the total. */
export function dragSongTip(layout, start) {
  return `Hold and drag onto a Logic track at bar ${start}: the whole song, ${partsText(layout)} (${songLenTxt(songBars(layout), true)})`;
}

/** The sections row's hint: the picked section's description, else what the row does. */
export function secHint(key, songOn, layout) {
  const sec = SECS.find((s) => s.id === key);
  if (sec) return sec.desc;
  return `Same rhythm, five parts of a song.${songOn ? '' : ` Drag song = ${songLenTxt(songBars(layout), true)}.`}`;
}

/**
 * The song's play head from the half bar the host is in: its position in
 * bars from the song's start, or −1 when nothing runs or it lies outside the song.
 */
export function songHeadPos(hb, start, bars, running) {
  if (!running || !Number.isInteger(hb) || hb < 0) return -1;
  const pos = hb / 2 + 1 - start;
  return pos >= 0 && pos < bars ? pos : -1;
}

/** The part under position `pos` (bars from the song's start), or −1. */
export function partAt(layout, pos) {
  if (pos < 0) return -1;
  const starts = partStarts(layout);
  for (let k = layout.length - 1; k >= 0; k--) if (pos >= starts[k] - 1e-9) return pos < starts[k] + layout[k][1] ? k : -1;
  return -1;
}

/** The value of "Starts at bar": rounded and within 1..999, 1 when empty. */
export function startBar(v) {
  const n = Math.floor(Number(String(v ?? '').trim() || 1) + 0.5);
  return Number.isFinite(n) ? Math.min(999, Math.max(1, n)) : 1;
}
