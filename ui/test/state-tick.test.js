import { test } from 'node:test';
import assert from 'node:assert/strict';
import { defaultStatus } from '../src/state.js';
import { applyTick, decodeVl, tickTempo } from '../src/status.js';

const tick = (over = {}) => ({
  tick: 960, sig: '4/4', running: true, host: true, bpm: 124, bpmOk: true, slot: 2, pending: -1, key: 2741, now: true,
  vl: 0, held: [60, 64, 67], hb: 3, ...over,
});

test('a tick fills the status mirror and reports what changed', () => {
  const NB = defaultStatus();
  const ch = applyTick(NB, tick(), 1000, false);
  assert.deepEqual([NB.tick, NB.at, NB.host, NB.bpm, NB.slot, NB.key], [960, 1000, true, 124, 2, 2741]);
  assert.deepEqual(NB.held, [60, 64, 67]);
  assert.ok(ch.sig && ch.cards && ch.held && ch.running && ch.hb);
  const again = applyTick(NB, tick(), 1033, true);
  assert.deepEqual(again, {}, 'an unchanged tick changes nothing');
});

test('missing and odd fields take their defaults', () => {
  const NB = defaultStatus();
  applyTick(NB, { bpm: 0, held: [60, 'x', 300, -1] }, 0, false);
  assert.deepEqual([NB.tick, NB.bpm, NB.slot, NB.pending, NB.hb, NB.now], [-1, 120, -1, -1, -1, true]);
  assert.deepEqual(NB.held, [60]);
});

test('the host stopping makes the page forget its keys; the host running ends an audition', () => {
  const NB = defaultStatus();
  applyTick(NB, tick({ host: true }), 0, true);
  NB.audition = true;
  assert.ok(applyTick(NB, tick({ host: true }), 33, true).endAudition);
  assert.ok(applyTick(NB, tick({ host: false, running: false }), 66, true).forgetKeys);
});

test('the voicing word unpacks into in force, turn and octave shift', () => {
  assert.deepEqual(decodeVl(65536 + 256 * 2 + 0), { raw: 66048, ok: true, r: 2, o: -1 });
  assert.deepEqual(decodeVl(0), { raw: 0, ok: false, r: 0, o: -1 });
});

test('the tempo box waits for a host tempo', () => {
  const NB = defaultStatus();
  applyTick(NB, tick({ bpm: 127.6 }), 0, false);
  assert.equal(tickTempo(NB, false), null);
  assert.equal(tickTempo(NB, true), 128);
});
