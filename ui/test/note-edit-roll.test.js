// The roll side of note editing without a page: drag values, the edit bar's
// length text, the hit test in drawing order, and stored edits mended on the way in.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { dragVel, dragLen, sixteenths, hitNote } from '../src/panels/noteEditing.js';
import { mendCards } from '../src/stateMend.js';
import { lovedItemsFrom } from '../src/panels/lovedItems.js';
import { makeSeq, resetSeedCounter } from '../src/gen/index.js';
import { gSig } from '../src/gen/noteEdit.js';

test('velocity and length drags', () => {
  const vel = [
    // start, vertical move (px, down is positive), velocity
    [100, -200, 127], [100, 0, 100], [100, -10, 108], [100, 10, 92], [100, 400, 1], [5, 3, 3],
  ];
  for (const [v0, dy, want] of vel) assert.equal(dragVel(v0, dy), want, `${v0} ${dy}`);
  const len = [
    // start, horizontal move (px), roll width (px), view (ticks), length
    [240, -5000, 1000, 15360, 60], [240, 5000, 1000, 15360, 3840], [240, 0, 1000, 15360, 240],
    [240, 1, 1000, 15360, 240], [240, 3, 1000, 15360, 300], [180, 20, 1000, 1920, 240], [180, 0, 0, 15360, 180],
  ];
  for (const [d0, dx, w, view, want] of len) {
    const got = dragLen(d0, dx, w, view);
    assert.equal(got, want, `${d0} ${dx} ${w} ${view}`);
    assert.equal(got % 60, 0);
  }
});

test('the edit bar\'s length in sixteenths', () => {
  for (const [dur, text] of [[180, '1.5'], [120, '1'], [60, '0.5'], [3840, '32'], [100, '0.8'], [130, '1.1']]) {
    assert.equal(sixteenths(dur), text, String(dur));
  }
});

test('hit test: grown rectangles, velocity bars, drawing order and the end zone', () => {
  const d = 1;
  // Two notes drawn in this order; the second overlaps the first's right side.
  const a = { x: 100, y: 50, w: 40, h: 6, vx: 100, vy: 150, vw: 5, vb: 180, note: { _i: 0 } };
  const b = { x: 130, y: 53, w: 10, h: 6, vx: 130, vy: 160, vw: 5, vb: 180, note: { _i: 1 } };
  const hits = [a, b];
  const cases = [
    // x, y, picked event number (or null), on the end
    [98, 50, 0, false], [97, 50, null, null], [120, 47, 0, false], [120, 46, null, null],
    [139, 52, 1, false], // the later note's rectangle wins over the earlier hit
    [135, 50, 1, false], // grown 3d above the later note
    [128, 47, 0, false], // only the earlier note reaches up here
    [142, 48, 0, true], // the last 6d of a note wider than 12d, above the later note
    [101, 148, 0, false], [107, 170, 0, false], [109, 170, null, null], // the velocity bar: 2d beyond max(6d, min(w, 5d))
    [131, 175, 1, false], [120, 175, null, null],
  ];
  for (const [x, y, i, end] of cases) {
    const got = hitNote(hits, x, y, d);
    if (i === null) assert.equal(got, null, `${x},${y}`);
    else {
      assert.equal(got && got.hit.note._i, i, `${x},${y}`);
      assert.equal(got.end, end, `${x},${y} end`);
    }
  }
  // A narrow note has no end zone.
  assert.equal(hitNote([{ ...b, x: 0 }], 9, 55, d).end, false);
  // A velocity bar never takes a hit from an earlier note's rectangle.
  assert.equal(hitNote([a, { ...b, x: 300, y: 300, vx: 118, vy: 40, vb: 60 }], 120, 52, d).hit, a);
});

test('stored cards and Loved items have their note edits mended', () => {
  resetSeedCounter();
  const g = makeSeq({ char: 'Flow' }, 21);
  const sig = gSig(g, 1);
  const card = (ed) => ({ g: { ...g, ed }, locked: true });
  const cards = [card({ sig, del: [0, 9999], vel: { 1: 500 }, dur: { 2: 1 } }), card('broken'), ...Array.from({ length: 6 }, () => ({ g }))];
  const out = mendCards(cards);
  assert.deepEqual(out[0].g.ed, { sig, del: [0], vel: { 1: 127 }, dur: { 2: 10 } });
  assert.equal('ed' in out[1].g, false);
  const items = lovedItemsFrom([{ id: 'x', g: { ...g, ed: { sig, del: [-1], vel: {}, dur: { 0: 99999 } } } }]);
  assert.deepEqual(items[0].g.ed, { sig, del: [], vel: {}, dur: { 0: 3840 } });
  assert.equal(items[0].id, 'x');
});
