import { test } from 'node:test';
import assert from 'node:assert/strict';

import { makeSeq, resetSeedCounter } from '../src/gen/index.js';
import { midiFile } from '../src/gen/midiFile.js';
import { songNotes, songMidi } from '../src/gen/songFile.js';
import { secOf, invalidateSec, bareIdea } from '../src/gen/secNotes.js';
import { SONG, SONG_TPL, SEC_IDS } from '../src/gen/song.js';
import { progChordFor, REF_PROG } from '../src/gen/chordSources.js';
import { realizeIdea } from '../src/gen/realizeLayer.js';
import {
  secFileName, songFileName, songPartFileName, songZipName, secTrackName, songTrackName,
} from '../src/gen/fileNames.js';
import { findMido, readStrict } from './midoStrict.mjs';

// A small section fixture: one note at the start, one across bar 4's end, one in bar 8.
const FIX = Object.fromEntries(SEC_IDS.map((id, k) => [id, [
  { tick: 0, dur: 480, pitch: 60 + k, vel: 100 },
  { tick: 7000, dur: 2000, pitch: 70 + k, vel: 90 },
  { tick: 15000, dur: 600, pitch: 80 + k, vel: 80 },
]]));
const fixOf = (id) => FIX[id];
const plain = (notes) => notes.map((n) => [n.tick, n.dur, n.pitch, n.vel]);

test('song length and where each part lands', () => {
  assert.equal(songNotes(SONG, fixOf).end, 107520, 'the default layout is 56 bars');
  const four = songNotes([['verse', 4]], fixOf);
  assert.equal(four.end, 7680, 'one 4-bar part ends at bar 5, not bar 9');
  assert.deepEqual(plain(four.notes), [[0, 480, 61, 100], [7000, 680, 71, 90]], 'cut at the part end');

  const eight = plain(songNotes([['chorus', 8]], fixOf).notes);
  const sixteen = plain(songNotes([['chorus', 16]], fixOf).notes);
  assert.deepEqual(sixteen, [...eight, ...eight.map(([t, d, p, v]) => [t + 15360, d, p, v])], 'the 8-bar Chorus twice');

  const bare = songNotes([['verse', 8], ['chorus', 8]], fixOf).notes;
  const rested = songNotes([['verse', 8], ['rest', 0.25], ['chorus', 8]], fixOf);
  const chorusAt = (notes) => notes.filter((n) => n.pitch >= 63 && n.pitch % 10 === 3).map((n) => n.tick);
  assert.deepEqual(chorusAt(rested.notes), chorusAt(bare).map((t) => t + 480), 'a one-beat rest moves the next part one beat');
  assert.equal(rested.end, 16.25 * 1920);

  // Longer than 8 bars and not a multiple: 8 bars, then the first 2.5 bars again.
  const odd = plain(songNotes([['build', 10.5]], fixOf).notes);
  assert.deepEqual(odd, [[0, 480, 62, 100], [7000, 2000, 72, 90], [15000, 360, 82, 80], [15360, 480, 62, 100]]);
  assert.equal(songNotes([['rest', 4]], fixOf).notes.length, 0);
});

test('the writer ends the track where it is told, never before its last note-off', () => {
  const notes = [{ tick: 0, dur: 480, pitch: 60, vel: 100 }];
  const tail = (bytes, n) => Buffer.from(bytes.slice(-n)).toString('hex');
  // The last note-off is at 480: an end at 7680 is a delta of 7200 (b8 20).
  assert.equal(tail(midiFile(notes, 120, '', 7680), 5), 'b820ff2f00');
  assert.equal(tail(midiFile(notes, 120, '', 100), 4), '00ff2f00', 'an end before the last note-off falls on it');
  assert.equal(tail(midiFile(notes, 120, ''), 6), '40f420ff2f00', 'without an end: bar 9 (delta 14880)');
  const track = (bytes) => new DataView(bytes.buffer).getUint32(18);
  for (const end of [undefined, 0, 7680, 107520, 61440 * 4]) {
    const bytes = midiFile(notes, 120, 'x', end);
    assert.equal(track(bytes), bytes.length - 22, `MTrk length for an end at ${end}`);
  }
});

const python = findMido();
const skip = python ? false : 'python3-mido is not installed (apt-get install -y python3-mido)';

/** Real sections of one busy card over the reference progression. */
function realSections() {
  resetSeedCounter();
  const g = makeSeq({ char: 'Wild', energy: 0.9, range: 3 }, 4242);
  invalidateSec(0);
  const opts = {
    chordFor: (bar) => progChordFor({ prog: REF_PROG, keyOv: -1 }, bar),
    chordKey: 'ref',
    realizeWith: (ev, chordFor, range) => realizeIdea(ev, chordFor, range),
  };
  return { g, notesOf: (id) => secOf(0, g, id, opts).notes };
}

test('every song file reads back strictly: track length, end at the song length, notes at their ticks', { skip }, () => {
  const { notesOf } = realSections();
  const layouts = [
    ...Object.values(SONG_TPL),
    Array.from({ length: 32 }, (_, k) => [SEC_IDS[k % 5], 32]),
    Array.from({ length: 24 }, (_, k) => [k % 6 === 5 ? 'rest' : SEC_IDS[k % 5], 0.25]),
    [['rest', 0.25], ['verse', 0.75], ['rest', 1], ['chorus', 4.5]],
  ];
  const made = layouts.map((layout) => ({ layout, ...songMidi(layout, notesOf, 122, 'Tarovin Song ä') }));
  const read = readStrict(python, made.map((m) => m.data));
  made.forEach((m, k) => {
    const bars = m.layout.reduce((s, p) => s + p[1], 0);
    const r = read[k];
    assert.equal(r.end, Math.round(bars * 1920), `layout ${k} ends at its length`);
    assert.equal(r.name, 'Tarovin Song ä');
    const want = songNotes(m.layout, notesOf).notes
      .map((n) => [Math.round(n.tick), Math.round(n.pitch), Math.round(n.vel)]);
    assert.ok(want.length > 0, `layout ${k} has notes`);
    const sort = (a) => a.slice().sort((x, y) => x[0] - y[0] || x[1] - y[1] || x[2] - y[2]);
    assert.deepEqual(sort(r.ons), sort(want), `layout ${k} note-ons`);
    assert.equal(r.offs.length, want.length);
    assert.ok(r.offs.every(([t]) => t <= r.end));
  });
});

test('a section file is read back strictly with its name', { skip }, () => {
  const { g, notesOf } = realSections();
  const label = 'Chorus';
  const bytes = midiFile(notesOf('chorus'), 122, secTrackName(g, label));
  const [r] = readStrict(python, [bytes]);
  assert.equal(r.end, 15360);
  assert.equal(r.name, `Tarovin ${g.name} Chorus`);
  assert.equal(r.ons.length, notesOf('chorus').length);
});

test('sections are made from the idea without its note edits, the same each time', () => {
  const { g } = realSections();
  const edited = { ...g, ed: { sig: 'x', del: [0], vel: {}, dur: {} } };
  assert.equal(bareIdea(edited).ed, undefined);
  assert.equal(edited.ed.del[0], 0, 'the card keeps its edits');
  const opts = { chordFor: (bar) => progChordFor({ prog: REF_PROG, keyOv: -1 }, bar) };
  invalidateSec();
  const a = secOf(1, edited, 'verse', opts);
  invalidateSec();
  const b = secOf(1, g, 'verse', opts);
  assert.deepEqual(a.ev, b.ev);
  assert.equal(secOf(1, g, 'outro', opts), null);
  assert.equal(secOf(1, null, 'verse', opts), null);
});

test('section cache: the same notes until the chords, speed or idea change', () => {
  const { g } = realSections();
  const at = (prog) => ({ chordFor: (bar) => progChordFor({ prog, keyOv: -1 }, bar), chordKey: prog.join(',') });
  const ref = at(REF_PROG);
  invalidateSec();
  const first = secOf(2, g, 'build', ref);
  assert.equal(secOf(2, g, 'build', ref).notes, first.notes, 'kept');
  const other = secOf(2, g, 'build', at(['C', 'F', 'G', 'C']));
  assert.notDeepEqual(other.notes, first.notes, 'new chords, new notes');
  assert.equal(secOf(2, g, 'build', { ...ref, speed: 2 }).ev.length > first.ev.length, true, 'double speed, more events');
  const changed = { ...g, range: 1 };
  assert.notEqual(secOf(2, changed, 'build', ref).g, first.g, 'another idea, another section');
  invalidateSec(2);
  assert.notEqual(secOf(2, changed, 'build', ref).notes, secOf(3, changed, 'build', ref).notes);
});

test('file and track names of sections, songs and song parts', () => {
  const g = { name: 'Glass  Tide', char: 'Pulse' };
  const r = { kind: 'rhythm', name: 'Low Step', style: 'Stabs' };
  const cases = [
    [secFileName(2, g, 'Chorus', 122), 'Tarovin_3_Glass-Tide_Chorus_122bpm.mid'],
    [secFileName(0, r, 'Intro', 96), 'Tarovin_Chords_1_Low-Step_Intro_96bpm.mid'],
    [songFileName(2, g, 122), 'Tarovin_3_Glass-Tide_Song_122bpm.mid'],
    [songPartFileName(2, g, 'Verse', '8 bars', 122), 'Tarovin_3_Glass-Tide_Verse-8bars_122bpm.mid'],
    [songPartFileName(2, g, 'Verse', '8 bars 2 beats', 122), 'Tarovin_3_Glass-Tide_Verse-8bars2beats_122bpm.mid'],
    [songZipName(2, g), 'Tarovin_3_Glass-Tide_Song.zip'],
    [secTrackName(g, 'Break'), 'Tarovin Glass  Tide Break'],
    [songTrackName(g), 'Tarovin Glass  Tide Song'],
  ];
  for (const [got, want] of cases) assert.equal(got, want);
});
