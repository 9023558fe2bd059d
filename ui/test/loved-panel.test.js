import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { lovedFile, lovedLabel, notesOver } from '../src/panels/loved.js';
import { b64 } from '../src/gen/base64.js';
import { midiFile } from '../src/gen/midiFile.js';
import { parseChord } from '../src/gen/chords.js';
import { annotateKey } from '../src/gen/keys.js';
import { REF_PROG } from '../src/gen/chordSources.js';

const GOLDEN = join(dirname(fileURLToPath(import.meta.url)), 'golden', 'arp-pulse-riff.json');
const g = JSON.parse(readFileSync(GOLDEN, 'utf8')).genome;

const over = (names, speed = 1) => {
  const chords = annotateKey(names.map((n) => parseChord(n)));
  return notesOver(g, speed, (bar) => chords[bar % chords.length]);
};
const item = (extra) => ({ v: 1, id: 'abcd0123', n: 'Warm Cascade', kind: 'arp', speed: 1, bpm: 96.4, chords: ['Am', 'F'], g, ...extra });

test('an Original is the MIDI kept when it was hearted', () => {
  const kept = midiFile(over(['Dm', 'G']), 140, 'Tarovin Warm Cascade');
  const f = lovedFile(item({ mid: b64(kept) }));
  assert.equal(f.name, 'Tarovin_Loved_Warm-Cascade_96bpm.mid');
  assert.deepEqual(Array.from(f.data), Array.from(kept));
  assert.equal(f.count > 0, true);
  // A few bytes are no MIDI file with notes, and the idea is not played again over them.
  assert.equal(lovedFile(item({ mid: b64(kept.subarray(0, 30)) })).count, 0);
});

test('an item without its MIDI is played again over its chords, at its speed and tempo', () => {
  const cases = [
    [{ mid: '' }, midiFile(over(['Am', 'F']), 96.4, 'Tarovin Warm Cascade')],
    [{ mid: undefined, chords: [], speed: 2 }, midiFile(over([...REF_PROG], 2), 96.4, 'Tarovin Warm Cascade')],
    // Base64 that does not decode whole is no MIDI: the chords make it again.
    [{ mid: 'TVRoZA=!' }, midiFile(over(['Am', 'F']), 96.4, 'Tarovin Warm Cascade')],
  ];
  for (const [extra, want] of cases) {
    const f = lovedFile(item(extra));
    assert.ok(f.count > 0, JSON.stringify(extra));
    assert.deepEqual(Array.from(f.data), Array.from(want), JSON.stringify(extra));
  }
  // No tempo of its own: the current one names and times the file.
  assert.equal(lovedFile(item({ mid: '', bpm: undefined }), 133).name, 'Tarovin_Loved_Warm-Cascade_133bpm.mid');
});

test('no parsable chord or no genome gives no file', () => {
  assert.equal(lovedFile(item({ mid: '', chords: ['nope', 'H#'] })).count, 0);
  assert.equal(lovedFile(item({ mid: '', g: null })).count, 0);
  assert.equal(lovedFile({ n: 'a/b: c', bpm: 120 }).name, 'Tarovin_Loved_ab-c_120bpm.mid');
});

test('labels by kind', () => {
  assert.equal(lovedLabel({ char: 'Pulse' }), 'Arp · Pulse');
  assert.equal(lovedLabel({ kind: 'rhythm', style: 'Stabs' }), 'Chord rhythm · Stabs');
  assert.equal(lovedLabel({ kind: 'mix', a: { char: 'Flow' }, c: { style: 'Pads' } }), 'Arp + Chords · Flow + Pads');
});
