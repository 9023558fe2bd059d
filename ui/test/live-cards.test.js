// Cards over the live input: the chord formed from the held notes and the key
// the processor reports, played in the voicing it reports; in a browser, in
// the page's own live voicing, moved chord by chord.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { makeLiveCards } from '../src/liveCards.js';
import { defaultStatus } from '../src/state.js';
import { applyTick } from '../src/status.js';
import { formChord, majorKeyMask } from '../src/gen/keys.js';
import { vlRealize, vlWord } from '../src/gen/voiceLeading.js';
import { VL_LIVE, vlLiveReset } from '../src/gen/liveVoicing.js';
import { invalidateCard } from '../src/gen/cardNotes.js';
import { cardPlay } from '../src/cardPlay.js';
import { CLASSIC_VL } from '../tools/vl-cards-fixture.mjs';

const CARDS = JSON.parse(fs.readFileSync(new URL('../../tests/fixtures/page-vl-cards.json', import.meta.url), 'utf8'));
const classic = CARDS.cases.find((c) => c.card === 'classic' && c.prog[0] === 'C');

const pageWith = (plugin) => {
  invalidateCard();
  const S = { slots: [{ g: CLASSIC_VL, locked: false }], speed: 1, src: 'live', prog: ['C', 'Am', 'F', 'G'], keyOv: -1, playing: 0 };
  const NB = defaultStatus();
  return { S, NB, live: makeLiveCards({ S, NB, plugin }) };
};
const tick = (NB, fields) => applyTick(NB, { tick: 0, bpm: 120, running: true, ...fields }, 0, true);

test('in the plug-in a card over the held chord plays in the key and voicing the processor reports', () => {
  const { S, NB, live } = pageWith(true);
  const key = majorKeyMask(0);
  assert.equal(live.onTick(tick(NB, { held: [57, 60, 64, 67], key, vl: 0x10101 })), true);
  const chord = formChord([57, 60, 64, 67], null, key).chord;
  assert.equal(live.chord().name, 'Am7');
  assert.deepEqual(live.chord().passPcs, chord.passPcs);
  const shown = live.shown(0);
  const st = live.state();
  assert.deepEqual([st.r, st.o], [1, 0]);
  const state = { pc: chord, r: 1, o: 0, hc: chord, mem: [] };
  assert.deepEqual(shown, vlRealize(cardPlay(0, S).ev, () => chord, 2, state));

  // A new report alone remakes the notes; a tick that changes nothing does not ask for it.
  assert.equal(live.onTick(tick(NB, { held: [57, 60, 64, 67], key, vl: 0x10201 })), true);
  assert.notDeepEqual(live.shown(0).map((n) => n.pitch), shown.map((n) => n.pitch));
  assert.equal(live.onTick(tick(NB, { held: [57, 60, 64, 67], key, vl: 0x10201 })), false);
  invalidateCard();
});

test('in a browser the live voicing follows the held chords as the processor\'s does', () => {
  const { NB, live } = pageWith(false);
  live.restart();
  const words = [];
  classic.held.forEach((held, i) => {
    live.onTick(tick(NB, { held }));
    words.push(vlWord(VL_LIVE));
    // The card sounds over the held chord in that voicing.
    const pitches = live.shown(0).filter((n) => n.bar === i).map((n) => n.pitch);
    assert.deepEqual(pitches, classic.bars[i].notes.map((r) => r[2]), `bar ${i}`);
  });
  // The words the processor reports for the same card and chords (tests/block/PageVoicingTests.cpp).
  assert.deepEqual(words, classic.bars.slice(0, 4).map((b) => b.word));
  live.restart();
  assert.equal(vlWord(VL_LIVE), 0);
  vlLiveReset();
  invalidateCard();
});
