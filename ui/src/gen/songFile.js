// A song laid out from parts becomes one stretch of notes: each part takes
// its section's notes, repeated every 8 bars when it is longer and cut short
// when it is shorter; a rest only moves on. The file's track ends exactly at
// the song's length, so a region dragged into the host is as long as the song.

import { BAR } from './time.js';
import { midiFile } from './midiFile.js';
import { SONG_REST } from './song.js';

/**
 * The notes of a layout ([part id, length in bars] each) from `notesOf(id)`,
 * a section's notes of one 8-bar idea: { notes, end (ticks), bars }. The end
 * is the song's length, or the last note's end when that is later.
 */
export function songNotes(layout, notesOf) {
  const notes = [];
  let pos = 0;
  for (const part of Array.isArray(layout) ? layout : []) {
    const id = part[0];
    const n = Number(part[1]) || 0;
    if (n <= 0) continue;
    if (id !== SONG_REST) {
      const src = notesOf(id) || [];
      for (let o = 0; o < n - 1e-9; o += 8) {
        const len = Math.min(8, n - o) * BAR;
        const at = (pos + o) * BAR;
        for (const x of src) {
          if (!(x.tick < len)) continue;
          notes.push({ tick: x.tick + at, dur: Math.min(x.dur, len - x.tick), pitch: x.pitch, vel: x.vel });
        }
      }
    }
    pos += n;
  }
  let end = Math.round(pos * BAR);
  for (const x of notes) end = Math.max(end, Math.round(x.tick + x.dur));
  return { notes, end, bars: pos };
}

/** The song's MIDI file: { data, count, end }. */
export function songMidi(layout, notesOf, bpm, trackName) {
  const { notes, end } = songNotes(layout, notesOf);
  return { data: midiFile(notes, bpm, trackName, end), count: notes.length, end };
}
