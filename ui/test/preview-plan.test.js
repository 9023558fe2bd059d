import { test } from 'node:test';
import assert from 'node:assert/strict';
import { planPass, previewTick, secPerTick, echoTime, noteFreq, padPitches, hostTick } from '../src/gen/previewPlan.js';

const spt = secPerTick(120);
const note = (tick, pitch = 60) => ({ tick, dur: 240, pitch, vel: 100 });

test('echo time, frequencies and seconds per tick', () => {
  assert.equal(echoTime(60), 0.75);
  assert.equal(echoTime(180), 0.25);
  assert.equal(echoTime(20), 1.9);
  assert.equal(noteFreq(69), 440);
  assert.equal(noteFreq(60).toFixed(2), '261.63');
  assert.equal(spt, 60 / (120 * 480));
});

test('a pass starts the notes in its span at their times and skips one due more than 5 ms ago', () => {
  const notes = [note(0), note(480, 64), note(960, 67)];
  const startTime = 1;
  // The pass runs late: tick 0 was due 10 ms ago, tick 480 is due now + 0.24 s.
  const now = startTime + 0.01;
  const plan = planPass({ notes, schedTick: 0, endTick: 600, startTime, spt, now, pad: false, chordAt: () => null });
  assert.equal(plan.skipped, 1);
  assert.deepEqual(plan.voices.map((v) => v.pitch), [64]);
  assert.equal(plan.voices[0].time, startTime + 480 * spt);
  assert.equal(plan.voices[0].seconds, 240 * spt);
  assert.equal(plan.schedTick, 600);
  const next = planPass({ notes, schedTick: 600, endTick: 1000, startTime, spt, now, pad: false, chordAt: () => null });
  assert.deepEqual(next.voices.map((v) => v.pitch), [67], 'nothing twice');
});

test('chunks never cross the loop: the next loop starts its notes again; pads on bar lines', () => {
  const notes = [note(0, 60), note(15000, 72)];
  const chord = { root: 9, tones: [0, 3, 7, 10] };
  const plan = planPass({ notes, schedTick: 14000, endTick: 15400, startTime: 0, spt, now: 0, pad: true, chordAt: (bar) => (bar === 0 ? chord : null) });
  assert.deepEqual(plan.voices.map((v) => [v.pitch, v.time]), [[72, 15000 * spt], [60, 15360 * spt]]);
  assert.deepEqual(plan.pads.map((p) => p.time), [15360 * spt]);
  assert.deepEqual(padPitches(chord), [45, 48, 52, 55]);
  assert.deepEqual(padPitches({ root: 0, tones: [0, 4, 7, 14] }), [36, 40, 43, 38]);
});

test('play positions', () => {
  assert.equal(previewTick(false, 5, 1, spt), -1);
  assert.equal(previewTick(true, 0.5, 1, spt), 0, 'before the start: tick 0');
  assert.equal(Math.round(previewTick(true, 1 + 9 * 1920 * spt, 1, spt)), 1920, 'wraps after 8 bars');
  assert.equal(hostTick(1000, 0, 100, 120), 1096);
  assert.equal(hostTick(15300, 0, 100, 120), 36);
  assert.equal(hostTick(1000, 0, 5000, 120), 1480, 'at most a quarter note past the last tick');
});
