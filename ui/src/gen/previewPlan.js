// The browser preview's timing: which notes and pad chords a scheduler pass
// starts, and when, on the audio clock. Pure: the audio graph (panels/preview.js)
// plays what this plans.

import { BAR, LOOP } from './time.js';

/** Seconds per tick at a tempo in BPM. */
export const secPerTick = (bpm) => 60 / (Math.max(1, Number(bpm) || 120) * 480);

/** The echo's delay: a dotted eighth, at most 1.9 s. */
export const echoTime = (bpm) => Math.min(1.9, (60 / Math.max(1, Number(bpm) || 120)) * 0.75);

/** Equal-tempered frequency of a MIDI pitch, A4 = 440 Hz. */
export const noteFreq = (pitch) => 440 * 2 ** ((pitch - 69) / 12);

/** How late a note may be and still start: later ones are skipped, never played late. */
export const LATE_S = 0.005;

/**
 * One scheduler pass. p: { notes, schedTick, endTick, startTime, spt, now, pad,
 * chordAt(bar) → chord or null }. Chunks never cross a loop boundary; a note
 * starts where its loop position falls in [schedTick, chunk end). Returns
 * { voices: [{ time, pitch, vel, seconds }], pads: [{ time, chord, seconds }],
 * skipped, schedTick }.
 */
export function planPass(p) {
  const voices = [];
  const pads = [];
  let skipped = 0;
  let t = p.schedTick;
  const timeOf = (tick) => p.startTime + tick * p.spt;
  while (t < p.endTick) {
    const loopStart = Math.floor(t / LOOP) * LOOP;
    const chunkEnd = Math.min(p.endTick, loopStart + LOOP);
    for (const n of p.notes) {
      const tick = loopStart + n.tick;
      if (tick < t || tick >= chunkEnd) continue;
      const time = timeOf(tick);
      if (time < p.now - LATE_S) {
        skipped++;
        continue;
      }
      voices.push({ time, pitch: n.pitch, vel: n.vel, seconds: Math.max(0, n.dur) * p.spt });
    }
    if (p.pad) {
      for (let bar = Math.ceil(t / BAR) * BAR; bar < chunkEnd; bar += BAR) {
        const chord = p.chordAt(Math.floor((bar % LOOP) / BAR));
        if (chord) pads.push({ time: timeOf(bar), chord, seconds: BAR * p.spt });
      }
    }
    t = chunkEnd;
  }
  return { voices, pads, skipped, schedTick: Math.max(p.schedTick, p.endTick) };
}

/**
 * The plug-in's play position between status messages: the last "tick" moved on
 * at the host's tempo for the time since it came (at most a quarter note, so a
 * stalled editor does not run the head away), within the 8 bars.
 */
export function hostTick(tick, atMs, nowMs, bpm) {
  const ms = Math.max(0, nowMs - atMs);
  return (tick + Math.min(480, (ms / 1000) * (bpm / 60) * 480)) % LOOP;
}

/** The play position of the browser preview, in ticks within the 8 bars, or -1. */
export function previewTick(playing, now, startTime, spt) {
  if (!playing) return -1;
  return Math.max(0, (now - startTime) / spt) % LOOP;
}

/** The pad's pitches for a chord: its first four tones around C3, the upper ones an octave down. */
export function padPitches(chord) {
  if (!chord || !Array.isArray(chord.tones)) return [];
  const root = Number.isInteger(chord.root) ? chord.root : 0;
  return chord.tones.slice(0, 4).map((tone) => 48 + root + tone - 12 - (tone >= 12 ? 12 : 0));
}
