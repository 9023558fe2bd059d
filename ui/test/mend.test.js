import { test } from 'node:test';
import assert from 'node:assert/strict';
import { normaliseGenome, render, makeSeq, resetSeedCounter, MAX_MUT } from '../src/gen/index.js';

function arp() {
  resetSeedCounter();
  return makeSeq({ char: 'Flow', energy: 0.5, human: 0.5, surprise: 0.5, range: 2, rate: 'auto' }, 99);
}

const finiteEvents = (evs) => evs.every((e) => ['t', 'off', 'dur', 'k', 'oct', 'vel'].every((k) => Number.isFinite(e[k])));

test('a sound genome passes unchanged, as the same object', () => {
  const g = arp();
  assert.equal(normaliseGenome(g), g);
});

test('damaged genomes are mended into something that renders', () => {
  const g = arp();
  const cases = [
    ['zero step', { stepT: 0 }, (m) => m.stepT === 80],
    ['step as text', { stepT: '240' }, (m) => m.stepT === 240],
    ['odd step', { stepT: 100 }, (m) => m.stepT === 120],
    ['broken step', { stepT: 'fast' }, (m) => m.stepT === 120],
    ['speed 3', { speed: 3 }, (m) => m.speed === 2],
    ['speed 0', { speed: 0 }, (m) => m.speed === 0.5],
    ['speed NaN', { speed: NaN }, (m) => m.speed === 1],
    ['range 9', { range: 9 }, (m) => m.range === 4],
    ['range 0', { range: 0 }, (m) => m.range === 1],
    ['maxNotes 0', { maxNotes: 0 }, (m) => m.maxNotes === 1],
    ['maxNotes text', { maxNotes: 'many' }, (m) => !('maxNotes' in m)],
    ['short arrays', { L: 16, hits: [true], ks: [0, 1], vel: null }, (m) => m.hits.length === 16 && m.vel.length === 16 && m.vel[3] === 90],
    ['NaN tones', { ks: Array(8).fill(NaN), oct: Array(8).fill('x') }, (m) => m.ks.every((k) => k === 0) && m.oct.every((o) => o === 0)],
    ['huge cell', { L: 1e9 }, (m) => m.L === 48 && m.hits.length === 48],
    ['no cell length', { L: undefined }, (m) => m.L === g.hits.length],
    ['unknown Character', { char: 'Nobody' }, (m) => m.char === 'Pulse'],
    ['knobs out of range', { energy: 7, human: -1, surprise: 'x' }, (m) => m.energy === 1 && m.human === 0 && m.surprise === 0.5],
    ['unknown order', { sq: { ...g.sq, pat: 'nope', vary: 'lift', base: 99 } }, (m) => m.sq.pat === g.shape && Array.isArray(m.sq.vary) && m.sq.base === 6],
    ['pattern record not an object', { sq: 5 }, (m) => m.sq.pat === g.shape],
    ['seeds as text', { evoSeed: '12', humSeed: {} }, (m) => m.evoSeed === 12 && m.humSeed === 0],
    ['too many Mutate passes', { fx: { v: 1, seed: 3, st: 2, mut: [1, 2, 3, 4, 5, 6] } }, (m) => m.fx.mut.length === MAX_MUT && m.fx.mut[0] === 3 && m.fx.st === 1],
  ];
  for (const [what, change, ok] of cases) {
    const bad = { ...g, ...change };
    const before = JSON.stringify(bad);
    const m = normaliseGenome(bad);
    assert.ok(ok(m), what);
    assert.equal(JSON.stringify(bad), before, `${what}: the input is left as it was`);
    const evs = render(bad);
    assert.ok(finiteEvents(evs), `${what}: finite events`);
    assert.ok(evs.length <= 15360 / 40, `${what}: bounded`);
  }
});

test('things that are no genome render nothing', () => {
  for (const x of [null, undefined, 5, 'idea', [], true]) assert.deepEqual(render(x), []);
  // An empty record mends into a cell with no hits: an idea that plays nothing.
  assert.deepEqual(render({}), []);
});

test('chord-rhythm bars become 8 strings of valid letters on the grid', () => {
  const m = normaliseGenome({ kind: 'rhythm', stepT: 120, bars: ['X..x', 'Zx', 7], push: [1] });
  assert.equal(m.bars.length, 8);
  assert.equal(m.bars[0], 'X..x............');
  assert.equal(m.bars[1], '.x..............');
  assert.ok(m.bars.every((b) => /^[XxgtBbDUfo.-]{16}$/.test(b)));
  assert.equal(m.push.length, 8);
  const ok = { kind: 'rhythm', stepT: 160, bars: Array(8).fill('X--x..x.x...'), push: Array(8).fill(false), char: 'Pulse', energy: 0.5, human: 0.5, surprise: 0.5, range: 2, evoSeed: 1, humSeed: 2, swing: 0, ant: 0 };
  assert.equal(normaliseGenome(ok), ok);
});

test('Mix genomes mend both parts', () => {
  const a = arp();
  const m = normaliseGenome({ ...a, kind: 'mix', a: { ...a, stepT: 0 }, c: { kind: 'rhythm', bars: ['Q'] }, bal: 4 });
  assert.equal(m.a.stepT, 80);
  assert.equal(m.c.bars.length, 8);
  assert.equal(m.bal, 1);
});

test('the quick look at a sound genome agrees with mending it field by field', async () => {
  const { soundCell, mendFields } = await import('../src/gen/mend.js');
  const { makeGenome } = await import('../src/gen/newIdea.js');
  const odd = [undefined, null, NaN, Infinity, -Infinity, -0, 0, 1, -1, 0.5, 1.5, 4, 5, 48, 49, 127, 128, 100000, 100001, '1', '0.5', '', 'x', true, false, [], {}];
  const arrayCases = (a) => [
    [], a.slice(0, -1), [...a, a[0]], a.map(() => undefined), new Array(a.length), a.map((x, i) => (i === a.length - 1 ? '1' : x)),
    ...[-0, 0, 1, -1, 0.5, 2, 49, -49, 5, -5, 127, 128, true, false, null, NaN, '0'].map((v) => a.map((x, i) => (i === 0 ? v : x))),
  ];
  const bases = [];
  for (let seed = 1; seed <= 40; seed++) {
    resetSeedCounter();
    bases.push(makeGenome({ char: ['Pulse', 'Flow', 'Bounce', 'Broken', 'Wild'][seed % 5], range: 1 + (seed % 4), colour: (seed % 3) / 2, rate: ['auto', '80', '120', '160', '240'][seed % 5], pf: seed % 4 ? undefined : 'all' }, seed));
  }
  let sound = 0;
  let cases = 0;
  const check = (g, leftToMender = false) => {
    cases++;
    const kept = mendFields(g) === g;
    if (soundCell(g)) {
      sound++;
      assert.ok(kept, `the quick look passed a genome the Mender changes: ${JSON.stringify(g)}`);
    } else if (!leftToMender) assert.ok(!kept, `the quick look failed a sound genome: ${JSON.stringify(g)}`);
  };
  for (const [i, g] of bases.entries()) {
    assert.ok(soundCell(g), `new idea ${i} is sound as made`);
    check(g);
    const fields = ['char', 'energy', 'human', 'surprise', 'stepT', 'speed', 'baseStepT', 'evoSeed', 'humSeed', 'swing', 'ant', 'maxNotes', 'range', 'legato', 'feel', 'L'];
    for (const key of fields) for (const v of [...odd, 'Pulse', 80, 120, 0.25, 2]) check({ ...g, [key]: v });
    for (const key of ['hits', 'ghost', 'ks', 'oct', 'vel']) for (const a of arrayCases(g[key])) check({ ...g, [key]: a });
    for (const a of [undefined, [], [0], [0, 8], [NaN], ['1'], 0, null]) check({ ...g, accent: a });
    check({ ...g, accent: [0, , 4] }, true); // eslint-disable-line no-sparse-arrays
    for (const key of ['v', 'base', 'col']) for (const v of odd) check({ ...g, sq: { ...g.sq, [key]: v } });
    for (const [key, v] of [['pat', 'nope'], ['pat', 'up'], ['mask', 3], ['acc', null], ['vary', 'riff'], ['vary', ['a', 1]], ['vary', Array(9).fill('top')], ['alt', 2], ['alt', 'skip']]) check({ ...g, sq: { ...g.sq, [key]: v } });
    for (const sq of [undefined, null, 'x', []]) check({ ...g, sq });
    check({ ...g, fx: { seed: 1, st: 0, echo: 0, ghost: 0 } }, true);
    check({ ...g, hook: true, hk: { form: 'classic' } }, true);
    check({ ...g, hook: true });
  }
  assert.ok(sound > bases.length * 20 && sound < cases / 2, `${sound} of ${cases} cases sound`);
});
