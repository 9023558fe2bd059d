import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { makeSeq, makeRhythm, makeMix, render, resetSeedCounter, toRows } from '../src/gen/index.js';
import { djb2 } from '../src/gen/hash.js';
import { secSeed, secMake, secVel } from '../src/gen/sections.js';
import {
  SEC_IDS, SONG, songLayout, songBars, songLenOk, songLenTxt, songPosTxt, songName, songParts,
} from '../src/gen/song.js';
import { defaultState } from '../src/state.js';
import { mergeKnown } from '../src/stateMend.js';

test('section ids hash and seed as stored cards expect', () => {
  assert.deepEqual(SEC_IDS.map(djb2), [262757201, 277848586, 254695125, 4133913081, 254582602]);
  assert.equal(secSeed({ evoSeed: 1, humSeed: 2 }, 'intro'), 262757264);
  assert.equal(secSeed({ evoSeed: -5, humSeed: 7 }, 'chorus'), 4133912859);
});

test('each section: name, origin, range and FX as the section promises', () => {
  resetSeedCounter();
  const g = makeSeq({ char: 'Flow', range: 2 }, 123);
  const want = { intro: 2, verse: 1, build: 2, chorus: 3, break: 2 };
  for (const id of SEC_IDS) {
    const s = secMake(g, id);
    assert.equal(s.sec, id);
    assert.equal(s.origin, `sec-${id}`);
    assert.equal(s.range, want[id], id);
    assert.ok(s.name.startsWith(`${g.name} `));
    assert.ok(render(s).length > 0, id);
  }
  assert.equal(secMake(g, 'build').fx.fill, 'up');
  assert.equal(secMake(g, 'build').fx.fill2, true);
  assert.equal(secMake(g, 'outro'), null);
  // A chorus of a range-4 idea stays at range 4.
  assert.equal(secMake({ ...g, range: 4 }, 'chorus').range, 4);
  // Breathing: Chorus keeps the range, Intro and Break open up.
  const b = { ...g, pf: 'breath' };
  assert.deepEqual(['chorus', 'intro', 'break'].map((id) => secMake(b, id).range), [2, 3, 3]);
});

test('chord rhythm and Mix sections', () => {
  const r = makeRhythm({ style: 'Comp', voicing: 'close' }, 9);
  assert.equal(secMake(r, 'chorus').voicing, 'spread');
  assert.equal(secMake({ ...r, pf: 'breath' }, 'chorus').voicing, 'close');
  resetSeedCounter();
  const m = makeMix({ char: 'Pulse' }, { style: 'Comp' }, 5, 0.3);
  const s = secMake(m, 'break');
  assert.equal(s.kind, 'mix');
  assert.equal(s.sec, 'break');
  assert.equal(s.bal, 0.3);
  assert.ok(s.a.fx.brk && s.c.fx.brk, 'both parts break down');
});

test('section loudness by bar', () => {
  const ev = (bar, vel) => ({ t: bar * 1920, bar, vel });
  assert.equal(secVel('build', [ev(7, 100)])[0].vel, 108);
  assert.equal(secVel('build', [ev(0, 100)])[0].vel, 78);
  assert.equal(secVel('chorus', [ev(3, 125)])[0].vel, 127);
  assert.equal(secVel('intro', [ev(3, 1)])[0].vel, 1);
  const src = [ev(2, 90)];
  secVel('verse', src);
  assert.equal(src[0].vel, 90, 'the events given are not changed');
});

// Run in a child: a fresh page process, then one that made 50 other seeds first.
const HERE = fileURLToPath(new URL('.', import.meta.url));
const script = (burn) => `
  import { newSeed, render, toRows, makeSeq, resetSeedCounter } from '${HERE}../src/gen/index.js';
  import { secMake } from '${HERE}../src/gen/sections.js';
  const hook = { char: 'Bounce', energy: 0.6, human: 0.4, surprise: 0.5, range: 2, stepT: 120, L: 16, phase: false,
    hits: Array(16).fill(true), vel: Array(16).fill(90), ghost: Array(16).fill(false), ks: Array(16).fill(0), oct: Array(16).fill(0),
    swing: 0, ant: 0, legato: 0.8, feel: 'straight', name: 'Low Hook', evoSeed: 1234567, humSeed: -7654321,
    hook: true, hk: { v: 4, form: 'classic', line: [0, 2, 4, 3], peak: 6, end: 'loop' } };
  for (let i = 0; i < ${burn}; i++) newSeed();
  const out = ['intro', 'verse', 'build', 'chorus', 'break'].map((id) => { const s = secMake(hook, id); return [s.evoSeed, s.humSeed, toRows(render(s))]; });
  console.log(JSON.stringify(out));`;
const run = (burn) => execFileSync(process.execPath, ['--input-type=module', '-e', script(burn)], { encoding: 'utf8' });

test('a stored hook gives the same sections whatever the page made before', () => {
  const first = run(0);
  assert.ok(JSON.parse(first).every(([, , rows]) => rows.length > 0));
  assert.equal(run(50), first);
});

test('song layout: templates, fallbacks and the stored layout mended by the Parts rules', () => {
  assert.equal(songBars(SONG), 56);
  assert.deepEqual(songLayout(false, [['verse', 4]]), SONG.map((p) => [...p]));
  assert.deepEqual(songLayout(true, [['rest', 1], ['rest', 2]]), SONG.map((p) => [...p]));
  assert.deepEqual(songLayout(true, []), SONG.map((p) => [...p]));
  assert.deepEqual(songLayout(true, [['verse', 8.5], ['rest', 0.25], ['chorus', 40], ['solo', 8], ['build', NaN], ['break', 1e300], 'x']),
    [['verse', 8.5], ['rest', 0.25]]);
  assert.equal(songParts(Array(40).fill(['rest', 1]).concat([['verse', 8]])).length, 32);
  assert.equal(songParts(Array(30).fill(['verse', 1])).length, 24);
  const S = defaultState(false);
  mergeKnown(S, { song: [['verse', 8.5], ['rest', 0.25], ['chorus', 40], ['intro', '4']] });
  assert.deepEqual(S.song, [['verse', 8.5], ['rest', 0.25], ['intro', 4]]);
});

test('length and position texts', () => {
  const cases = [
    [songLenTxt(0.25, true), '1 beat'], [songLenTxt(8.5, true), '8 bars 2 beats'], [songLenTxt(8.5, false), '8 bars 2 beats'],
    [songLenTxt(1, true), '1 bar'], [songLenTxt(16, true), '16 bars'], [songLenTxt(16, false), '16'], [songLenTxt(0.75, false), '3 beats'],
    [songPosTxt(3.75), 'bar 3 beat 4'], [songPosTxt(3), 'bar 3'], [songPosTxt(1.25), 'bar 1 beat 2'], [songPosTxt(2.99), 'bar 3'],
    [songName('chorus'), 'Chorus'], [songName('rest'), 'Rest'],
  ];
  for (const [got, want] of cases) assert.equal(got, want);
  for (const [n, ok] of [[0.25, true], [32, true], [8.5, true], [0, false], [32.25, false], [1.1, false], [Infinity, false], ['8', false]]) {
    assert.equal(songLenOk(n), ok, String(n));
  }
});

test('golden sections: two stored cards make the stored section events', async () => {
  const { readFileSync } = await import('node:fs');
  const list = JSON.parse(readFileSync(new URL('golden/builds-sections.json', import.meta.url), 'utf8'));
  assert.equal(list.length, 10);
  for (const { card, id, rows } of list) {
    assert.ok(rows.length > 0);
    assert.deepEqual(toRows(render(secMake(card, id))), rows, `${card.name} ${id}`);
  }
});
