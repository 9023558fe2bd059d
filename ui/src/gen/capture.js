// Captured chords: what the player played in Follow input, sent by the editor
// as a "capture" message of [tick, [notes]] records, becomes a short chord
// progression with the chord changes where they were played.

import { BAR } from './time.js';
import { round, mod } from './math.js';
import { stableSortBy } from './helpers.js';
import { detectChord } from './chords.js';
import { annotateKey } from './keys.js';

/** A strum spread over less than a sixteenth is one chord change. */
const STRUM = 120;
/** How long the last record counts as held. */
const HELD_TO_END = 1000000;
const LENGTHS = [1, 2, 4, 8];

function noteList(notes) {
  if (!Array.isArray(notes)) return [];
  const out = new Set();
  for (const n of notes) {
    const v = Math.trunc(Number(n));
    if (Number.isFinite(v) && v >= 0 && v <= 127) out.add(v);
  }
  return [...out].sort((a, b) => a - b);
}

/** The capture's records relative to its start, with notes, in tick order. */
function captureEvents(msg, start) {
  const list = Array.isArray(msg.events) ? msg.events : [];
  const evs = [];
  for (const rec of list) {
    if (!Array.isArray(rec)) continue;
    const t = Number(rec[0]);
    const notes = noteList(rec[1]);
    if (Number.isFinite(t) && notes.length > 0) evs.push({ t: t - start, notes });
  }
  return stableSortBy(evs, (e) => e.t);
}

/** Segments: a new one where a note arrives at least a sixteenth after the current one began. */
function segmentsOf(evs) {
  const segs = [];
  let prev = new Set();
  evs.forEach((e, i) => {
    const brings = e.notes.some((n) => !prev.has(n));
    const cur = segs[segs.length - 1];
    if (brings && (!cur || e.t - cur.start >= STRUM)) segs.push({ start: e.t, held: new Map() });
    const seg = segs[segs.length - 1];
    const dur = i + 1 < evs.length ? evs[i + 1].t - e.t : HELD_TO_END;
    const key = e.notes.join(',');
    const h = seg.held.get(key);
    if (h) h.total += dur;
    else seg.held.set(key, { notes: e.notes, total: dur });
    prev = new Set(e.notes);
  });
  return segs;
}

/** The note set held longest in a segment; of equal totals the one held first. */
function longestHeld(seg) {
  let best = null;
  for (const h of seg.held.values()) if (!best || h.total > best.total) best = h;
  return best.notes;
}

/**
 * A take from the editor's "capture" message: { segs: [{ t, notes, name }],
 * bars, start, startBar, host, bpm, done, gen }. Chord changes land on the
 * grid (an eighth with the host clock, else a quarter); repeated chords merge;
 * the take is 1, 2, 4 or 8 bars long.
 */
export function takeToCap(msg) {
  const m = msg && typeof msg === 'object' ? msg : {};
  const start = Number.isFinite(Number(m.start)) ? Number(m.start) : 0;
  const host = !!m.host;
  const grid = host ? 240 : 480;

  const segs = [];
  segmentsOf(captureEvents(m, start)).forEach((seg, i) => {
    const notes = longestHeld(seg);
    const t = i === 0 ? 0 : Math.max(0, round(seg.start / grid) * grid);
    const name = detectChord(notes).name;
    if (segs.length && segs[segs.length - 1].t === t) segs.pop();
    if (segs.length && segs[segs.length - 1].name === name) return;
    segs.push({ t, notes, name });
  });

  const k = segs.length ? Math.floor(segs[segs.length - 1].t / BAR) + 1 : 1;
  const bars = LENGTHS.find((n) => n >= k) || 8;
  const bpm = Number(m.bpm);
  return {
    segs: segs.filter((s) => s.t < bars * BAR),
    bars,
    start,
    startBar: round(start / BAR) + 1,
    host,
    bpm: Number.isFinite(bpm) && bpm > 0 ? bpm : 120,
    done: !!m.done,
    gen: Number.isFinite(Number(m.gen)) ? Number(m.gen) : 0,
  };
}

/** The chords of a take's segments, with the passing sets of their key. */
export function capChordList(cap) {
  const segs = cap && Array.isArray(cap.segs) ? cap.segs : [];
  return annotateKey(segs.map((s) => detectChord(s.notes)).filter(Boolean));
}

/** The captured chord sounding at a tick of the looping take; the first chord before any change. */
export function capChordAt(cap, list, tick) {
  if (!cap || !Array.isArray(list) || list.length === 0) return null;
  const segs = Array.isArray(cap.segs) ? cap.segs : [];
  const bars = LENGTHS.includes(cap.bars) ? cap.bars : 8;
  const t = mod(Number(tick) || 0, bars * BAR);
  let at = -1;
  segs.forEach((s, i) => {
    if (s.t <= t && i < list.length) at = i;
  });
  return list[at < 0 ? 0 : at];
}
