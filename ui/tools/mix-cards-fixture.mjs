// The page's side of the Arp + Chords card check: for a few Mix cards, the
// "sync" the page sends to play them over a held chord, and the notes the
// page's own card shows over the same chord typed as a progression. The
// processor's block tests hold that chord for the 8 bars and must play exactly
// these notes, both parts (tests/block/PageMixTests.cpp); the page suite checks
// this file is still what the page makes (test/mix-cards.test.js).
//   node tools/mix-cards-fixture.mjs      writes tests/fixtures/page-mix-cards.json

import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { defaultState, stateJson } from '../src/state.js';
import { syncData } from '../src/syncData.js';
import { cardPlay } from '../src/cardPlay.js';
import { invalidateCard } from '../src/gen/cardNotes.js';
import { makeMix } from '../src/gen/mix.js';
import { resetSeedCounter } from '../src/gen/index.js';

export const FIXTURE = new URL('../../tests/fixtures/page-mix-cards.json', import.meta.url);

/** Chords as typed, and the notes a player holds (low to high). */
const CHORDS = [
  { prog: ['C'], held: [60, 64, 67] },
  { prog: ['Am7'], held: [57, 60, 64, 67] },
];

/** Mix cards of both arp ranges (shifted and not) and three balances; one has Voicing off. */
const CARDS = [
  { name: 'range 2, balance 0.5', st: { char: 'Pulse', range: 2, rate: '120' }, rs: { style: 'Comp', feel: 'straight' }, seed: 11, bal: 0.5 },
  { name: 'range 3, balance 0.2', st: { char: 'Flow', range: 3, rate: '240' }, rs: { style: 'Keys', feel: 'straight' }, seed: 23, bal: 0.2 },
  { name: 'range 1, balance 0.9, no voice leading', st: { char: 'Bounce', range: 1, rate: '120' }, rs: { style: 'Stabs', feel: 'straight' }, seed: 37, bal: 0.9, vl: false },
];

function cardOf(c) {
  resetSeedCounter();
  const g = makeMix(c.st, c.rs, c.seed, c.bal);
  if (c.vl === false) delete g.vl;
  return g;
}

const rows = (notes) => notes.map((n) => [n.tick, n.dur, n.pitch, n.vel]);

function caseOf(card, { prog, held }) {
  invalidateCard();
  const g = cardOf(card);
  const S = { ...defaultState(false), slots: [{ g, locked: false }], playing: 0, sel: 0, src: 'prog', prog, keyOv: -1 };
  const shown = cardPlay(0, S);
  invalidateCard();
  const live = { ...S, src: 'live' };
  const sync = syncData(live, [cardPlay(0, live)], stateJson(live));
  delete sync.ui;
  return { card: card.name, prog, held, sync, notes: rows(shown.notes) };
}

/** The whole fixture. */
export function buildFixture() {
  const out = [];
  for (const card of CARDS) for (const c of CHORDS) out.push(caseOf(card, c));
  invalidateCard();
  return { format: 'tarovin-page-mix-cards', version: 1, cases: out };
}

/** The text of the fixture file: a case on a line of its own. */
export function fixtureText(fx = buildFixture()) {
  return `{"format":${JSON.stringify(fx.format)},"version":${fx.version},"cases":[\n${fx.cases.map((c) => `  ${JSON.stringify(c)}`).join(',\n')}\n]}\n`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  writeFileSync(FIXTURE, fixtureText());
  console.log(`wrote ${fileURLToPath(FIXTURE)}`);
}
