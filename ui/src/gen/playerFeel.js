// Player feel: five ways a player shapes the same notes, laid over an idea's
// rendered events (timing, loudness, length). An idea keeps the feel it was
// made with in `pf`; ideas without one, or with "off", keep their events.
//
// Developer notes (fixed: stored ideas depend on them):
// - Moves, Breathing, No Flams and Time Machine run in that order, then
//   Gravity from the loudness the others leave.
// - Moves lifts bars 2 and 6 when humSeed (7 when it is 0) is even, else
//   bars 3 and 7; the position in the bar is the event's tick in the bar / 1920.
// - Breathing measures the room to the next onset (tick + offset) of any later
//   note; with none, a bar. Lengths are whole ticks, rounded half up.
// - A gravity map replaces the worked-out change of the onsets it holds; an
//   onset it does not hold (a note added since) gets the worked-out change.

import { BAR, BARS } from './time.js';
import { clamp, round } from './math.js';

/** The feels and their labels, in menu order. */
export const PF_N = Object.freeze({
  off: 'Off', gravity: 'Gravity', time: 'Time Machine', noflam: 'No Flams', breath: 'Breathing', moves: 'Moves', all: 'All five',
});

/** The five feels. */
export const PF_IDS = Object.freeze(['gravity', 'time', 'noflam', 'breath', 'moves']);

/** Most ticks Gravity moves a note. */
export const GRAV_MAX = 6;

const own = (obj, key) => typeof key === 'string' && Object.prototype.hasOwnProperty.call(obj, key);

/** Whether a genome plays with a player feel. */
export const pfOn = (g) => !!g && own(PF_N, g.pf) && g.pf !== 'off';

const hasFeel = (g, id) => g.pf === id || g.pf === 'all';
const vel127 = (v) => clamp(round(v), 1, 127);
const onset = (e) => e.t + e.off;

/** Event indices in onset order (equal onsets in event order). */
function onsetOrder(events) {
  return events.map((e, i) => i).sort((a, b) => onset(events[a]) - onset(events[b]) || a - b);
}

/** For each event, the ticks from its onset to the next later onset, or a bar when there is none. */
function roomToNext(events) {
  const order = onsetOrder(events);
  const room = new Array(events.length).fill(BAR);
  let j = 0;
  for (let i = 0; i < order.length; i++) {
    const o = onset(events[order[i]]);
    if (j <= i) j = i + 1;
    while (j < order.length && onset(events[order[j]]) <= o) j++;
    if (j < order.length) room[order[i]] = onset(events[order[j]]) - o;
  }
  return room;
}

function moves(g, events) {
  const h = Number(g.humSeed) || 7;
  const bars = h % 2 === 0 ? [1, 5] : [2, 6];
  for (const e of events) {
    if (!bars.includes(e.bar)) continue;
    const pos = (((e.t % BAR) + BAR) % BAR) / BAR;
    const lift = 11 * Math.sin(Math.PI * pos) + (pos >= 0.3 && pos <= 0.7 ? 2 : 0);
    e.vel = vel127(e.vel + lift);
  }
}

const SHORT_SECTIONS = ['Chorus', 'Build'];
const OPEN_SECTIONS = ['Intro', 'Break'];

/** The song section an idea was made as, by name. */
function sectionOf(g) {
  const sec = g.sec;
  if (typeof sec === 'string') return sec;
  if (sec && typeof sec === 'object' && typeof sec.name === 'string') return sec.name;
  return '';
}

function breathing(g, events) {
  const room = roomToNext(events);
  const sec = sectionOf(g);
  const shorter = (e) => {
    e.dur = Math.max(30, round(0.85 * e.dur));
  };
  if (SHORT_SECTIONS.includes(sec)) {
    events.forEach(shorter);
    return;
  }
  if (OPEN_SECTIONS.includes(sec)) {
    events.forEach((e, i) => {
      e.dur = Math.max(e.dur, round(Math.min(1.25 * e.dur, room[i] + 0.1 * e.dur)));
    });
    return;
  }
  const perBar = new Array(BARS).fill(0);
  for (const e of events) if (e.bar >= 0 && e.bar < BARS) perBar[e.bar]++;
  const used = perBar.filter((n) => n > 0);
  const mean = used.reduce((a, n) => a + n, 0) / used.length;
  events.forEach((e, i) => {
    const n = perBar[e.bar];
    if (n > 1.2 * mean) {
      shorter(e);
      e.vel = vel127(e.vel - 4);
    } else if (n < 0.8 * mean) {
      e.dur = Math.max(e.dur, round(Math.min(1.2 * e.dur, room[i])));
    }
  });
}

function noFlams(events) {
  let first = null;
  let place = 0;
  for (const i of onsetOrder(events)) {
    const e = events[i];
    const o = onset(e);
    if (first === null || o > first + 25) {
      first = o;
      place = 0;
    }
    if (o === first) continue;
    place++;
    e.vel = vel127(e.vel - 5 * Math.min(place, 3));
  }
}

function timeMachine(events) {
  for (const e of events) e.vel = vel127(e.vel + clamp(round(-1.2 * e.off), -8, 8));
}

/** Onset keys of events: tick, "/", and the event's running number at its tick (from 1). */
export function onsetKeys(events) {
  const seen = new Map();
  return events.map((e) => {
    const n = (seen.get(e.t) || 0) + 1;
    seen.set(e.t, n);
    return `${e.t}/${n}`;
  });
}

/** The Gravity change of each event: louder notes a little early, softer ones late. */
export function gravityChanges(g, events) {
  if (!events.length) return [];
  const mean = events.reduce((a, e) => a + e.vel, 0) / events.length;
  const human = typeof g.human === 'number' && Number.isFinite(g.human) ? g.human : 0.5;
  return events.map((e) => clamp(round((-(e.vel - mean) / 20) * (2.5 + 3 * human)), -GRAV_MAX, GRAV_MAX));
}

function gravity(g, events) {
  const change = gravityChanges(g, events);
  const map = g.gravMap && typeof g.gravMap === 'object' && !Array.isArray(g.gravMap) ? g.gravMap : null;
  const keys = map ? onsetKeys(events) : null;
  events.forEach((e, i) => {
    let d = change[i];
    if (map && Object.prototype.hasOwnProperty.call(map, keys[i]) && Number.isFinite(Number(map[keys[i]]))) {
      d = clamp(Math.trunc(Number(map[keys[i]])), -GRAV_MAX, GRAV_MAX);
    }
    // Never before tick 0.
    e.off = Math.max(e.off + d, Math.min(e.off, 0 - e.t));
  });
}

/** The feels before Gravity, on copies of the events. */
export function pfShape(g, events) {
  const out = events.map((e) => ({ ...e }));
  if (hasFeel(g, 'moves')) moves(g, out);
  if (hasFeel(g, 'breath')) breathing(g, out);
  if (hasFeel(g, 'noflam')) noFlams(out);
  if (hasFeel(g, 'time')) timeMachine(out);
  return out;
}

/** The player-feel layer over an idea's rendered events; the events given are not changed. */
export function pfApply(g, events) {
  if (!pfOn(g) || !Array.isArray(events) || !events.length) return events;
  const out = pfShape(g, events);
  if (hasFeel(g, 'gravity')) gravity(g, out);
  return out;
}
