import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  makeSeq, makeRhythm, makeMix, render, resetSeedCounter, toRows, secMake, vLike, vSimplify, vKeepRhythm, vKeepNotes, vSurprise, vFx,
} from '../src/gen/index.js';
import { parseChord } from '../src/gen/chords.js';
import { fnv1a } from '../src/gen/hash.js';
import {
  gSig, edOk, edCount, applyEd, realizeIdx, tagIdx, tagRender, noteIds, idsOf, secEd, withEdit, mendEd,
} from '../src/gen/noteEdit.js';
import { realizeIdea } from '../src/gen/realizeLayer.js';
import { cardEv } from '../src/gen/cardNotes.js';

const over = (...names) => {
  const chords = names.map(parseChord);
  return (bar) => chords[bar % chords.length];
};
const seq = (seed, settings = { char: 'Flow', range: 2 }) => {
  resetSeedCounter();
  return makeSeq(settings, seed);
};
/** The card's notes as the page makes them: edited events, realised, then numbered. */
function cardNotes(g, chordFor, speed = 1) {
  const ev = cardEv(g, { speed, applyEd: (e, gg) => applyEd(e, gg, speed) });
  return tagIdx(realizeIdea(ev, chordFor, 2), ev, chordFor, 2);
}

test('signature: name, voicing switch, edits and key order leave it; other fields and the speed change it', () => {
  // The stored text form: FNV-1a of the sorted JSON and the speed, in base 36.
  assert.equal(gSig({ b: 2, a: { y: 1, x: [1, 2] } }, 1), fnv1a('{"a":{"x":[1,2],"y":1},"b":2}|1').toString(36));
  assert.equal(gSig({ b: 2, a: 1 }, 1), 'qwm7ng');
  const g = seq(7);
  const s = gSig(g, 1);
  assert.equal(gSig({ ...g, name: 'Other', vl: 1, ed: { sig: 'x', del: [1] } }, 1), s);
  assert.equal(gSig(Object.fromEntries(Object.entries(g).reverse()), 1), s);
  assert.notEqual(gSig({ ...g, energy: g.energy + 0.01 }, 1), s);
  assert.notEqual(gSig(g, 2), s);
  assert.equal(gSig(g, undefined), s);
});

test('edit, switch speed, switch back: the edit rests, then returns', () => {
  const g0 = seq(11);
  const g = withEdit(g0, 1, (ed) => { ed.del.push(2); ed.vel[0] = 30; });
  const n1 = render(g0).length;
  assert.equal(edCount(g, 1), 2);
  assert.equal(applyEd(render(g), g, 1).length, n1 - 1);
  assert.equal(applyEd(render(g), g, 1)[0].vel, 30);
  // At double speed the edits rest: nothing deleted, nothing counted.
  assert.equal(edOk(g, 2), false);
  assert.equal(edCount(g, 2), 0);
  const fast = cardEv(g, { speed: 2 });
  assert.deepEqual(toRows(applyEd(cardEv(g, { speed: 2 }), g, 2)), toRows(fast));
  // And an edit made at double speed starts a fresh record without them.
  assert.equal(edCount(withEdit(g, 2, (ed) => ed.del.push(0)), 2), 1);
  // Back at the old speed they are there again.
  assert.equal(edCount(g, 1), 2);
  assert.equal(applyEd(render(g), g, 1).length, n1 - 1);
});

test('a deleted third stays deleted over new chords; edited notes keep their numbers', () => {
  const g0 = seq(5);
  const ev = render(g0);
  const g = withEdit(g0, 1, (ed) => { ed.del.push(2); ed.dur[4] = 600; });
  for (const chords of [['C', 'Am', 'F', 'G'], ['Ebm7', 'B', 'F#maj7', 'C#7']]) {
    const all = cardNotes(g0, over(...chords));
    const notes = cardNotes(g, over(...chords));
    assert.ok(all.every((n) => Number.isInteger(n._i)), chords.join());
    assert.equal(notes.length, all.length - 1);
    assert.ok(!notes.some((n) => n._i === 2));
    assert.deepEqual(notes.filter((n) => n._i !== 4).map((n) => [n.tick, n.pitch, n._i]),
      all.filter((n) => n._i !== 2 && n._i !== 4).map((n) => [n.tick, n.pitch, n._i]));
    assert.equal(notes.find((n) => n._i === 4).dur, Math.min(600, notes.find((n) => n._i === 4).dur));
    assert.equal(ev[2].t + ev[2].off, all.find((n) => n._i === 2).tick);
  }
  // The number is never part of the JSON that is stored or sent.
  const notes = cardNotes(g, over('C'));
  assert.ok(!JSON.stringify(notes).includes('_i'));
});

test('numbers are copied only when both realisations agree note for note', () => {
  const g = seq(3);
  const chordFor = over('C', 'F');
  const ev = applyEd(render(g), g, 1);
  const twin = realizeIdx(ev, chordFor, 2);
  assert.deepEqual(twin.map((n) => [n.tick, n.pitch, n.dur, n.vel]),
    realizeIdea(ev, chordFor, 2).map((n) => [n.tick, n.pitch, n.dur, n.vel]));
  const cases = [
    ['one pitch differs', (ns) => { ns[3].pitch += 1; }],
    ['one start differs', (ns) => { ns[0].tick += 5; }],
    ['one length differs', (ns) => { ns[ns.length - 1].dur += 1; }],
    ['a note missing', (ns) => { ns.pop(); }],
  ];
  for (const [what, spoil] of cases) {
    const notes = realizeIdea(ev, chordFor, 2);
    spoil(notes);
    tagIdx(notes, ev, chordFor, 2);
    assert.ok(notes.every((n) => n._i === undefined), what);
  }
  // Voice-led and Arp + Chords ideas number their notes too.
  resetSeedCounter();
  const mix = makeMix({ char: 'Flow' }, { style: 'Comp' }, 9);
  for (const idea of [{ ...g, vl: 1 }, mix]) {
    const e = applyEd(render(idea), idea, 1);
    const notes = tagIdx(realizeIdea(e, chordFor, 2), e, chordFor, 2);
    assert.ok(notes.length > 0 && notes.every((n) => Number.isInteger(n._i)), idea.kind || 'vl');
  }
});

test('labelled rendering: the same events as the plain one, each with a label', () => {
  resetSeedCounter();
  const ideas = [
    seq(2),
    { ...seq(4), pf: 'all' },
    { ...seq(6, { char: 'Pulse' }), fx: { seed: 6, st: 0.8, ghost: 0.7, echo: 0.7, lift: true, fill: 'up', fill2: true } },
    makeRhythm({ style: 'Comp' }, 3),
    makeMix({ char: 'Flow' }, { style: 'Keys' }, 4),
  ];
  for (const g of ideas) {
    const t = tagRender(g);
    assert.deepEqual(toRows(t), toRows(render(g)), g.kind || g.char);
    assert.ok(t.every((e) => /^(a:|c:)?\d\|\d+\|-?\d+\|-?\d+#\d+$/.test(e.src)), g.kind || g.char);
    const ids = noteIds(g, null, 1);
    assert.equal(ids.length, t.length);
    assert.ok(ids.every(Boolean), g.kind || g.char);
  }
});

test('note ids: two notes that cannot be told apart get none; a rendering that differs gives none', () => {
  const e = (t, src, vel = 90) => ({ t, k: 0, oct: 0, vel, dur: 100, off: 0, src });
  const plain = [e(0), e(120), e(120), e(240)];
  assert.deepEqual(idsOf([e(0, 'a#1'), e(120, 'b#1'), e(120, 'b#1'), e(240, 'c#1')], plain), ['a#1@0', '', '', 'c#1@240']);
  assert.deepEqual(idsOf([e(0, 'a#1'), e(120, 'b#1'), e(120, 'b#2', 91), e(240, 'c#1')], plain), ['', '', '', '']);
  assert.deepEqual(idsOf([e(0, 'a#1')], plain), ['', '', '', '']);
});

test('sections take the card\'s edits on the same notes', () => {
  // Seed 17: the 24th event (velocity 100) is also in the verse.
  const g0 = seq(17);
  const ev = render(g0);
  const n = 23;
  assert.equal(ev[n].vel, 100);
  const verse = secMake(g0, 'verse');
  const vEv = render(verse);
  const vIds = noteIds(verse, g0, 1);
  const id = noteIds(g0, null, 1)[n];
  const j = vIds.indexOf(id);
  assert.ok(j >= 0);
  // Velocity 100 -> 50 on a section note of 80 gives 40.
  const soft = vEv.map((x, k) => (k === j ? { ...x, vel: 80 } : x));
  const halved = withEdit(g0, 1, (ed) => { ed.vel[n] = 50; });
  const out = secEd(soft, halved, verse, 1);
  assert.equal(out[j].vel, 40);
  assert.deepEqual(out.filter((_, k) => k !== j), soft.filter((_, k) => k !== j));
  // A length edit scales the same way; a deletion drops the same note.
  const longer = withEdit(g0, 1, (ed) => { ed.dur[n] = ev[n].dur * 2; });
  assert.equal(secEd(vEv, longer, verse, 1)[j].dur, vEv[j].dur * 2);
  const gone = secEd(vEv, withEdit(g0, 1, (ed) => { ed.del.push(n); }), verse, 1);
  assert.equal(gone.length, vEv.length - 1);
  assert.deepEqual(toRows(gone), toRows(vEv.filter((_, k) => k !== j)));
  // At another speed the edits rest in the section too.
  const fast = cardEv(verse, { speed: 2 });
  assert.deepEqual(toRows(secEd(fast, halved, verse, 2)), toRows(fast));
});

test('a section that leaves the edited note out, or plays it with other flags, stays unchanged', () => {
  const g0 = seq(16);
  const ids = noteIds(g0, null, 1);
  const intro = secMake(g0, 'intro');
  const iIds = new Set(noteIds(intro, g0, 1));
  const n = ids.findIndex((id) => id && !iIds.has(id));
  assert.ok(n >= 0);
  const iEv = render(intro);
  for (const change of [(ed) => ed.del.push(n), (ed) => { ed.vel[n] = 5; }, (ed) => { ed.dur[n] = 3000; }]) {
    assert.deepEqual(toRows(secEd(iEv, withEdit(g0, 1, change), intro, 1)), toRows(iEv));
  }
  // The same note, but the section marks it as an anticipation: no edit.
  const verse = secMake(g0, 'verse');
  const vEv = render(verse);
  const vIds = noteIds(verse, g0, 1);
  const m = ids.findIndex((id) => id && vIds.includes(id));
  const j = vIds.indexOf(ids[m]);
  const flagged = vEv.map((x, k) => (k === j ? { ...x, ant: !x.ant } : x));
  assert.deepEqual(toRows(secEd(flagged, withEdit(g0, 1, (ed) => ed.del.push(m)), verse, 1)), toRows(flagged));
});

test('a section note moved to another octave keeps its edit', () => {
  // A plain arp cell, and the same cell with its fourth step an octave up (one note a bar).
  const g0 = seq(17);
  delete g0.sq;
  const up = { ...g0, oct: g0.oct.map((o, i) => (i === 3 ? o + 1 : o)) };
  const refIds = new Set(tagRender(g0).map((e) => e.src));
  const moved = tagRender(up).filter((e) => !refIds.has(e.src));
  assert.ok(moved.length > 0);
  assert.ok(tagRender(up, g0).every((e) => refIds.has(e.src)));
  // An edit on a moved note lands on it in the section.
  const ids = noteIds(g0, null, 1);
  const upIds = noteIds(up, g0, 1);
  const n = ids.findIndex((id) => id && id.startsWith(`${moved[0].src.split('|').slice(0, 3).join('|')}|`));
  const j = upIds.indexOf(ids[n]);
  assert.ok(n >= 0 && j >= 0);
  const out = secEd(render(up), withEdit(g0, 1, (ed) => ed.del.push(n)), up, 1);
  assert.equal(out.length, render(up).length - 1);
});

test('stored edits are mended', () => {
  const g0 = seq(9);
  const len = render(g0).length;
  const sig = gSig(g0, 1);
  const cases = [
    // stored ed, mended ed (undefined: removed)
    ['not an object', 'x', undefined],
    ['an array', [1, 2], undefined],
    ['no edits left', { sig, del: [-1, 1.5, 'a', len], vel: {}, dur: {} }, undefined],
    ['deletions outside the list', { sig, del: [0, len + 3, -2, 0, 2.5, '1'], vel: {}, dur: {} }, { sig, del: [0], vel: {}, dur: {} }],
    ['velocities clamped', { sig, del: [], vel: { 0: 300, 1: -4, 2: 'loud', 3: 64.4, x: 5 }, dur: {} }, { sig, del: [], vel: { 0: 127, 1: 1, 3: 64 }, dur: {} }],
    ['lengths clamped', { sig, del: [], vel: {}, dur: { 0: 2, 1: 99999, 2: null, [len]: 100 } }, { sig, del: [], vel: {}, dur: { 0: 10, 1: 3840 } }],
    ['signature not text', { sig: 42, del: [1], vel: {}, dur: {} }, { del: [1], vel: {}, dur: {} }],
  ];
  for (const [what, ed, want] of cases) {
    const out = mendEd({ ...g0, ed });
    if (want === undefined) assert.equal(Object.prototype.hasOwnProperty.call(out, 'ed'), false, what);
    else assert.deepEqual(out.ed, want, what);
    assert.equal(out.name, g0.name, what);
  }
  // A sound record comes back as it was.
  const sound = withEdit(g0, 1, (ed) => { ed.del.push(1); ed.vel[2] = 40; ed.dur[3] = 480; });
  assert.equal(mendEd(sound), sound);
  // A record made at half speed is checked against the half-speed list.
  const half = render({ ...g0, speed: 0.5 }).length;
  const slow = withEdit(g0, 0.5, (ed) => ed.del.push(half - 1));
  assert.deepEqual(mendEd(slow).ed.del, [half - 1]);
});

test('variations and sections start from the idea without its note edits', () => {
  const g0 = seq(13);
  const g = withEdit(g0, 1, (ed) => { ed.del.push(0); });
  const made = [
    ['More like this', vLike(g, 4)], ['Simplify', vSimplify(g)], ['Keep rhythm', vKeepRhythm(g, 4)],
    ['Keep notes', vKeepNotes(g, 4)], ['Surprise', vSurprise(g, {}, 4)], ['Lift', vFx(g, 'lift', 4)],
    ...['intro', 'verse', 'build', 'chorus', 'break'].map((id) => [id, secMake(g, id)]),
  ];
  for (const [what, out] of made) assert.equal(Object.prototype.hasOwnProperty.call(out, 'ed'), false, what);
  // And they are the same ideas the unedited card gives.
  assert.deepEqual(vSimplify(g), vSimplify(g0));
  assert.deepEqual(secMake(g, 'verse'), secMake(g0, 'verse'));
});
