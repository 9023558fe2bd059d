// The page's side of the check that what the roll shows after note editing,
// and a picked song section, is what the processor plays: the "sync" the page
// sends to play them over a held chord, the notes the page shows for them over
// the same chord typed, and the notes a fault would play instead (the card
// without its edits; the card in place of its section). Played by the
// processor's block tests (tests/block/EditedCardTests.cpp) and by the Ardour
// suite (tests/ardour); the page suite checks this file is still what the
// page makes (test/edited-cards.test.js).
//   node tools/edited-cards-fixture.mjs      writes tests/fixtures/page-edited-cards.json

import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { CARDS, defaultState, stateJson } from '../src/state.js';
import { syncData } from '../src/syncData.js';
import { cardPlay } from '../src/cardPlay.js';
import { makeSongRows } from '../src/panels/songRows.js';
import { invalidateCard } from '../src/gen/cardNotes.js';
import { invalidateSec } from '../src/gen/secNotes.js';
import { secEd, withEdit } from '../src/gen/noteEdit.js';
import { makeSeq, resetSeedCounter } from '../src/gen/index.js';

export const FIXTURE = new URL('../../tests/fixtures/page-edited-cards.json', import.meta.url);

/** The chord as typed, and the notes a player holds. */
const PROG = ['C'];
const HELD = [60, 64, 67];

// A quarter-note arp with notes well apart, so a host's render shows each one.
const SETTINGS = { char: 'Bounce', range: 2, rate: '240' };
const SEED = 9;

/** The edited card's place among the eight, selected and playing, and another idea's. */
export const CARD = 2;
export const OTHER = 5;
const OTHER_SETTINGS = { char: 'Pulse', range: 2, rate: '120' };

/** The note edits made on the card, by event number: one deleted, one quieter, one longer. */
export const EDITS = { del: 3, vel: [2, 40], dur: [4, 430] };

function plainCard() {
  resetSeedCounter();
  return makeSeq(SETTINGS, SEED);
}

function otherCard() {
  resetSeedCounter();
  return makeSeq(OTHER_SETTINGS, 5);
}

function editedCard() {
  return withEdit(plainCard(), 1, (ed) => {
    ed.del.push(EDITS.del);
    ed.vel[EDITS.vel[0]] = EDITS.vel[1];
    ed.dur[EDITS.dur[0]] = EDITS.dur[1];
  });
}

const rows = (notes) => notes.map((n) => [n.tick, n.dur, n.pitch, n.vel]);

/** The page state with `g` on the selected and playing card, `sec` picked when given. */
function stateOf(g, src, sec = '') {
  const slots = Array.from({ length: CARDS }, () => ({ g: null, locked: false }));
  slots[CARD] = { g, locked: false };
  slots[OTHER] = { g: otherCard(), locked: false };
  const S = { ...defaultState(src === 'live'), slots, playing: CARD, sel: CARD, src, prog: PROG, keyOv: -1 };
  if (sec) Object.assign(S, { secOn: true, secK: sec });
  return S;
}

/** The page's sections row over the state, wired as the page wires it (without a window). */
function songRowsOf(S) {
  return makeSongRows({
    doc: { getElementById: () => null },
    win: { innerWidth: 1200, addEventListener() {} },
    S,
    NB: {},
    cardNotes: (i) => cardPlay(i, S).shown,
    liveChord: () => null,
    liveState: () => null,
    // The card's note edits carry into its sections.
    carry: () => (ev, g, sg) => secEd(ev, g, sg, S.speed),
  });
}

/** The notes the roll shows with the chord typed, and the "sync" that plays them over the held chord. */
function played(g, sec = '') {
  invalidateCard();
  invalidateSec();
  const shown = rows(songRowsOf(stateOf(g, 'prog', sec)).viewNotes(CARD));
  invalidateCard();
  invalidateSec();
  const live = stateOf(g, 'live', sec);
  const songRows = songRowsOf(live);
  // What the page sends: each card, or the picked section in place of the selected one.
  const sync = syncData(live, live.slots.map((_, i) => songRows.syncCard(i) || cardPlay(i, live)), stateJson(live));
  delete sync.ui;
  return { sync, notes: shown };
}

/** The whole fixture. */
export function buildFixture() {
  const edited = played(editedCard());
  const plain = played(plainCard());
  const chorus = played(editedCard(), 'chorus');
  invalidateCard();
  invalidateSec();
  return {
    format: 'tarovin-page-edited-cards',
    version: 1,
    cases: [
      { name: 'edited', what: 'a card with a note deleted, one made quieter and one longer', prog: PROG, held: HELD, sync: edited.sync, notes: edited.notes, instead: plain.notes },
      { name: 'chorus', what: 'the Chorus picked on that card', prog: PROG, held: HELD, sync: chorus.sync, notes: chorus.notes, instead: edited.notes },
    ],
  };
}

/** The text of the fixture file: a case on a line of its own. */
export function fixtureText(fx = buildFixture()) {
  return `{"format":${JSON.stringify(fx.format)},"version":${fx.version},"cases":[\n${fx.cases.map((c) => `  ${JSON.stringify(c)}`).join(',\n')}\n]}\n`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  writeFileSync(FIXTURE, fixtureText());
  console.log(`wrote ${fileURLToPath(FIXTURE)}`);
}
