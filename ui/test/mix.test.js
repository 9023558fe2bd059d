// Arp + Chords ideas: the two parts, their gains and shift, the chords fitted
// to the arp, shaping both parts, realisation part by part, and the tab's new ideas.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  makeSeq, makeRhythm, render, resetSeedCounter, newSeed, mkMix, makeMix, fitChords, mixSplit, rng, toRows,
  vLike, vSimplify, vKeepRhythm, vKeepNotes, vSurprise, vFx, isMix,
} from '../src/gen/index.js';
import { realizeIdea } from '../src/gen/realizeLayer.js';
import { realize } from '../src/gen/realize.js';
import { judgeChordFor } from '../src/gen/chordSources.js';
import { genAll } from '../src/gen/genAll.js';
import { judgeIdea } from '../src/gen/ideaJudge.js';
import { slotData } from '../src/syncData.js';
import { makeGenome } from '../src/gen/newIdea.js';
import { seedCounterValue } from '../src/gen/rng.js';

const RS = { style: 'Comp', density: 0.5, human: 0.6, sync: 0.4, length: 0.5, voicing: 'auto', feel: 'straight' };
const arpOf = (st, seed) => {
  resetSeedCounter();
  return { ...makeSeq({ char: 'Pulse', rate: '120', ...st }, seed), vl: 1 };
};
const chordsOf = (seed) => {
  resetSeedCounter();
  return makeRhythm(RS, seed);
};

test('balance: the louder part stays as made, the other comes down to 45 %', () => {
  const a = arpOf({ range: 3 }, 11);
  const c = chordsOf(12);
  const alone = { a: render(a), c: render(c) };
  const scaled = (list, f) => list.map((e) => Math.min(127, Math.max(1, Math.floor(e.vel * f + 0.5))));
  const cases = [[0.5, 1, 1], [0, 0.45, 1], [0.25, 0.725, 1], [1, 1, 0.45]];
  for (const [bal, fa, fc] of cases) {
    const p = mixSplit(render(mkMix(a, c, bal)));
    assert.deepEqual(p.arp.map((e) => e.vel), scaled(alone.a, fa), `arp at ${bal}`);
    assert.deepEqual(p.chords.map((e) => e.vel), scaled(alone.c, fc), `chords at ${bal}`);
    assert.ok(p.chords.every((e) => Number.isInteger(e.vel) && e.vel >= 1 && e.vel <= 127));
  }
  // Apart from velocity and the marks, each part plays as it does alone.
  const p = mixSplit(render(mkMix(a, c, 0.5)));
  assert.deepEqual(toRows(p.arp), toRows(alone.a));
  assert.deepEqual(toRows(p.chords), toRows(alone.c));
});

test('an arp of range 1 or 2 sounds an octave above itself alone; range 3 stays', () => {
  const chordFor = judgeChordFor(undefined);
  for (const [range, shift] of [[2, 12], [3, 0]]) {
    const a = arpOf({ range }, 21);
    const g = mkMix(a, chordsOf(22), 0.5);
    const ev = render(g);
    const p = mixSplit(ev);
    assert.equal(p.shift, shift);
    assert.equal(p.range, range);
    const notes = realizeIdea(ev, chordFor, g.range);
    const arpAlone = realizeIdea(render(a), chordFor, range).map((n) => Math.min(127, n.pitch + shift));
    const chordsAlone = realize(render(g.c), chordFor, 2).map((n) => n.pitch);
    assert.deepEqual(notes.map((n) => n.pitch).sort((x, y) => x - y), [...arpAlone, ...chordsAlone].sort((x, y) => x - y));
    assert.ok(notes.every((n, i) => i === 0 || n.tick > notes[i - 1].tick || (n.tick === notes[i - 1].tick && n.pitch >= notes[i - 1].pitch)));
    // The processor gets the two parts apart, the arp with its shift and voice leading.
    const slot = slotData(g, ev, notes);
    assert.equal(slot.shift, shift);
    assert.equal(slot.ev.length + slot.ev2.length, ev.length);
    assert.equal(slot.vl, 1);
  }
});

test('a very busy arp gets the try nearest 2.5 chord hits a bar, with longer chords; a sparse arp a fuller comp', () => {
  // Soft enough that no arp note counts as an accent: only the hits a bar decide.
  const busy0 = arpOf({ char: 'Wild', energy: 1, rate: '80' }, 5);
  const busy = { ...busy0, vel: busy0.vel.map(() => 50) };
  const sparse = arpOf({ char: 'Pulse', energy: 0, rate: '240' }, 6);
  assert.ok(render(busy).length / 8 > 9 && render(busy).every((e) => e.vel < 86));
  assert.ok(render(sparse).length / 8 <= 6);
  const hitsABar = (g) => new Set(render(g).map((e) => e.t)).size / 8;
  const busyHits = [];
  const sparseHits = [];
  for (let seed = 1; seed <= 12; seed++) {
    resetSeedCounter(1000);
    const chosen = fitChords(busy, RS, rng(seed));
    assert.equal(chosen.length, 0.7, 'a busy arp gets longer chords');
    // The three tries: a Density draw, then the try's seed.
    resetSeedCounter(1000);
    const r = rng(seed);
    const tries = [0, 1, 2].map(() => {
      const density = Math.min(0.85, Math.max(0.15, 1.05 - render(busy).length / 8 / 13 + (r() - 0.5) * 0.2));
      return makeRhythm({ ...RS, density, length: 0.7 }, newSeed(r));
    });
    const nearest = Math.min(...tries.map((t) => Math.abs(hitsABar(t) - 2.5)));
    assert.equal(Math.abs(hitsABar(chosen) - 2.5), nearest, `seed ${seed}`);
    busyHits.push(hitsABar(chosen));
    sparseHits.push(hitsABar(fitChords(sparse, RS, rng(seed))));
  }
  const mean = (xs) => xs.reduce((a, x) => a + x, 0) / xs.length;
  assert.ok(mean(sparseHits) > mean(busyHits) + 1, `busy ${busyHits}, sparse ${sparseHits}`);
});

test('the fit counts chord hits on the arp\'s accents by sixteenth, whatever the accent ticks', () => {
  // The plain definition: accents are the sixteenths of events of velocity 86 or more.
  const sixteenth = (t) => Math.floor(t / 120 + 0.5) % 16;
  const hitTicks = (c) => [...new Set(render(c).map((e) => e.t))];
  const plainFit = (events, rs, seed) => {
    const accents = events.filter((e) => e.vel >= 86).map((e) => sixteenth(e.t));
    const busy = events.length / 8;
    const want = busy > 9 ? 2.5 : busy > 6 ? 4 : 6;
    const r = rng(seed);
    let best = null;
    let bestFit = -Infinity;
    for (let i = 0; i < 3; i++) {
      const density = Math.min(0.85, Math.max(0.15, 1.05 - busy / 13 + (r() - 0.5) * 0.2));
      const chords = makeRhythm({ ...rs, density, length: Math.min(0.95, Math.max(0.1, 0.5 + (busy > 8 ? 0.2 : -0.05))) }, newSeed(r));
      const hits = hitTicks(chords);
      const on = hits.filter((t) => accents.includes(sixteenth(t))).length;
      const fit = -Math.abs(hits.length / 8 - want) - (2 * on) / Math.max(1, hits.length);
      if (fit > bestFit) [best, bestFit] = [chords, fit];
    }
    return best;
  };
  const odd = [-60.1, -1, -0, 0, 59.9, 60, 1919.5, 1920 * 9 + 240, 0.5, NaN, undefined];
  let differs = 0;
  for (let seed = 1; seed <= 30; seed++) {
    const r = rng(seed * 31);
    const n = 8 + Math.floor(r() * 90);
    const events = Array.from({ length: n }, (_, i) => ({
      t: i % 7 === 0 ? odd[(seed + i) % odd.length] : Math.floor(r() * 64) * 240,
      vel: r() < 0.4 ? 86 + Math.floor(r() * 40) : 40 + Math.floor(r() * 46),
    }));
    const rs = { ...RS, density: r(), sync: r() };
    resetSeedCounter(500);
    const want = plainFit(events, rs, seed);
    resetSeedCounter(500);
    const got = fitChords({}, rs, rng(seed), events);
    assert.deepEqual(got, want, `seed ${seed}`);
    resetSeedCounter(500);
    if (JSON.stringify(plainFit(events.map((e) => ({ ...e, vel: 50 })), rs, seed)) !== JSON.stringify(want)) differs++;
  }
  assert.ok(differs > 3, 'the accents decide some fits');
});

test('a new Arp + Chords idea: a voice-led arp, chords fitted to it, no FX', () => {
  resetSeedCounter();
  const g = makeMix({ char: 'Flow', range: 2, rate: '120' }, RS, 777, 0.3);
  assert.ok(isMix(g) && g.a.sq && g.c.kind === 'rhythm');
  assert.equal(g.vl, 1);
  assert.equal(g.bal, 0.3);
  assert.equal(g.name, g.a.name);
  assert.equal(g.char, 'Flow', 'the arp\'s own fields on top');
  assert.equal(g.fx, undefined);
  assert.equal(g.c.fx, undefined);
  resetSeedCounter();
  assert.deepEqual(makeMix({ char: 'Flow', range: 2, rate: '120' }, RS, 777, 0.3), g);
  // A new idea's first judgement uses the arp events it was fitted over: the same as rendering its arp part.
  for (let seed = 1; seed <= 20; seed++) {
    const fresh = makeMix({ char: 'Wild', range: 1 + (seed % 4), rate: 'auto', pf: seed % 2 ? 'all' : undefined }, RS, seed, 0.5);
    const chordFor = judgeChordFor(undefined);
    const first = judgeIdea(fresh, chordFor);
    assert.deepEqual(first, judgeIdea(JSON.parse(JSON.stringify(fresh)), chordFor));
    assert.deepEqual(judgeIdea(fresh, chordFor), first, 'and later ones render it again');
  }
});

test('a new Mix idea judged after another was made, or changed before its judgement, is judged as it renders', () => {
  const chordFor = judgeChordFor(undefined);
  const asStored = (g) => judgeIdea(JSON.parse(JSON.stringify(g)), chordFor);
  const st = { char: 'Wild', range: 3, rate: '80', energy: 0.9 };
  resetSeedCounter();
  const older = makeMix(st, RS, 41, 0.5);
  const newer = makeMix(st, RS, 42, 0.5);
  assert.deepEqual(judgeIdea(older, chordFor), asStored(older), 'judged after a newer one was made');
  assert.deepEqual(judgeIdea(newer, chordFor), asStored(newer));
  const changes = [
    (g) => { g.speed = 2; },
    (g) => { g.vl = 0; },
    (g) => { g.a = { ...g.a, range: 1 }; },
  ];
  for (const [i, change] of changes.entries()) {
    const g = makeMix(st, RS, 50 + i, 0.5);
    change(g);
    const judged = judgeIdea(g, chordFor);
    assert.deepEqual(judged, asStored(g), `change ${i}`);
    assert.deepEqual(judged.events, render(judged.part), `change ${i}: the events are the part's own`);
  }
});

test('a new Mix idea is the same whenever its chords are first read, and draws the same fresh seeds', () => {
  // As made in one go: the arp, its events, the chords fitted over them.
  const inOneGo = (st, rs, seed, bal) => {
    const arp = { ...makeGenome({ ...st, seq: true }, seed), vl: 1 };
    return mkMix(arp, fitChords(arp, rs, rng(seed), render(arp)), bal);
  };
  const cases = [
    [{ char: 'Wild', energy: 1, rate: '80', range: 1 }, { ...RS, style: 'Funk', feel: 'auto' }, 5, 0.5],
    [{ char: 'Pulse', energy: 0, rate: '240', range: 3 }, { ...RS, genre: 'House', style: 'Stabs' }, 6, 0.2],
    [{ char: 'Flow', rate: 'auto', pf: 'all' }, { ...RS, pf: 'all', length: 0.9 }, 91, 0.8],
    [{ char: 'Bounce', rate: '120' }, { ...RS, style: 'Keys', groove: { mode: 'lock', w: Array.from({ length: 32 }, (_, i) => (i % 3) / 2) } }, 17, 0.5],
  ];
  for (const [st, rs, seed, bal] of cases) {
    resetSeedCounter(300);
    const want = JSON.stringify(inOneGo(st, rs, seed, bal));
    const after = seedCounterValue();
    // Read at once, read after other fresh seeds were drawn and the settings changed, or never read before copying.
    for (const later of [false, true]) {
      resetSeedCounter(300);
      const rsNow = JSON.parse(JSON.stringify(rs));
      const g = makeMix(st, rsNow, seed, bal);
      assert.equal(seedCounterValue(), after, 'the fresh seeds a fit draws are taken when the idea is made');
      if (later) {
        newSeed(rng(1));
        rsNow.style = 'Strum';
        rsNow.density = 0.05;
        if (rsNow.groove) rsNow.groove.w.fill(1);
      }
      const seen = seedCounterValue();
      assert.equal(JSON.stringify(later ? { ...g } : g), want);
      assert.equal(seedCounterValue(), seen, 'fitting the chords leaves the fresh-seed counter where it was');
    }
  }
  resetSeedCounter();
  const frozen = Object.freeze(makeMix({ char: 'Flow' }, RS, 3, 0.5));
  resetSeedCounter();
  const open = JSON.stringify(makeMix({ char: 'Flow' }, RS, 3, 0.5));
  assert.equal(JSON.stringify(frozen), open, 'a frozen idea reads its chords too');
  assert.equal(frozen.c, frozen.c);
  resetSeedCounter();
  const g = makeMix({ char: 'Flow' }, RS, 3, 0.5);
  const own = makeRhythm(RS, 8);
  g.c = own;
  assert.equal(g.c, own, 'chords written before they were read are kept');
});

test('shaping a Mix card shapes both parts, keeps its balance and takes the arp\'s name', () => {
  resetSeedCounter();
  const g = { ...makeMix({ char: 'Bounce', range: 2, rate: '120', energy: 0.8 }, { ...RS, style: 'Funk' }, 99, 0.7), speed: 2 };
  const src = JSON.stringify(g);
  const simple = vSimplify(g);
  assert.ok(simple.a.simple && simple.c.simple, 'Simplify simplifies both parts');
  assert.ok(render(simple.a).length < render(g.a).length);
  for (const [name, s] of [['like', vLike(g, 3)], ['rhythm', vKeepRhythm(g, 3)], ['notes', vKeepNotes(g, 3)], ['echo', vFx(g, 'echo', 3)]]) {
    assert.ok(isMix(s), name);
    assert.equal(s.bal, 0.7);
    assert.equal(s.origin, name);
    assert.equal(s.name, s.a.name);
    assert.equal(s.a.speed, undefined, 'the parts lose their speed');
    assert.equal(s.c.origin, name);
  }
  assert.notEqual(vKeepRhythm(g, 3).c.voicing, g.c.voicing, 'keep the rhythm gives the chords a new voicing');
  assert.equal(vFx(g, 'echo', 3).c.fx.echo, 1);
  const sur = vSurprise(g, { char: 'Bounce' }, 8, { ...RS, style: 'Keys' });
  assert.ok(isMix(sur) && sur.a.char !== 'Bounce' && sur.c.style === 'Keys');
  assert.equal(JSON.stringify(g), src, 'the card is never changed in place');
});

test('the Arp + Chords tab fills its cards with Mix ideas judged by their arp', () => {
  resetSeedCounter();
  const S = { page: 'mix', mixBal: 0.4, busyLvl: 0 };
  const page = { S, settings: { char: 'Pulse', range: 2, rate: 'auto' }, rSettings: RS, makeRhythm, makeMix };
  const res = genAll(4242, page);
  assert.ok(res.pool > 0);
  for (const { g } of S.slots) {
    assert.ok(isMix(g) && g.bal === 0.4 && g.vl === 1);
    assert.equal(g.c.style, 'Comp');
  }
});
