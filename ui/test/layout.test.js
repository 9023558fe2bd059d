// The page's layout logic without a browser: knob maths, size requests,
// the Undo history, tabs, host texts and the controls' words.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keyValue, dragValue, wheelValue, knobValue, dialGeometry } from '../src/panels/knob.js';
import { makeSizer, sizePressed, stageWidth, SIZE_TIMEOUT_MS } from '../src/panels/sizer.js';
import { makeUndo, snapshot, restore, setAfter } from '../src/undo.js';
import { switchTab } from '../src/pages.js';
import { hostName, hostText } from '../src/host.js';
import { busyText, balText, charText } from '../src/panels/controls.js';
import { tempoValue, playLook } from '../src/panels/transport.js';
import { charBars, playerBars } from '../src/panels/glyphs.js';
import { tipLine } from '../src/panels/help.js';
import { whyText } from '../src/panels/layout.js';
import { defaultState } from '../src/state.js';

test('knob keys, drags and wheel steps land where a musician expects', () => {
  const cases = [
    [0.58, 'ArrowUp', false, 0.63], [0.58, 'ArrowRight', false, 0.63], [0.58, 'ArrowDown', true, 0.57],
    [0.58, 'ArrowLeft', false, 0.53], [0.58, 'Home', false, 0], [0.58, 'End', false, 1], [0.58, 'Delete', false, 0.66],
    [0.98, 'ArrowUp', false, 1], [0.02, 'ArrowDown', false, 0], [0.58, 'a', false, null],
  ];
  for (const [v, key, shift, want] of cases) assert.equal(keyValue(v, key, shift, 0.66), want, `${v} ${key}`);
  assert.equal(dragValue(0.5, 300, 200, false), 1);
  assert.ok(Math.abs(dragValue(0.5, 300, 200, true) - 0.6) < 1e-9);
  assert.equal(dragValue(0.5, 300, 500, false), 0);
  assert.ok(Math.abs(wheelValue(0.5, -120, false) - 0.52) < 1e-9);
  assert.ok(Math.abs(wheelValue(0.5, 3, true) - 0.495) < 1e-9);
});

test('a restored knob value that is no number or out of range draws clamped or at its default', () => {
  for (const [v, want] of [[NaN, 0.58], [undefined, 0.58], ['0.7', 0.58], [-3, 0], [7, 1], [0.25, 0.25], [Infinity, 0.58]]) {
    assert.equal(knobValue(v, 0.58), want, String(v));
  }
  // At 0 the value arc still shows its start, and ticks light up to the value.
  const g = dialGeometry(0);
  assert.match(g.arc, /^M[\d.]+ [\d.]+A40 40 0 0 1 [\d.]+ [\d.]+$/);
  assert.notEqual(g.arc.split('A')[0].slice(1), g.arc.split(' ').slice(-2).join(' '));
  assert.equal(g.ticks.filter((t) => t.lit).length, 1);
  assert.equal(dialGeometry(1).ticks.filter((t) => t.lit).length, 25);
  assert.equal(dialGeometry(0.5).ticks.filter((t) => t.lit).length, 13);
});

function sizerRig(inner = { w: 1240, h: 800 }) {
  const sent = [];
  const timers = new Map();
  const frames = [];
  let id = 0;
  const s = makeSizer({
    send: (w, h) => sent.push({ w, h }),
    inner: () => inner,
    setTimer: (fn, ms) => {
      timers.set(++id, { fn, ms });
      return id;
    },
    clearTimer: (t) => timers.delete(t),
    nextFrame: (fn) => frames.push(fn),
  });
  const fireTimers = () => {
    for (const [k, t] of [...timers]) {
      timers.delete(k);
      t.fn();
    }
  };
  const runFrames = () => frames.splice(0).forEach((f) => f());
  return { s, sent, timers, fireTimers, runFrames, inner };
}

test('size requests are clamped, one is in flight at a time, and the current size is never sent', () => {
  const r = sizerRig();
  r.s.requestSize(3000, 100);
  assert.deepEqual(r.sent, [{ w: 2400, h: 620 }]);
  assert.equal([...r.timers.values()][0].ms, SIZE_TIMEOUT_MS);
  // A fast drag while the first is unanswered: nothing more goes out, the newest waits.
  r.s.requestSize(1300, 900);
  r.s.requestSize(1310, 905);
  assert.equal(r.sent.length, 1);
  // The answer for another size does not end it; the timeout does, and the newest goes on the next frame.
  r.s.reached(1300, 900);
  assert.equal(r.sent.length, 1);
  r.fireTimers();
  assert.equal(r.sent.length, 1);
  r.runFrames();
  assert.deepEqual(r.sent, [{ w: 2400, h: 620 }, { w: 1310, h: 905 }]);
  // Exactly the asked size ends it at once.
  r.s.reached(1310, 905);
  assert.equal(r.timers.size, 0);
  r.runFrames();
  r.s.requestSize(1240, 800);
  r.runFrames();
  assert.equal(r.sent.length, 2, 'the window is already 1240 × 800');
  r.s.requestSize(100.4, 5000);
  assert.deepEqual(r.sent[2], { w: 900, h: 1600 });
});

test('a size button shows pressed within 11 px of its size; the browser width grip', () => {
  for (const [w, h, want] of [[1240, 800, true], [1250, 800, true], [1251, 789, true], [1252, 800, false], [1240, 812, false]]) {
    assert.equal(sizePressed({ w, h }, [1240, 800]), want, `${w} × ${h}`);
  }
  assert.equal(stageWidth(1200, 50), 1300);
  assert.equal(stageWidth(1200, -600), 360);
  assert.equal(stageWidth(1200, 400.3), 1800);
});

const card = (name, locked = false, extra = {}) => ({ g: { name, char: 'Flow', ...extra }, locked });
const names = (S) => S.slots.map((c) => c.g && c.g.name);

test('Undo keeps the last twenty steps and never throws away a card hearted since', () => {
  const u = makeUndo();
  for (let i = 0; i < 21; i++) u.push({ n: i });
  assert.equal(u.size, 20);
  assert.equal(u.pop().n, 20);
  u.clear();
  assert.equal(u.pop(), null);

  const S = defaultState(true);
  S.slots = Array.from({ length: 8 }, (_, i) => card(`Old ${i}`, i === 1));
  S.sel = 3;
  const entry = snapshot(S);
  S.slots = S.slots.map((c, i) => (c.locked ? c : card(`New ${i}`)));
  S.sel = 0;
  S.slots[2] = { ...S.slots[2], locked: true }; // hearted after the action
  S.slots[1] = { ...S.slots[1], locked: true };
  restore(S, entry);
  assert.deepEqual(names(S), ['Old 0', 'Old 1', 'New 2', 'Old 3', 'Old 4', 'Old 5', 'Old 6', 'Old 7']);
  assert.deepEqual(S.slots.map((c) => c.locked), [false, true, true, false, false, false, false, false]);
  assert.equal(S.sel, 3);
});

test('an in-place change of a hearted card is undone: the action\'s own after cards', () => {
  const S = defaultState(true);
  S.page = 'mix';
  S.slots = Array.from({ length: 8 }, (_, i) => card(`Mix ${i}`, i === 0, { kind: 'mix', bal: 0.5 }));
  const entry = snapshot(S);
  S.slots[0] = { g: { ...S.slots[0].g, bal: 0.9 }, locked: true };
  setAfter(entry, S);
  restore(S, entry);
  assert.equal(S.slots[0].g.bal, 0.5);
  assert.equal(S.slots[0].locked, true);
});

test('tabs keep their own cards, selection, playing card and section', () => {
  const S = defaultState(true);
  S.slots = Array.from({ length: 8 }, (_, i) => card(`Arp ${i}`));
  Object.assign(S, { sel: 5, playing: 4, secK: 'chorus' });
  let fills = 0;
  const fill = () => {
    fills++;
    S.slots = Array.from({ length: 8 }, (_, i) => card(`Rhy ${i}`));
  };
  assert.equal(switchTab(S, 'arp', fill), false);
  assert.equal(switchTab(S, 'nope', fill), false);
  assert.equal(switchTab(S, 'rhythm', fill), true);
  assert.deepEqual([S.page, S.sel, S.playing, S.secK, fills], ['rhythm', 0, 0, '', 1]);
  S.sel = 2;
  switchTab(S, 'arp', fill);
  assert.deepEqual(names(S), Array.from({ length: 8 }, (_, i) => `Arp ${i}`));
  assert.deepEqual([S.sel, S.playing, S.secK], [5, 4, 'chorus']);
  switchTab(S, 'rhythm', fill);
  assert.equal(fills, 1, 'the stored chord rhythms come back');
  assert.equal(S.sel, 2);
});

test('texts written for Logic name the running host, or say "your host"', () => {
  const cases = [
    ['Drag any card onto a Logic track', 'Ardour', 'Drag any card onto a track in Ardour'],
    ['Drag any card onto a Logic track', '', 'Drag any card onto a track in your host'],
    ["Follows Logic's tempo", '', "Follows your host's tempo"],
    ['Logic is in 3/4. Tarovin counts', 'Bitwig Studio', 'Bitwig Studio is in 3/4. Tarovin counts'],
    ['Logic is in 3/4. Tarovin counts', 'Unknown', 'Your host is in 3/4. Tarovin counts'],
    ['Hold a chord. With Logic stopped, press Play', '', 'Hold a chord. With your host stopped, press Play'],
    ['Logic MIDI', '', 'Host MIDI'],
  ];
  for (const [text, host, want] of cases) assert.equal(hostText(text, host), want);
  assert.equal(hostName('  Reaper\u0007 '), 'Reaper');
  assert.equal(hostName(42), '');
});

test('the words of Calm-Busy, the balance, the tempo box and the Play button', () => {
  assert.equal(busyText(-0.5), 'Calmer ideas (50%): New ideas keeps the calmest of 5 tries. Press New ideas to hear it.');
  assert.equal(busyText(0.75), 'Busier ideas (75%): New ideas keeps the busiest of 6 tries. Press New ideas to hear it.');
  assert.equal(busyText(0), 'Calm-Busy in the middle: New ideas works as before.');
  assert.deepEqual([0.41, 0.42, 0.58, 0.59].map(balText), ['More chords', 'Even', 'Even', 'More arp']);
  for (const [typed, want] of [['abc', 122], ['', 122], ['  ', 122], ['200', 180], ['12', 60], ['99.5', 100], [' 128 ', 128]]) {
    assert.equal(tempoValue(typed), want, JSON.stringify(typed));
  }
  assert.deepEqual(playLook({ audition: true, running: false, host: false }, true), { pressed: true, label: 'Stop' });
  assert.deepEqual(playLook({ audition: false, running: true, host: true }, true), { pressed: true, label: 'Synced' });
  assert.deepEqual(playLook({ audition: false, running: false, host: false }, true), { pressed: false, label: 'Play' });
  const S = defaultState(false);
  S.char = 'Flow';
  S.aGenre = 'Pop';
  assert.match(charText(S), /^Pop: .* Played by Flow\.$/);
  S.char = 'Wild';
  assert.match(charText(S), /^Skips, octave pairs/);
});

test('glyph bars of a Character and of a chord player', () => {
  const pulse = charBars('Pulse');
  assert.equal(pulse.length, 16);
  assert.deepEqual(pulse[0], { x: 0, y: 1, w: 1.8, h: 15 });
  assert.deepEqual(pulse[1], { x: 4, y: 8.5, w: 1.8, h: 7.5 });
  assert.deepEqual(charBars('Flow')[1], { x: 16, y: 5.5, w: 13.4, h: 10.5 });
  const stabs = playerBars('Stabs');
  assert.deepEqual(stabs.map((b) => b.x), [8, 24, 40, 56]);
  assert.deepEqual(stabs[0], { x: 8, y: 4.75, w: 3, h: 11.25 });
  assert.deepEqual(playerBars('Comp').map((b) => b.x), [0, 24, 32, 48]);
});

test('the hover line escapes names and tips, and leaves out long names', () => {
  assert.equal(tipLine('<img src=x> ', 'Plays "it" & <b>'), '<b>&lt;img src=x&gt;:</b> Plays &quot;it&quot; &amp; &lt;b&gt;');
  assert.equal(tipLine('New Tarovin: my last settings', 'A new Tarovin'), 'A new Tarovin');
  assert.equal(tipLine('Energy', 'Energy: how many notes'), 'Energy: how many notes');
  assert.equal(tipLine('', 'Just a tip'), 'Just a tip');
  assert.equal(whyText({ why: { muddy: 2, similar: 0, ending: 1, jumpy: 3 } }), ' Skipped 2 muddy, 3 with awkward leaps, 1 with a weak ending.');
  assert.equal(whyText({ why: {} }), '');
});
