// Chord sources: which chord sounds in a given bar and tick, by input source.
// Nothing here reads the page: every function takes the chord context
//   { src: "live" | "prog" | "cap", prog: chord texts, cap: a take or null,
//     keyOv: -1 for Auto or the tonic 0..11 of a major key, liveChord }
// and the derived chord lists are cached under the inputs they come from (a
// take's segment list is replaced, never changed in place).

import { BAR } from './time.js';
import { mod } from './math.js';
import { parseChord, INVALID } from './chords.js';
import { keyPass, majorKeyMask, annotateKey } from './keys.js';
import { capChordList, capChordAt } from './capture.js';
import { barChordSource } from './realize.js';

/** What candidates are judged over while there are no chords yet. */
export const REF_PROG = Object.freeze(['Am7', 'Fmaj7', 'Cmaj7', 'G']);

const manualKey = (keyOv) => (Number.isInteger(keyOv) && keyOv >= 0 && keyOv <= 11 ? keyOv : null);

/** With a manual key set, it decides every chord's passing set (after the progression's own key). */
export function keyOver(chords, keyOv) {
  const k = manualKey(keyOv);
  if (k !== null) for (const c of chords) if (c) keyPass(c, majorKeyMask(k));
  return chords;
}

function parsedList(texts) {
  return texts.map((t) => parseChord(t)).filter((c) => c && c !== INVALID);
}

let progCache = { key: null, chords: [] };
let capCache = { key: null, chords: null, segs: null, keyOv: null };
let refChords = null;

/** The typed progression: parsed (bad entries dropped), with the key's passing sets. */
export function progChords(ctx) {
  const texts = (ctx && Array.isArray(ctx.prog) ? ctx.prog : []).map((t) => String(t ?? ''));
  const key = `${texts.join('|')}#${ctx ? ctx.keyOv : ''}`;
  if (progCache.key !== key) progCache = { key, chords: keyOver(annotateKey(parsedList(texts)), ctx && ctx.keyOv) };
  return progCache.chords;
}

/** The captured chords, or null without a take holding segments. */
export function capChords(ctx) {
  const cap = ctx && ctx.cap;
  if (!cap || !Array.isArray(cap.segs) || cap.segs.length === 0) return null;
  // Realisation asks once per event: the same segment list skips the text key.
  if (capCache.segs === cap.segs && capCache.keyOv === ctx.keyOv) return capCache.chords;
  const key = `${JSON.stringify(cap.segs)}#${ctx.keyOv}`;
  if (capCache.key !== key) capCache = { key, chords: keyOver(capChordList(cap), ctx.keyOv) };
  capCache.segs = cap.segs;
  capCache.keyOv = ctx.keyOv;
  return capCache.chords;
}

/**
 * The chord of a bar (and tick) by input source: the live chord for every
 * bar; the captured chord exactly where it was played (the bar line when no
 * tick is given); or progression chord number bar mod its length, whatever
 * the tick. null where there is none.
 */
export function chordFor(ctx, bar, tick) {
  const src = ctx && ctx.src;
  if (src === 'live') return ctx.liveChord || null;
  if (src === 'cap') {
    const list = capChords(ctx);
    if (!list || list.length === 0) return null;
    const t = tick === undefined || tick === null ? bar * BAR : tick;
    return capChordAt(ctx.cap, list, t);
  }
  if (src === 'prog') return progChordFor(ctx, bar);
  return null;
}

/** The progression chord of a bar, whatever the input source. */
export function progChordFor(ctx, bar) {
  const list = progChords(ctx);
  if (list.length === 0) return null;
  return list[mod(Math.trunc(Number(bar)) || 0, list.length)];
}

function referenceChords() {
  if (!refChords) refChords = annotateKey(parsedList(REF_PROG));
  return refChords;
}

/**
 * The chords candidates are judged over, as a chordFor(bar, tick) function:
 * the captured chords as they play, else the progression or the live chord
 * (bar b takes item b mod the count), else the reference progression.
 */
export function judgeChordFor(ctx) {
  const src = ctx && ctx.src;
  if (src === 'cap' && capChords(ctx)) return (bar, tick) => chordFor(ctx, bar, tick);
  let list = [];
  if (src === 'prog') list = progChords(ctx);
  else if (src === 'live' && ctx.liveChord) list = [ctx.liveChord];
  if (list.length === 0) list = referenceChords();
  return barChordSource((bar) => list[mod(Math.trunc(Number(bar)) || 0, list.length)]);
}

/** A chordFor(bar, tick) function bound to a chord context, as realize takes it. */
export function chordSource(ctx) {
  return (bar, tick) => chordFor(ctx, bar, tick);
}
