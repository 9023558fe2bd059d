// Standard MIDI Files of realised notes: format 0, one track, 480 ticks a
// quarter, channel 1. Notes are taken as they may come (fractional ticks from
// a stretched song, odd pitches from an edit) and made whole first, so the
// deltas never drift.

import { LOOP, PPQ } from './time.js';
import { round, clamp } from './math.js';
import { stableSort } from './helpers.js';

const utf8 = new TextEncoder();

/** The variable-length quantity of a whole number n >= 0: 7 bits a byte, high groups first. */
export function vlq(n) {
  let v = Math.max(0, Math.floor(Number(n) || 0));
  const out = [v % 128];
  v = Math.floor(v / 128);
  while (v > 0) {
    out.unshift(128 + (v % 128));
    v = Math.floor(v / 128);
  }
  return out;
}

/** Appends the variable-length quantity of n to `bytes` (a song has tens of thousands). */
function pushVlq(bytes, n) {
  for (const b of vlq(n)) bytes.push(b);
}

const be32 = (n) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
const be16 = (n) => [(n >> 8) & 255, n & 255];
const ascii = (s) => [...s].map((ch) => ch.charCodeAt(0));

/** Microseconds a quarter for a tempo; tempos outside 20..400 bpm (or none) are clamped, 120 by default. */
function tempoMicros(bpm) {
  const b = Number(bpm);
  return round(60000000 / (Number.isFinite(b) && b > 0 ? clamp(b, 20, 400) : 120));
}

/** Note-on and note-off events of whole ticks (none before 0); notes that end where they start are dropped. */
function noteEvents(notes) {
  const evs = [];
  for (const n of Array.isArray(notes) ? notes : []) {
    if (!n) continue;
    const tick = Math.max(0, round(Number(n.tick)));
    const end = round(Number(n.tick) + Number(n.dur));
    const pitch = round(Number(n.pitch));
    const vel = round(Number(n.vel));
    if (!Number.isFinite(tick) || !Number.isFinite(end) || !Number.isFinite(pitch) || end <= tick) continue;
    const p = clamp(pitch, 0, 127);
    const v = Number.isFinite(vel) ? clamp(vel, 1, 127) : 100;
    evs.push({ tick, on: true, p, v });
    evs.push({ tick: end, on: false, p, v: 64 });
  }
  // At equal ticks a note-off goes first, so a repeated pitch is heard again.
  return stableSort(evs, (a, b) => a.tick - b.tick || (a.on === b.on ? 0 : a.on ? 1 : -1));
}

/**
 * The file's bytes for notes {tick, dur, pitch, vel}, a tempo and a track
 * name. The track ends at `end` ticks when given (never before its last
 * note-off), else at 8 bars or the last note-off, whichever is later.
 */
export function midiFile(notes, bpm, name, end) {
  const title = utf8.encode(String(name ?? ''));
  const us = tempoMicros(bpm);
  const track = [
    0, 0xff, 0x03, ...vlq(title.length), ...title,
    0, 0xff, 0x51, 0x03, (us >> 16) & 255, (us >> 8) & 255, us & 255,
    0, 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,
  ];
  let latest = 0;
  for (const e of noteEvents(notes)) {
    pushVlq(track, Math.max(0, e.tick - latest));
    track.push(e.on ? 0x90 : 0x80, e.p, e.v);
    latest = Math.max(latest, e.tick);
  }
  // An 8-bar idea ends exactly on bar 9, so it loops cleanly; a song ends at its own length.
  const endTick = typeof end === 'number' && Number.isFinite(end) ? round(end) : LOOP;
  pushVlq(track, Math.max(0, endTick - latest));
  track.push(0xff, 0x2f, 0x00);

  const head = [...ascii('MThd'), ...be32(6), ...be16(0), ...be16(1), ...be16(PPQ), ...ascii('MTrk'), ...be32(track.length)];
  const out = new Uint8Array(head.length + track.length);
  out.set(head, 0);
  out.set(track, head.length);
  return out;
}
