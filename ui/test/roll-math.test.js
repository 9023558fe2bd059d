import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  cleanNotes, pitchRange, velocitySpread, loudness, isAccent, mixColour, noteColour, rollView, zoomPage, barBeat,
  onsets, densityWord, isSyncopated, cardMeta, capturedMarks, layoutCapLabels, pitchName, ideaTags, cardTitle,
  opaqueOver,
} from '../src/gen/rollMath.js';

const note = (tick, pitch = 60, vel = 90, more = {}) => ({ tick, dur: 100, pitch, vel, ...more });

test('pitch range: a single note gets 12 semitones around it; wide ideas keep their own', () => {
  assert.deepEqual(pitchRange([note(0, 60)]), { lo: 54, hi: 66 });
  assert.deepEqual(pitchRange([note(0, 60), note(10, 65)]), { lo: 56, hi: 69 });
  assert.deepEqual(pitchRange([note(0, 48), note(10, 72)]), { lo: 48, hi: 72 });
  assert.deepEqual(pitchRange([]), { lo: 54, hi: 66 });
});

test('loudness: spread over the idea, absolute when the velocities span under 6, 0.6 with only ghosts', () => {
  const narrow = velocitySpread([note(0, 60, 80), note(1, 60, 84)]);
  for (const vel of [80, 84]) assert.equal(loudness(vel, narrow), Math.min(1, Math.max(0, (vel - 30) / 90)));
  const wide = velocitySpread([note(0, 60, 40), note(1, 60, 120)]);
  assert.equal(loudness(40, wide), 0.08);
  assert.equal(loudness(120, wide), 1);
  assert.equal(loudness(50, velocitySpread([note(0, 60, 50, { ghost: true })])), 0.6);
});

test('accents: at least 100 and within 6 of the loudest', () => {
  const spread = velocitySpread([note(0, 60, 110), note(1, 60, 60)]);
  assert.equal(isAccent(100, spread), false);
  assert.equal(isAccent(104, spread), true);
  assert.equal(isAccent(99, velocitySpread([note(0, 60, 99)])), false);
});

test('colours mix per channel; an unreadable colour stays unmixed', () => {
  assert.equal(mixColour('#000000', '#ffffff', 0.5), 'rgb(128, 128, 128)');
  assert.equal(mixColour('rgb(10, 20, 30)', '#0a141e', 1), 'rgb(10, 20, 30)');
  assert.equal(mixColour('var(--warm)', '#fff', 0.5), 'var(--warm)');
  const cv = { purple: 'P', cool: 'C', panel: '#000000', fg: '#ffffff', mode: 'solid' };
  const ctx = { cv, colour: '#ff0000', range: { lo: 60, hi: 72 }, spread: velocitySpread([note(0, 60, 30), note(1, 60, 120)]) };
  assert.equal(noteColour(note(0, 60, 50, { pass: true }), ctx), 'P');
  assert.equal(noteColour(note(0, 60, 50, { ant: true }), ctx), 'C');
  assert.equal(noteColour(note(0, 60, 120), ctx), 'rgb(255, 107, 107)', 'the loudest mixes 42 % toward the text');
});

test('a see-through colour becomes the opaque colour it shows over its surface', () => {
  const cases = [
    // the light glass panel of a shared look over its page background
    ['rgba(255, 255, 255, 0.902)', 'rgb(238, 240, 248)', 'rgb(253, 254, 254)'],
    ['#FFFFFFE6', '#000000', 'rgb(230, 230, 230)'],
    ['rgb(255 255 255 / 50%)', '#204060', 'rgb(144, 160, 176)'],
    ['color(srgb 1 0 0 / 0.25)', '#000000', 'rgb(64, 0, 0)'],
    ['#80808080', 'unreadable', 'rgb(64, 64, 64)'],
    ['#1F2937', '#FFFFFF', 'rgb(31, 41, 55)'],
    ['rgba(0, 0, 0, 0)', '#123456', 'rgb(18, 52, 86)'],
    ['var(--panel)', '#000000', 'var(--panel)'],
  ];
  for (const [top, under, want] of cases) assert.equal(opaqueOver(top, under), want, `${top} over ${under}`);
});

test('the roll view: stored spans other than 1, 2, 4 and 8 show 8 bars; playing follows the head', () => {
  assert.deepEqual(rollView(-1, 3, 5), { span: 8, pages: 1, page: 0, start: 0, len: 15360 });
  assert.deepEqual(rollView(-1, 2, 9), { span: 2, pages: 4, page: 3, start: 11520, len: 3840 });
  assert.equal(rollView(4 * 1920 + 10, 2, 0).page, 2);
  assert.equal(rollView(9 * 1920, 4, 0).page, 0, 'past the eighth bar the pages wrap');
});

test('zoom keeps the musical place: 2 bars at bar 5, then 8, then 2 shows page 2 again', () => {
  let z = zoomPage(8, 0, 2);
  assert.equal(z.page, 0);
  const atBar5 = { page: 2, memory: z.memory };
  z = zoomPage(2, atBar5.page, 8, atBar5.memory);
  assert.equal(z.page, 0);
  z = zoomPage(8, z.page, 2, z.memory);
  assert.equal(z.page, 2);
  assert.equal(zoomPage(2, 3, 4).page, 1, 'bars 7-8 at 2 bars are page 1 at 4 bars');
  assert.equal(zoomPage(4, 1, 1).page, 4);
});

test('the transport display', () => {
  assert.equal(barBeat(2400), '2.2');
  assert.equal(barBeat(-1), '–.–');
  assert.equal(barBeat(0), '1.1');
});

const spread = (n, every, offset = 0) => Array.from({ length: n }, (_, i) => note(i * every + offset));

test('card density and feel words', () => {
  for (const [n, word] of [[35, 'Sparse'], [36, 'Steady'], [76, 'Busy'], [0, '—']]) assert.equal(densityWord(n), word, `${n} onsets`);
  assert.equal(densityWord(onsets(spread(35, 420)).length), 'Sparse');
  assert.equal(densityWord(onsets(spread(76, 180)).length), 'Busy');
  assert.deepEqual(onsets([note(0), note(10), note(14), note(29), note(600)]), [0, 30, 600], 'a repeat of the previous 30-tick unit counts once');
  const starts = [...Array.from({ length: 6 }, (_, i) => i * 480), ...Array.from({ length: 4 }, (_, i) => i * 480 + 240 + 60)];
  assert.equal(isSyncopated(starts), true, '40 % of the onsets 60 ticks past an eighth');
  assert.equal(isSyncopated(starts.slice(0, 8)), false);
});

test('card lines and title', () => {
  const arp = { char: 'Pulse', name: 'Silver Rain', stepT: 120, feel: 'straight', sq: { pat: 'up', mask: 'gallop' }, origin: 'like' };
  const m = cardMeta(arp, spread(40, 240));
  assert.deepEqual(m, { first: 'Up · 1/16', density: 'Steady', feel: 'Straight', origin: 'relative', fx: '' });
  const rhythm = { kind: 'rhythm', style: 'Comp', feel: 'shuffle', voicing: 'shell', origin: 'new' };
  assert.deepEqual(cardMeta(rhythm, []), { first: 'Comp · Shuffle', density: '—', feel: 'Shell', origin: '', fx: '' });
  assert.equal(cardMeta({ ...arp, feel: 'triplet', stepT: 160 }, []).first, 'Up · 1/8T');
  assert.equal(cardMeta({ ...arp, feel: 'triplet', stepT: 160 }, []).feel, 'Lilting');
  assert.equal(cardTitle({ ...arp, ed: { del: [1, 2] } }, [], 'Pulse'), 'Silver Rain · Up · 1/16 · Pulse · 2 note edits');
  assert.deepEqual(ideaTags(arp).slice(0, 3), [['Character', 'Pulse'], ['Note order', 'Up'], ['Rhythm', 'Gallop']]);
});

test('broken notes draw as nothing rather than throwing', () => {
  assert.deepEqual(cleanNotes([null, { tick: NaN, pitch: 60 }, { tick: 0, pitch: 'x' }, 7]), []);
  assert.deepEqual(cleanNotes([{ tick: 0, pitch: 60, vel: NaN, dur: -5 }])[0], { tick: 0, dur: 0, pitch: 60, vel: 90, ghost: false, pass: false, ant: false });
  assert.deepEqual(cleanNotes('nope'), []);
  assert.deepEqual(cardMeta(null, null).density, '—');
});

test('captured chords repeat through the 8 bars; a chord held over a bar line is named again there', () => {
  const marks = capturedMarks({ bars: 2, segs: [{ t: 0, name: 'C' }, { t: 2400, name: 'G' }] });
  assert.deepEqual(marks.slice(0, 3), [
    { tick: 0, name: 'C', carried: false }, { tick: 1920, name: 'C', carried: true }, { tick: 2400, name: 'G', carried: false },
  ]);
  assert.equal(marks.filter((m) => !m.carried).length, 8);
});

test('two long captured chords in one bar: the second goes to the second row at 10 px', () => {
  const x = (t) => t / 10; // 192 px a bar
  const measure = (s, px) => s.length * px * 0.6;
  const marks = [{ tick: 0, name: 'Cmaj7', carried: false }, { tick: 960, name: 'F#m7b5add11add13', carried: false }];
  const [a, b] = layoutCapLabels(marks, x, measure, 1, (t) => (Math.floor(t / 1920) + 1) * 1920);
  assert.equal(a.row, 1);
  assert.equal(b.row, 2);
  assert.equal(b.px, 10);
});

test('pitch names', () => {
  assert.deepEqual([60, 61, 63, 70, 47].map(pitchName), ['C4', 'C#4', 'Eb4', 'Bb4', 'B2']);
});
