// The chord rhythm generator and its performance.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  makeRhythm, rhythmRender, rVoices, render, resetSeedCounter, RSTYLE, RSTYLE_NAMES, GENRE, rShape,
  rLike, rSimplify, rNewVoicing, rNewGroove, rSurprise, toRows, withFx,
} from '../src/gen/index.js';
import { realize } from '../src/gen/realize.js';

const made = (st, seed) => {
  resetSeedCounter();
  return makeRhythm(st, seed);
};

test('density 0.5 and syncopation 0: bar A is its template as it stands', () => {
  for (const style of RSTYLE_NAMES) {
    for (let seed = 1; seed <= 40; seed++) {
      const g = made({ style, density: 0.5, sync: 0, feel: 'auto' }, seed);
      const pool = g.stepT === 160 ? RSTYLE[style].tt : RSTYLE[style].t;
      assert.ok(pool.includes(g.bars[0]), `${style} ${seed}: ${g.bars[0]}`);
    }
  }
  // The draws are made all the same: shaping at 0.5 uses as many draws as at 0.9.
  let n5 = 0;
  let n9 = 0;
  const counter = (k) => () => { k.n++; return 0.99; };
  const a = { n: 0 };
  const b = { n: 0 };
  rShape('b.x.x.x.b.x.x.x.', { style: 'Comp', density: 0.5, sync: 0 }, counter(a));
  rShape('b.x.x.x.b.x.x.x.', { style: 'Comp', density: 0.9, sync: 0 }, counter(b));
  n5 = a.n;
  n9 = b.n;
  assert.equal(n5, n9);
});

test('bars 1, 3, 5 and 7 are always the same pattern', () => {
  for (let seed = 1; seed <= 300; seed++) {
    const style = RSTYLE_NAMES[seed % 7];
    const g = made({ style, density: (seed % 10) / 10, sync: (seed % 7) / 7, feel: 'auto' }, seed * 101);
    assert.equal(g.bars.length, 8);
    assert.ok(g.bars.every((b) => b.length === 1920 / g.stepT));
    assert.ok(g.bars[2] === g.bars[0] && g.bars[4] === g.bars[0] && g.bars[6] === g.bars[0], `seed ${seed}`);
    assert.ok(g.push.every((p, b) => !p || b % 2 === 1), 'only bars 2, 4, 6, 8 push');
  }
});

test('a music style whose player is not the chosen style changes nothing', () => {
  for (let seed = 1; seed <= 30; seed++) {
    assert.deepEqual(made({ style: 'Stabs', genre: 'Pop', feel: 'auto' }, seed), made({ style: 'Stabs', feel: 'auto' }, seed));
  }
  // Its own player takes its templates, voicing and name in the genome.
  const g = made({ style: 'Comp', genre: 'Gospel', feel: 'straight', voicing: 'auto' }, 3);
  assert.equal(g.genre, 'Gospel');
  assert.equal(g.voicing, 'spread');
});

const heard = (a, b) => ({ mode: 'lock', w: [...a, ...b] });
const BEATS = Array.from({ length: 16 }, (_, i) => (i % 4 === 0 ? 0.9 : i % 2 === 0 ? 0.5 : 0));

test('a heard groove with an empty bar makes the ordinary chord rhythm', () => {
  const st = { style: 'Comp', density: 0.6, sync: 0.4, feel: 'straight' };
  const plain = made(st, 42);
  const g = made({ ...st, groove: heard(BEATS, new Array(16).fill(0)) }, 42);
  assert.equal(g.groove, undefined);
  assert.deepEqual(g.bars, plain.bars);
});

test('Lock plays with the heard hits, Answer in their gaps', () => {
  const lock = made({ style: 'Comp', density: 0.6, feel: 'triplet', groove: heard(BEATS, BEATS) }, 7);
  assert.equal(lock.groove, 'lock');
  assert.equal(lock.stepT, 120, 'a heard groove plays straight');
  assert.equal(lock.name.split(' ')[1], 'Lock');
  assert.equal(lock.bars[0][0], 'B', 'Comp starts with the bass');
  assert.equal(lock.bars[0][4], 'X');
  for (let i = 0; i < 16; i++) if (BEATS[i] === 0) assert.equal(lock.bars[0][i], '.');
  const kicks = BEATS.map((w, i) => (i % 4 === 0 ? w : 0));
  const answer = made({ style: 'Stabs', density: 0, groove: { mode: 'answer', w: [...kicks, ...kicks] } }, 7);
  assert.equal(answer.groove, 'answer');
  // Four hits at most (density 0), the off-beat eighths first: exactly those.
  for (const bar of answer.bars.slice(0, 7)) assert.equal(bar, '..x...x...x...x.');
});

test('voices: "U" takes the top two, shell carries bass and seventh, "b" the bass alone', () => {
  const close = { voicing: 'close' };
  assert.deepEqual(rVoices(close, 'U', 0, true), [[1, 0, true], [2, 0, true]]);
  assert.deepEqual(rVoices(close, 'x', 0, true), [[0, 0, true], [1, 0, true], [2, 0, true]]);
  assert.deepEqual(rVoices(close, 'B', 0, true), [[0, -1, false], [0, 0, true], [1, 0, true], [2, 0, true]]);
  const shell = { voicing: 'shell' };
  const bass = [0, -1, false];
  const third = [1, 0, false];
  const seventh = [3, 0, false];
  for (const c of ['x', 'X', 'B', 'D', 'U']) assert.deepEqual(rVoices(shell, c, 0, false), [bass, third, seventh], c);
  for (const c of ['g', 't']) assert.deepEqual(rVoices(shell, c, 0, false), [third, seventh], c);
  assert.deepEqual(rVoices(shell, 'b', 0, false), [bass]);
  assert.deepEqual(rVoices({ voicing: 'spread' }, 't', 0, false), [[0, 0, true], [2, 0, true], [4, 0, true]]);
  assert.deepEqual(rVoices(close, 'f', 0, false), [[2, -1, false]]);
  assert.deepEqual(rVoices(close, 'o', 0, false), [[0, 0, false, true]]);
  // Colour: the seventh, never on "b", "U" or "g"; with voicing patterns only on a bar's first undropped hit.
  const col = { voicing: 'split', color: true };
  assert.deepEqual(rVoices(col, 'x', 0, false).at(-1), seventh);
  assert.equal(rVoices(col, 'g', 0, false).length, 3);
  const vp = { ...col, vpat: [0, 1, 2, 3] };
  assert.deepEqual(rVoices(vp, 'x', 0, true).at(-1), seventh);
  assert.equal(rVoices(vp, 'x', 0, false).length, 3);
  assert.deepEqual(rVoices(vp, 'x', 1, true), [[1, 0, true], [2, 0, true]]);
  assert.deepEqual(rVoices(vp, 'x', 2, true), [[0, 0, true], [1, 0, true]]);
  assert.deepEqual(rVoices(vp, 'x', 3, true), [[0, 0, true], [2, 0, true]]);
});

/** A hand-written chord rhythm: no player (no rv), no Human. */
const plainRhythm = (bars, extra = {}) => ({
  kind: 'rhythm', style: 'Stabs', char: 'Pulse', energy: 0, human: 0, surprise: 0, length: 0.5, voicing: 'close',
  feel: 'straight', stepT: 120, bars, push: new Array(8).fill(false), swing: 0, range: 2, humSeed: 9, color: false, ...extra,
});

test('an up-strum plays the top two top first, 14 below a plain chord', () => {
  const bars = new Array(8).fill('U...x...........');
  const evs = rhythmRender(plainRhythm(bars)).filter((e) => e.bar === 0);
  const up = evs.filter((e) => e.t === 0);
  assert.deepEqual(up.map((e) => [e.k, e.off, e.vel]), [[2, 0, 84], [1, 10, 88]]);
  const x = evs.filter((e) => e.t === 480);
  assert.deepEqual(x.map((e) => [e.k, e.vel]), [[0, 95], [1, 95], [2, 99]]);
  assert.ok(evs.every((e) => e.fix && e.tri === true && Number.isInteger(e.dur)));
});

const chord = (root, tones) => ({ root, tones, scale: [0, 2, 4, 5, 7, 9, 11], bass: null });
const C = chord(0, [0, 4, 7]);
const A = chord(9, [0, 3, 7]);

test('a push on bar 8 anticipates bar 1\'s chord', () => {
  const bars = new Array(8).fill('x.............x.');
  const g = plainRhythm(bars, { push: [false, false, false, false, false, false, false, true] });
  const evs = rhythmRender(g);
  const last = evs.filter((e) => e.t === 7 * 1920 + 14 * 120);
  assert.ok(last.length === 3 && last.every((e) => e.ant));
  assert.ok(last.every((e) => e.dur >= 2 * 120 + 60), 'rings past the bar line');
  assert.ok(evs.filter((e) => e.t !== last[0].t).every((e) => !e.ant));
  const notes = realize(evs, (bar) => (bar === 0 ? A : C), 2);
  const pushed = notes.filter((n) => n.tick >= 7 * 1920 + 14 * 120);
  assert.deepEqual(pushed.map((n) => n.pitch % 12).sort(), [0, 4, 9], 'A minor, bar 1\'s chord');
  // Three steps from the end pushes only with no later hit in the bar.
  const three = rhythmRender(plainRhythm(new Array(8).fill('x............x.x'), { push: g.push }));
  assert.deepEqual([...new Set(three.filter((e) => e.ant).map((e) => e.t % 1920))], [15 * 120]);
});

test('at half speed only bars 1-4\'s letters play, each over two bars', () => {
  resetSeedCounter();
  const g = makeRhythm({ style: 'Funk', density: 0.7, feel: 'straight' }, 5);
  const slow = render({ ...g, speed: 0.5 });
  const seq = g.bars.join('');
  const letterHits = [];
  for (let i = 0; i < 64; i++) if (!'.-'.includes(seq[i])) letterHits.push(i * 240);
  assert.deepEqual([...new Set(slow.map((e) => e.t))], letterHits);
  const fast = render({ ...g, speed: 2 });
  const ticks = [...new Set(fast.map((e) => e.t))];
  assert.deepEqual(ticks.filter((t) => t >= 7680).map((t) => t - 7680), ticks.filter((t) => t < 7680), 'twice at double speed');
});

test('a bar-line hit that is no push is never early; a Comp bass rings at least min(steps + 3, 8) steps', () => {
  let early = 0;
  for (let seed = 1; seed <= 120; seed++) {
    const style = RSTYLE_NAMES[seed % 7];
    const g = made({ style, human: 1, density: 0.6, sync: 0.8, feel: 'auto' }, seed);
    for (const e of rhythmRender(g)) {
      if (e.local === 0 && !e.ant) assert.ok(e.off >= 0, `${style} ${seed}`);
      if (e.off < 0) early++;
    }
    if (style !== 'Comp') continue;
    const seq = g.bars.join('');
    for (const e of rhythmRender(g)) {
      if (e.oct >= 0 || e.ghost) continue;
      const i = e.t / g.stepT;
      let steps = 1;
      while (i + steps < 128 && seq[i + steps] === '-') steps++;
      assert.ok(e.dur >= Math.min(steps + 3, 8) * g.stepT, `bass at ${e.t} lasts ${e.dur}`);
    }
  }
  assert.ok(early > 0, 'off the bar line, hits do come early');
});

test('durations are whole ticks, also for a length factor that makes fractions', () => {
  for (let seed = 1; seed <= 40; seed++) {
    const g = made({ style: RSTYLE_NAMES[seed % 7], length: 0.37, human: 0.8, feel: 'auto' }, seed);
    for (const e of render(withFx(g, 'heavy', seed))) assert.ok(Number.isInteger(e.dur) && Number.isInteger(e.off), JSON.stringify(e));
  }
  // A stored rhythm without a usable Length plays at the middle length.
  const g = plainRhythm(new Array(8).fill('x...............'));
  const mid = rhythmRender(g).map((e) => e.dur);
  assert.deepEqual(rhythmRender({ ...g, length: 'long' }).map((e) => e.dur), mid);
});

test('genomes before the player or the pocket render without them', () => {
  const g = made({ style: 'Keys', human: 0.7, feel: 'straight' }, 11);
  const v2 = rhythmRender({ ...g, rv: 2 });
  const noRv = { ...g };
  delete noRv.rv;
  const old = rhythmRender(noRv);
  assert.notDeepEqual(toRows(v2), toRows(rhythmRender(g)));
  assert.notDeepEqual(toRows(old), toRows(v2));
  // Without a player the Keys lay-back and length factor are gone: bar-line chords sit on the grid.
  assert.ok(old.filter((e) => e.local === 0).every((e) => e.off >= 0));
  assert.deepEqual(toRows(rhythmRender({ ...noRv, tmap: g.tmap.map(() => 40) })), toRows(old), 'no pocket before rv 3');
});

test('variations: like, simplify, new voicing, new groove, surprise', () => {
  const g = made({ style: 'Funk', density: 0.8, sync: 0.6, feel: 'straight' }, 77);
  const src = JSON.stringify(g);
  const like = rLike(g, 5);
  assert.equal(like.origin, 'like');
  assert.ok(like.bars[2] === like.bars[0] && like.bars[4] === like.bars[0] && like.bars[6] === like.bars[0]);
  assert.equal(like.name.split(' ')[0], g.name.split(' ')[0]);
  const simple = rSimplify(g);
  assert.ok(simple.simple && simple.origin === 'simplify');
  for (const bar of simple.bars) {
    assert.ok(!bar.includes('g'));
    for (let i = 1; i < 16; i += 2) assert.ok('.-'.includes(bar[i]) || i % 4 === 0, bar);
    assert.notEqual(bar.replace(/[.-]/g, ''), '');
  }
  const nv = rNewVoicing(g, 9);
  assert.notEqual(nv.voicing, g.voicing);
  assert.deepEqual(nv.bars, g.bars);
  assert.equal(nv.name.split(' ')[1], g.name.split(' ')[1]);
  const ng = rNewGroove({ ...g, fx: { v: 1, seed: 3, st: 0.5, echo: 0, ghost: 0, fill: '', lift: false }, pf: 'time' }, 12);
  assert.equal(ng.style, g.style);
  assert.equal(ng.name.split(' ')[0], g.name.split(' ')[0]);
  assert.equal(ng.fx.st, 0.5);
  assert.equal(ng.pf, 'time');
  const sur = rSurprise(g, { style: 'Funk', sync: 0.1 }, 4);
  assert.notEqual(sur.style, 'Funk');
  assert.equal(sur.surprise, 0.6);
  assert.equal(sur.origin, 'surprise');
  assert.equal(JSON.stringify(g), src, 'the source is never changed');
});

test('every music style names a known player and voicing', () => {
  for (const [name, gen] of Object.entries(GENRE)) {
    assert.ok(RSTYLE[gen.player], name);
    for (const t of gen.t || []) assert.equal(t.length, 16, name);
    for (const t of gen.tt || []) assert.equal(t.length, 12, name);
  }
  for (const sty of Object.values(RSTYLE)) {
    assert.ok(sty.t.every((t) => t.length === 16) && sty.tt.every((t) => t.length === 12));
  }
});
