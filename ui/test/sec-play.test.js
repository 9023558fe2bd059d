import { test } from 'node:test';
import assert from 'node:assert/strict';

import { makeSeq, resetSeedCounter, render, toRows } from '../src/gen/index.js';
import { secMake } from '../src/gen/sections.js';
import { secVel } from '../src/gen/sections.js';
import { secEd, withEdit, noteIds } from '../src/gen/noteEdit.js';
import { invalidateSec } from '../src/gen/secNotes.js';
import { progChordFor } from '../src/gen/chordSources.js';
import { realizeIdea } from '../src/gen/realizeLayer.js';
import { clampRange } from '../src/gen/realize.js';
import { defaultState } from '../src/state.js';
import { secPlay } from '../src/secPlay.js';

const carry = (S) => (ev, g, sg) => secEd(ev, g, sg, S.speed);

function card(g, src = 'prog') {
  const S = defaultState(src === 'live');
  S.src = src;
  S.slots[0] = { g, locked: false };
  return S;
}

// Seed 17: the 24th event is also in the verse.
resetSeedCounter();
const g0 = makeSeq({ char: 'Flow', range: 2 }, 17);
const N = 23;
const verseJ = () => noteIds(secMake(g0, 'verse'), g0, 1).indexOf(noteIds(g0, null, 1)[N]);

test('a card\'s note edits carry into its sections, and an edit remakes them', () => {
  invalidateSec();
  const j = verseJ();
  assert.ok(j >= 0);
  const plain = secPlay(0, 'verse', card(g0), null, null, null);
  const S = card(withEdit(g0, 1, (ed) => { ed.del.push(N); }));
  const cut = secPlay(0, 'verse', S, null, null, carry(S));
  assert.equal(cut.ev.length, plain.ev.length - 1, 'the deleted note is gone from the verse');
  assert.deepEqual(toRows(cut.ev), toRows(plain.ev.filter((_, k) => k !== j)));
  assert.ok(cut.notes.length < plain.notes.length);

  const loud = card(withEdit(g0, 1, (ed) => { ed.vel[N] = 127; }));
  const up = secPlay(0, 'verse', loud, null, null, carry(loud));
  assert.ok(up.ev[j].vel > plain.ev[j].vel, 'a louder note is louder in the verse');
  // The section's own loudness still applies after the edit: at most 127 × 0.92.
  assert.ok(up.ev[j].vel <= Math.round(127 * 0.92));
  // Back to the plain card: the sections are the plain ones again.
  assert.deepEqual(toRows(secPlay(0, 'verse', card(g0), null, null, carry(card(g0))).ev), toRows(plain.ev));
});

test('a section plays as the section genome realises it; with live input its sent notes follow the typed chords', () => {
  invalidateSec();
  const S = card(g0);
  const sec = secPlay(0, 'chorus', S);
  const sg = secMake(g0, 'chorus');
  const ev = secVel('chorus', render(sg));
  assert.deepEqual(toRows(sec.ev), toRows(ev));
  assert.equal(sec.g.range, 3, 'the chorus plays an octave wider');
  const overProg = realizeIdea(ev, (bar) => progChordFor({ prog: S.prog, keyOv: -1 }, bar), clampRange(sg.range));
  assert.deepEqual(sec.notes, overProg);

  const L = card(g0, 'live');
  const held = { root: 2, name: 'D', tones: [0, 4, 7], valid: true };
  const live = secPlay(0, 'chorus', L, held, null);
  assert.deepEqual(live.notes, overProg, 'sent: over the typed progression');
  assert.ok(live.shown.length > 0);
  assert.notDeepEqual(live.shown, overProg, 'shown: over the held chord');
  assert.equal(secPlay(0, 'outro', S), null);
});
