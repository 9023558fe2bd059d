import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { vlq, midiFile } from '../src/gen/midiFile.js';
import { findMido } from './midoStrict.mjs';

const hex = (bytes) => Buffer.from(bytes).toString('hex');

test('variable-length quantities', () => {
  const cases = [[0, '00'], [64, '40'], [127, '7f'], [128, '8100'], [8192, 'c000'], [15360, 'f800'],
    [16383, 'ff7f'], [16384, '818000'], [0x0fffffff, 'ffffff7f'], [-5, '00']];
  for (const [n, bytes] of cases) assert.equal(hex(vlq(n)), bytes, String(n));
});

test('an empty idea named "x" is the three meta events and an end at bar 9', () => {
  const bytes = midiFile([], 120, 'x');
  assert.equal(hex(bytes), [
    '4d546864', '00000006', '0000', '0001', '01e0', // MThd, format 0, 1 track, 480 a quarter
    '4d54726b', '00000019', // MTrk, 25 bytes
    '00ff030178', // track name "x"
    '00ff510307a120', // 500000 microseconds a quarter
    '00ff580404021808', // 4/4
    'f800ff2f00', // end of track at delta 15360
  ].join(''));
  assert.equal(bytes.length, 47);
});

test('tempo bytes', () => {
  const tempo = (bpm) => hex(midiFile([], bpm, '').slice(30, 33));
  assert.equal(tempo(120), '07a120');
  assert.equal(tempo(122), '07811b'); // 491803 microseconds
  assert.equal(tempo(0), '07a120', 'no tempo: 120');
  assert.equal(tempo(1000), tempo(400), 'clamped to 400');
});

test('a repeated pitch: the note-off comes before the next note-on at the same tick', () => {
  const bytes = midiFile([{ tick: 0, dur: 480, pitch: 60, vel: 100 }, { tick: 480, dur: 480, pitch: 60, vel: 90 }], 120, '');
  const events = hex(bytes.slice(22 + 4 + 7 + 8));
  assert.equal(events, [
    '00903c64', // on 60 at 0
    '8360803c40', // off 60 at 480
    '00903c5a', // on 60 at 480, delta 0
    '8360803c40', // off at 960
    'f040ff2f00', // end at 15360
  ].join(''));
});

test('fractional, out-of-range and empty notes are made safe before writing', () => {
  const notes = [
    { tick: 0.4, dur: 479.7, pitch: 60.2, vel: 0 }, // 0..480, velocity 1
    { tick: 10, dur: 0, pitch: 62, vel: 90 }, // no length: dropped
    { tick: 20, dur: -5, pitch: 62, vel: 90 },
    { tick: 30, dur: 0.3, pitch: 62, vel: 90 }, // rounds to no length
    { tick: -50, dur: 100, pitch: 200, vel: 300 }, // starts at 0, pitch 127, velocity 127, ends at 50
    { tick: NaN, dur: 10, pitch: 60, vel: 9 },
    null,
  ];
  const events = hex(midiFile(notes, 120, '').slice(22 + 4 + 7 + 8));
  assert.equal(events, [
    '00903c01', // 60 at 0, velocity 1
    '00907f7f', // 127 at 0 (from -50), velocity 127
    '32807f40', // off 127 at 50
    '832e803c40', // off 60 at 480 (479.7 + 0.4 rounds to 480)
    'f420ff2f00', // end at 15360
  ].join(''));
});

// An independent reader: Debian's python3-mido.
const READER = `
import json, sys, mido
f = mido.MidiFile(sys.argv[1])
out = {"type": f.type, "ticks": f.ticks_per_beat, "tracks": []}
for tr in f.tracks:
    t = 0
    msgs = []
    for m in tr:
        t += m.time
        d = {"t": t, "type": m.type}
        for k in ("note", "velocity", "tempo", "name", "numerator", "denominator"):
            if hasattr(m, k):
                d[k] = getattr(m, k)
        msgs.append(d)
    out["tracks"].append(msgs)
print(json.dumps(out))
`;

const python = findMido();

test('files read back by an independent reader', { skip: python ? false : 'python3-mido is not installed (apt-get install -y python3-mido)' }, () => {
  const notes = [];
  for (let i = 0; i < 64; i++) notes.push({ tick: i * 240, dur: 200 + (i % 3) * 30, pitch: 48 + (i * 5) % 36, vel: 40 + i });
  notes.push({ tick: 15120, dur: 240, pitch: 72, vel: 127 });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarovin-midi-'));
  try {
    const file = path.join(dir, 'idea.mid');
    fs.writeFileSync(file, midiFile(notes, 124, 'Tarovin Nachtflug · ä'));
    const r = spawnSync(python, ['-c', READER, file], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    const f = JSON.parse(r.stdout);
    assert.equal(f.type, 0);
    assert.equal(f.ticks, 480);
    const [track] = f.tracks;
    assert.equal(track[0].type, 'track_name');
    assert.equal(track[1].tempo, Math.round(60000000 / 124));
    assert.deepEqual([track[2].numerator, track[2].denominator], [4, 4]);
    assert.deepEqual(track[track.length - 1], { t: 15360, type: 'end_of_track' });

    const ons = track.filter((m) => m.type === 'note_on').map((m) => ({ tick: m.t, pitch: m.note, vel: m.velocity }));
    assert.deepEqual(ons, notes.map((n) => ({ tick: n.tick, pitch: n.pitch, vel: n.vel })));
    const offs = track.filter((m) => m.type === 'note_off').map((m) => [m.t, m.note]).sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    assert.deepEqual(offs, notes.map((n) => [n.tick + n.dur, n.pitch]).sort((a, b) => a[0] - b[0] || a[1] - b[1]));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
