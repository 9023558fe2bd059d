// The numbers behind the cards' mini rolls and the big piano roll: pitch
// range, note colours, accents, the roll's view and zoom pages, the captured
// chords' labels and the cards' two text lines. Pure: the drawing module
// (panels/draw.js) asks, and paints what it is told.

import { BAR, LOOP } from './time.js';
import { SEQ_N } from './patterns.js';
import { FEEL_N } from './characters.js';
import { VOICE_N } from './rhythmTables.js';
import { fxTags } from './fx.js';
import { isObj } from './helpers.js';
import { TAKE_N } from './takes.js';

const clamp = (x, lo, hi) => Math.min(hi, Math.max(lo, x));
const num = (x, dflt) => (Number.isFinite(Number(x)) ? Number(x) : dflt);

/** Notes as the rolls read them: finite fields only, so a broken idea draws without an exception. */
export function cleanNotes(notes) {
  if (!Array.isArray(notes)) return [];
  const out = [];
  for (const n of notes) {
    if (!n || typeof n !== 'object') continue;
    const tick = Number(n.tick);
    const pitch = Number(n.pitch);
    if (!Number.isFinite(tick) || !Number.isFinite(pitch)) continue;
    out.push({
      tick,
      dur: Math.max(0, num(n.dur, 0)),
      pitch: clamp(Math.round(pitch), 0, 127),
      vel: clamp(num(n.vel, 90), 0, 127),
      ghost: !!n.ghost,
      pass: !!n.pass,
      ant: !!n.ant,
    });
    // The note editor picks notes by their event number.
    if (Number.isInteger(n._i)) out[out.length - 1]._i = n._i;
  }
  return out;
}

/** Lowest and highest pitch, widened to 12 semitones around the middle when narrower. */
export function pitchRange(notes) {
  if (!notes.length) return { lo: 54, hi: 66 };
  let lo = Infinity;
  let hi = -Infinity;
  for (const n of notes) {
    lo = Math.min(lo, n.pitch);
    hi = Math.max(hi, n.pitch);
  }
  if (hi - lo < 12) {
    const mid = (lo + hi) / 2;
    return { lo: Math.floor(mid - 6), hi: Math.ceil(mid + 6) };
  }
  return { lo, hi };
}

/** The idea's own range of non-ghost velocities: { lo, hi, loudest, any }. */
export function velocitySpread(notes) {
  let lo = Infinity;
  let hi = -Infinity;
  for (const n of notes) {
    if (n.ghost) continue;
    lo = Math.min(lo, n.vel);
    hi = Math.max(hi, n.vel);
  }
  const any = hi >= lo;
  return { lo: any ? lo : 0, hi: any ? hi : 0, loudest: any ? hi : 0, any };
}

/** How loud a note reads, 0..1: spread over the idea's own velocities, absolute when they barely differ. */
export function loudness(vel, spread) {
  if (!spread.any) return 0.6;
  if (spread.hi - spread.lo < 6) return clamp((vel - 30) / 90, 0, 1);
  return clamp(0.08 + (0.92 * (vel - spread.lo)) / (spread.hi - spread.lo), 0, 1);
}

/** An accent: at least 100 and within 6 of the loudest non-ghost note. */
export const isAccent = (vel, spread) => vel >= Math.max(100, spread.loudest - 6);

/** A colour as [r, g, b], from "#rgb", "#rrggbb" or "rgb(a)(…)"; null when unreadable. */
export function parseColour(text) {
  const s = String(text ?? '').trim();
  let m = /^#([0-9a-f]{3})$/i.exec(s);
  if (m) return [...m[1]].map((c) => parseInt(c + c, 16));
  m = /^#([0-9a-f]{6})([0-9a-f]{2})?$/i.exec(s);
  if (m) return [0, 2, 4].map((i) => parseInt(m[1].slice(i, i + 2), 16));
  m = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)/i.exec(s);
  if (m) return [m[1], m[2], m[3]].map((v) => clamp(Math.round(Number(v)), 0, 255));
  return null;
}

/**
 * A colour as [r, g, b, alpha], from "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", "rgb(a)(…)" in
 * either syntax or "color(srgb …)" as browsers compute mixed colours; null when unreadable.
 */
export function parseRgba(text) {
  const s = String(text ?? '').trim();
  let m = /^#([0-9a-f]{3,4})$/i.exec(s);
  if (m) {
    const v = [...m[1]].map((c) => parseInt(c + c, 16));
    return [v[0], v[1], v[2], v.length === 4 ? v[3] / 255 : 1];
  }
  m = /^#([0-9a-f]{6})([0-9a-f]{2})?$/i.exec(s);
  if (m) {
    const v = [0, 2, 4].map((i) => parseInt(m[1].slice(i, i + 2), 16));
    return [...v, m[2] ? parseInt(m[2], 16) / 255 : 1];
  }
  const alpha = (a) => {
    if (a === undefined) return 1;
    const n = /%$/.test(a) ? parseFloat(a) / 100 : Number(a);
    return Number.isFinite(n) ? clamp(n, 0, 1) : 1;
  };
  m = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)(?:\s*[,/]\s*([\d.]+%?))?\s*\)$/i.exec(s);
  if (m) return [...[m[1], m[2], m[3]].map((v) => clamp(Math.round(Number(v)), 0, 255)), alpha(m[4])];
  m = /^color\(\s*srgb\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)(?:\s*\/\s*([\d.]+%?))?\s*\)$/i.exec(s);
  if (m) return [...[m[1], m[2], m[3]].map((v) => clamp(Math.round(Number(v) * 255), 0, 255)), alpha(m[4])];
  return null;
}

/**
 * `top` as it shows laid over the opaque colour `under`, as an opaque "rgb(…)": a see-through
 * panel colour of a glass look becomes the colour the eye sees, so what the canvas paints and
 * mixes with it matches the panel around it. An unreadable `top` comes back as it is; an
 * unreadable `under` counts as black.
 */
export function opaqueOver(top, under) {
  const t = parseRgba(top);
  if (!t) return top;
  const u = parseRgba(under) || [0, 0, 0, 1];
  const a = t[3];
  const c = [0, 1, 2].map((i) => Math.round(t[i] * a + u[i] * (1 - a)));
  return `rgb(${c[0]}, ${c[1]}, ${c[2]})`;
}

/** `a` mixed toward `b` by `amount` per channel, rounded; `a` unchanged when either cannot be read. */
export function mixColour(a, b, amount) {
  const x = parseColour(a);
  const y = parseColour(b);
  if (!x || !y) return a;
  const t = clamp(amount, 0, 1);
  const c = x.map((v, i) => Math.round(v + (y[i] - v) * t));
  return `rgb(${c[0]}, ${c[1]}, ${c[2]})`;
}

/**
 * A note's colour. ctx: { cv (colour set), colour (the Character colour),
 * range { lo, hi }, spread (velocitySpread) }.
 */
export function noteColour(n, ctx) {
  const { cv } = ctx;
  if (n.pass) return cv.purple;
  if (n.ant) return cv.cool;
  if (cv.mode === 'aurora') {
    const t = (n.pitch - ctx.range.lo) / Math.max(1, ctx.range.hi - ctx.range.lo);
    return t < 0.5 ? mixColour(cv.ng1, cv.ng2, 2 * t) : mixColour(cv.ng2, cv.ng3, 2 * t - 1);
  }
  const t = loudness(n.vel, ctx.spread);
  if (t < 0.5) return mixColour(ctx.colour, cv.panel, 0.72 * (1 - t / 0.5));
  return mixColour(ctx.colour, cv.fg, (0.42 * (t - 0.5)) / 0.5);
}

/** Spans the roll can show; any other stored value shows 8 bars. */
export const SPANS = Object.freeze([8, 4, 2, 1]);
export const spanOf = (bars) => (SPANS.includes(bars) ? bars : 8);

/**
 * What the big roll shows: { span, pages, page, start, len }. While playing the
 * page follows the head; stopped, it is the stored page clamped (`page` is
 * what should be stored back).
 */
export function rollView(head, rollBars, rollPage) {
  const span = spanOf(rollBars);
  const pages = 8 / span;
  const page = head >= 0
    ? Math.floor(head / (span * BAR)) % pages
    : clamp(Math.trunc(num(rollPage, 0)), 0, pages - 1);
  return { span, pages, page, start: page * span * BAR, len: span * BAR };
}

/**
 * The page after a zoom button, keeping the musical place. Going out to 8
 * bars remembers the small-span page (`memory`), and coming back from 8 bars
 * returns to it, so zoom 2 at bar 5, then 8 and back shows bars 5 and 6 again.
 * Returns { page, memory }.
 */
export function zoomPage(oldSpan, oldPage, newSpan, memory = null) {
  const from = spanOf(oldSpan);
  const to = spanOf(newSpan);
  if (from === to) return { page: oldPage, memory };
  if (to === 8) return { page: 0, memory: from < 8 ? { span: from, page: oldPage } : memory };
  if (from === 8 && memory) {
    return { page: clamp(Math.floor((memory.page * memory.span) / to), 0, 8 / to - 1), memory: null };
  }
  return { page: clamp(Math.floor((oldPage * from) / to), 0, 8 / to - 1), memory: null };
}

/** "<bar>.<beat>", 1-based, of a tick; "–.–" without one. */
export function barBeat(t) {
  if (!(t >= 0)) return '–.–';
  return `${Math.floor(t / BAR) + 1}.${Math.floor((t % BAR) / 480) + 1}`;
}

/** Note starts rounded to 30-tick units; a repeat of the previous unit is not counted. */
export function onsets(notes) {
  const starts = notes.map((n) => Math.round(n.tick / 30)).sort((a, b) => a - b);
  const out = [];
  for (const u of starts) if (!out.length || out[out.length - 1] !== u) out.push(u * 30);
  return out;
}

/** The density word of eight bars of onsets. */
export function densityWord(count) {
  if (count <= 0) return '—';
  const perBar = count / 8;
  if (perBar < 4.5) return 'Sparse';
  if (perBar < 9.5) return 'Steady';
  return 'Busy';
}

/** More than 35 % of the onsets off the eighth grid (30 to 210 ticks past an eighth). */
export function isSyncopated(starts) {
  if (!starts.length) return false;
  const off = starts.filter((t) => {
    const past = ((t % 240) + 240) % 240;
    return past > 30 && past < 210;
  }).length;
  return off / starts.length > 0.35;
}

const STEP_NAME = Object.freeze({ 240: '1/8', 120: '1/16', 160: '1/8T', 80: '1/16T' });
const VOICING_WORD = Object.freeze({ ...VOICE_N, shell: 'Shell' });

const ORIGIN_WORD = Object.freeze({
  like: 'relative', simplify: 'simplified', rhythm: 'kept rhythm', notes: 'kept notes', surprise: 'surprise',
  mutate: 'mutated', lift: 'lift', fill: 'fill', breakdown: 'breakdown', stutter: 'stutter', echo: 'echo',
  ghost: 'ghosts', clean: 'clean',
});
const EFFECT_ORIGINS = new Set(['mutate', 'lift', 'fill', 'breakdown', 'stutter', 'echo', 'ghost', 'clean']);

const text = (x) => (typeof x === 'string' ? x : '');

function arpFeel(g) {
  const feel = text(g.feel);
  if (feel && feel !== 'straight' && feel !== 'triplet') return FEEL_N[feel] || feel;
  return STEP_NAME[g.stepT] || 'Straight';
}

/** The note order of an arp pattern idea, or ''. */
export function noteOrder(g) {
  const sq = isObj(g) && isObj(g.sq) ? g.sq : null;
  return sq && typeof sq.pat === 'string' ? SEQ_N[sq.pat] || sq.pat : '';
}

/** The first of a card's two text lines. */
export function firstLine(g) {
  if (!isObj(g)) return '';
  if (g.kind === 'rhythm') return `${text(g.style) || 'Chords'} · ${FEEL_N[g.feel] || 'Straight'}`;
  if (g.kind === 'mix') {
    const a = isObj(g.a) ? g.a : {};
    const c = isObj(g.c) ? g.c : {};
    return `${noteOrder(a) || 'Arp'} + ${text(c.style) || 'Chords'}`;
  }
  if (g.hook) return `Hook · ${arpFeel(g)}`;
  const order = noteOrder(g);
  if (isObj(g.sq)) return `${order || 'Pattern'} · ${arpFeel(g)}`;
  if (g.phase && Number(g.L) > 0) return `${Math.trunc(Number(g.L))}-step loop · ${arpFeel(g)}`;
  return `Arp · ${arpFeel(g)}`;
}

/**
 * A card's texts: { first, density, feel, origin, fx } for the two lines;
 * origin is shown in italics, fx is the first effect tag when the origin is
 * no effect itself.
 */
export function cardMeta(g, notes) {
  const clean = cleanNotes(notes);
  const starts = onsets(clean);
  const idea = isObj(g) ? g : {};
  let feel;
  if (idea.kind === 'rhythm') feel = VOICING_WORD[idea.voicing] || 'Close';
  else {
    const lilting = idea.feel === 'triplet' || idea.feel === 'shuffle' || idea.stepT === 160 || idea.stepT === 80;
    feel = lilting ? 'Lilting' : isSyncopated(starts) ? 'Syncopated' : 'Straight';
  }
  const originKey = text(idea.origin);
  // A take stores its id; older cards kept a record with the take's name.
  const takeName = typeof idea.take === 'string' && Object.prototype.hasOwnProperty.call(TAKE_N, idea.take) ? TAKE_N[idea.take]
    : isObj(idea.take) && text(idea.take.name) ? idea.take.name : '';
  const take = takeName ? `${takeName.toLowerCase()} take` : '';
  const origin = take || ORIGIN_WORD[originKey] || '';
  const tags = fxTags(idea);
  return {
    first: firstLine(idea),
    density: densityWord(starts.length),
    feel,
    origin,
    fx: !EFFECT_ORIGINS.has(originKey) && tags.length ? tags[0] : '',
  };
}

/** The note edits a card carries. */
export function editCount(g) {
  const ed = isObj(g) && isObj(g.ed) ? g.ed : null;
  if (!ed) return 0;
  const n = (v) => (Array.isArray(v) ? v.length : isObj(v) ? Object.keys(v).length : 0);
  return n(ed.del) + n(ed.vel) + n(ed.dur);
}

/** A card's hover title. */
export function cardTitle(g, notes, charOrStyle) {
  if (!isObj(g)) return '';
  const m = cardMeta(g, notes);
  let t = `${text(g.name) || '—'} · ${m.first} · ${charOrStyle}`;
  const tags = fxTags(g);
  if (tags.length) t += ` · FX: ${tags.join(', ')}`;
  const eds = editCount(g);
  if (eds) t += ` · ${eds} note edit${eds === 1 ? '' : 's'}`;
  return t;
}

/** Rhythm masks by name, as the tags show them. */
export const MASK_N = Object.freeze({
  full: 'Every step', dot: 'Dotted', gallop: 'Gallop', gate: 'Gate', push: 'Push', tres: '3-3-2', tres2: '3-3-2 ghosts',
  ghost: 'Ghost 16ths', sparse: 'Sparse', off: 'Off-beat run', twofour: 'On 2 and 4', after1: 'After the 1', pairs: 'Pairs',
  run: 'Runs', tres8: '3-3-2 then 8ths', eighths: '8ths', offbeat: 'Off-beats', answer: 'Answer', pickup: 'Pick-up',
  lead: 'Lead line', skip: 'Skip', lilt: 'Lilt', swing: 'Swing', rest3: '8ths with rests', lope: 'Lope', call: 'Call',
  strum8: 'Strum', offb8: 'Off-beat 8ths',
});
const maskName = (key) => MASK_N[key] || String(key);

function balWord(b) {
  const v = num(b, 0.5);
  return v < 0.42 ? 'More chords' : v > 0.58 ? 'More arp' : 'Even';
}

/** The selected idea's tags: [key, value] pairs. */
export function ideaTags(g) {
  if (!isObj(g)) return [];
  const tags = [];
  const voicing = (v) => VOICING_WORD[v] || 'Auto';
  if (g.kind === 'mix') {
    const a = isObj(g.a) ? g.a : {};
    const c = isObj(g.c) ? g.c : {};
    tags.push(['Arp', text(a.char) || 'Pulse']);
    if (noteOrder(a)) tags.push(['Note order', noteOrder(a)]);
    if (isObj(a.sq) && a.sq.mask) tags.push(['Rhythm', maskName(a.sq.mask)]);
    tags.push(['Chords', text(c.genre) || text(c.style) || 'Chords']);
    tags.push(['Voicing', voicing(c.voicing)]);
    tags.push(['Balance', balWord(g.bal)]);
  } else if (g.kind === 'rhythm') {
    tags.push(['Style', text(g.genre) || text(g.style)]);
    if (text(g.genre) && text(g.style)) tags.push(['Player', g.style]);
    tags.push(['Voicing', voicing(g.voicing)]);
    tags.push(['Feel', FEEL_N[g.feel] || 'Straight']);
  } else {
    tags.push(['Character', text(g.char) || 'Pulse']);
    if (text(g.agenre)) tags.push(['Style', g.agenre]);
    if (text(g.pf)) tags.push(['Player feel', g.pf]);
    if (isObj(g.sq) && !g.hook) {
      if (noteOrder(g)) tags.push(['Note order', noteOrder(g)]);
      if (g.sq.mask) tags.push(['Rhythm', maskName(g.sq.mask)]);
      if (typeof g.sq.alt === 'string') tags.push(['Pattern', '2-bar riff']);
    } else {
      tags.push(['Pattern', g.hook ? 'Hook' : g.phase && Number(g.L) > 0 ? `${Math.trunc(Number(g.L))}-step loop` : 'Arp']);
    }
    tags.push(['Feel', arpFeel(g)]);
  }
  for (const t of fxTags(g)) tags.push(['FX', t]);
  return tags.filter(([, v]) => v !== '');
}

/**
 * Captured chords through the 8 bars: each change where it was played,
 * repeated every captured length. [{ tick, name, carried }] in time order;
 * `carried` marks a bar that starts inside a chord held over its bar line.
 */
export function capturedMarks(take) {
  if (!take || !Array.isArray(take.segs) || !take.segs.length) return [];
  const len = [1, 2, 4, 8].includes(take.bars) ? take.bars * BAR : LOOP;
  const segs = take.segs.filter((s) => s && Number.isFinite(Number(s.t))).map((s) => ({ t: Number(s.t), name: String(s.name ?? '') }));
  const out = [];
  for (let base = 0; base < LOOP; base += len) {
    for (const s of segs) if (base + s.t < LOOP) out.push({ tick: base + s.t, name: s.name, carried: false });
  }
  out.sort((a, b) => a.tick - b.tick);
  for (let bar = 0; bar < 8; bar++) {
    const t = bar * BAR;
    if (out.some((m) => m.tick === t)) continue;
    const before = out.filter((m) => m.tick < t && !m.carried).pop();
    if (before) out.push({ tick: t, name: before.name, carried: true });
  }
  return out.sort((a, b) => a.tick - b.tick || a.carried - b.carried);
}

/**
 * Where the captured chords' labels go. marks: capturedMarks within the view;
 * x(tick) → px; measure(text, px) → width; d: device scale. Each label may use
 * the room to the next one (less 6d before a change mark, 4d otherwise), never
 * past its bar (less 3d); the font shrinks from 12.5 px by 0.5 px to 10 px, and
 * a name that still does not fit goes to the second row at 10 px, after the
 * previous second-row label (6d apart).
 * Returns [{ name, x, px, row, carried, tick }].
 */
export function layoutCapLabels(marks, x, measure, d, barEnd) {
  const out = [];
  let row2End = -Infinity;
  for (let i = 0; i < marks.length; i++) {
    const m = marks[i];
    const onBar = m.tick % BAR === 0;
    const at = x(m.tick) + (onBar ? 22 * d : 5 * d);
    const next = marks[i + 1];
    let room = x(barEnd(m.tick)) - 3 * d - at;
    if (next) room = Math.min(room, x(next.tick) - (next.tick % BAR === 0 ? 4 : 6) * d - at);
    let px = 12.5;
    while (px > 10 && measure(m.name, px) > room) px -= 0.5;
    if (measure(m.name, px) <= room) {
      out.push({ name: m.name, x: at, px, row: 1, carried: m.carried, tick: m.tick });
      continue;
    }
    const x2 = Math.max(x(m.tick) + 2 * d, row2End + 6 * d);
    out.push({ name: m.name, x: x2, px: 10, row: 2, carried: m.carried, tick: m.tick });
    row2End = x2 + measure(m.name, 10);
  }
  return out;
}

/** Pitch names as the margin shows them, C4 = 60. */
const PITCH_N = Object.freeze(['C', 'C#', 'D', 'Eb', 'E', 'F', 'F#', 'G', 'Ab', 'A', 'Bb', 'B']);
export const pitchName = (p) => `${PITCH_N[((p % 12) + 12) % 12]}${Math.floor(p / 12) - 1}`;
