// The page's side of the voice-led card check: for a few voice-led cards,
// the "sync" the page sends to play them over held chords, and the notes the
// page's own card shows over the same chords typed as a progression, bar by
// bar with the voicing word the page's state holds after each bar. The
// processor's block tests hold those chords one bar each and must play
// exactly these notes (tests/block/PageVoicingTests.cpp); the page suite
// checks this file is still what the page makes (test/vl-cards.test.js).
//   node tools/vl-cards-fixture.mjs      writes tests/fixtures/page-vl-cards.json

import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { defaultState, stateJson, FIRST_SEED } from '../src/state.js';
import { syncData } from '../src/syncData.js';
import { cardPlay } from '../src/cardPlay.js';
import { invalidateCard } from '../src/gen/cardNotes.js';
import { genAll } from '../src/gen/genAll.js';
import { resetSeedCounter } from '../src/gen/index.js';
import { vlFresh, vlStep, vlRefOf, vlWord } from '../src/gen/voiceLeading.js';
import { progChords } from '../src/gen/chordSources.js';

export const FIXTURE = new URL('../../tests/fixtures/page-vl-cards.json', import.meta.url);

/** Chords as typed, and the notes a player holds for each (low to high). */
const PROGRESSIONS = [
  { prog: ['C', 'Am', 'F', 'G'], held: [[60, 64, 67], [57, 60, 64], [53, 57, 60], [55, 59, 62]] },
  { prog: ['Cmaj7', 'Am7', 'Dm7', 'G7'], held: [[60, 64, 67, 71], [57, 60, 64, 67], [50, 53, 57, 60], [55, 59, 62, 65]] },
];

// A classic arpeggio with Voicing on: its steps count the whole chord, so turns and octaves move them.
export const CLASSIC_VL = {
  char: 'Pulse', energy: 0.38, human: 0.5, surprise: 0.45, range: 2, stepT: 240, L: 4, phase: false, feel: 'half',
  origin: 'new', simple: false, name: 'Amber Arc', evoSeed: 1103574674, humSeed: -935632070,
  hits: [true, true, false, true], ghost: [false, false, false, false], ks: [1, 0, 1, 1], oct: [0, 0, 0, 0],
  vel: [115, 88, 99, 88], shape: 'rock', swing: 0.07, accent: [0], ant: 0.075, legato: 1.05, vl: 1,
};

/** The cards: the classic one, and the first fill's new ideas that have no anticipations (those wait for the next chord). */
function cards() {
  resetSeedCounter();
  const page = { S: { busyLvl: 0 } };
  genAll(FIRST_SEED, page);
  const fresh = page.S.slots.map((s) => s.g).filter((g) => g && g.vl);
  return [{ name: 'classic', g: CLASSIC_VL }, ...fresh.slice(0, 2).map((g, i) => ({ name: `first fill ${i}`, g }))];
}

const rows = (notes) => notes.map((n) => [n.tick, n.dur, n.pitch, n.vel]);

function caseOf(card, { prog, held }) {
  invalidateCard();
  const S = { ...defaultState(false), slots: [{ g: card.g, locked: false }], playing: 0, sel: 0, src: 'prog', prog, keyOv: -1 };
  const shown = cardPlay(0, S);
  if (shown.ev.some((e) => e.ant)) throw new Error(`${card.name}: anticipations sound over the next chord, not the held one`);

  // The page's own voicing after each bar, as its one pass over the progression moves it.
  const state = vlFresh();
  const chords = progChords(S);
  const ref = vlRefOf(shown.ev);
  const words = [];
  for (let bar = 0; bar < 8; bar++) {
    if (shown.ev.some((e) => e.bar === bar) && !shown.ev.some((e) => e.tri)) vlStep(state, chords[bar % chords.length], ref, shown.g.range);
    words.push(vlWord(state));
  }

  // What the page sends to play the card over the held chords.
  invalidateCard();
  const live = { ...S, src: 'live' };
  const sync = syncData(live, [cardPlay(0, live)], stateJson(live));
  delete sync.ui;
  return {
    card: card.name,
    prog,
    held,
    sync,
    tri: shown.ev.some((e) => e.tri),
    bars: Array.from({ length: 8 }, (_, bar) => ({
      word: words[bar],
      notes: rows(shown.notes.filter((n) => n.bar === bar)),
    })),
  };
}

/** The whole fixture. */
export function buildFixture() {
  const out = [];
  for (const card of cards()) for (const p of PROGRESSIONS) out.push(caseOf(card, p));
  invalidateCard();
  return { format: 'tarovin-page-vl-cards', version: 1, cases: out };
}

/** The text of the fixture file: a case's sync and each of its bars on a line of their own. */
export function fixtureText(fx = buildFixture()) {
  const caseText = (c) => {
    const { bars, ...head } = c;
    return `  {${JSON.stringify(head).slice(1, -1)},"bars":[\n${bars.map((b) => `   ${JSON.stringify(b)}`).join(',\n')}]}`;
  };
  return `{"format":${JSON.stringify(fx.format)},"version":${fx.version},"cases":[\n${fx.cases.map(caseText).join(',\n')}\n]}\n`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  writeFileSync(FIXTURE, fixtureText());
  console.log(`wrote ${fileURLToPath(FIXTURE)}`);
}
