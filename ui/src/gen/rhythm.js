// The chord rhythm generator: 8 bars of letters on the step grid, laid out
// A B A B' A B A Fill, with pushes into the next bar, a pocket per step and
// voicing patterns for the pianist styles; or bars taken from the groove
// heard on the side chain (Lock hits with it, Answer plays in its gaps).
// Playing the letters is rhythmPlay.js.
//
// Developer notes on draw order (fixed: new ideas of a seed depend on it):
// - makeRhythm draws from rng(seed): feel (Auto only), the A template and its
//   shaping, B, B', the fill; with a heard groove those draws are made too and
//   the groove's draws follow; then pushes (bars 2, 4, 6, 8), swing (shuffle
//   only), humSeed, colour, the two name words, the pocket (per step: timing,
//   then velocity), and for Comp and Keys the voicing patterns.
// - rShape goes through the bar as it stands: a hit it clears leaves rests
//   that later steps see. The fill-in draw is made for every rest that does
//   not follow a hold, also when the step is even.
// - grooveBars: the threshold, the ghost draw, then each heard bar; a heard
//   bar without a hit ends it before the fill draw. Answer orders its steps by
//   a seeded shuffle (Fisher-Yates from the end), then the off-beat eighths
//   first; a neighbour outside the bar counts as 0.

import { rng, pick, wpick, newSeed } from './rng.js';
import { clamp, round, clone } from './math.js';
import { NAME_A, nameWord } from './names.js';
import { RSTYLE, RSTYLE_NAMES, GENRE, VOICE_N, POCKET, RNAME_B, RFEELS } from './rhythmTables.js';
import { withPf } from './newIdea.js';

const own = (obj, key) => typeof key === 'string' && Object.prototype.hasOwnProperty.call(obj, key);
const isHit = (c) => c !== '.' && c !== '-';

function unit(x, fallback) {
  const v = Number(x);
  return x !== null && x !== '' && Number.isFinite(v) ? clamp(v, 0, 1) : fallback;
}

/** Chord-rhythm settings as the generator reads them. */
export function rhythmSettings(st) {
  const s = st && typeof st === 'object' ? st : {};
  const out = {
    style: own(RSTYLE, s.style) ? s.style : 'Stabs',
    density: unit(s.density, 0.55),
    human: unit(s.human, 0.6),
    sync: unit(s.sync, 0.45),
    length: unit(s.length, 0.5),
    voicing: own(VOICE_N, s.voicing) ? s.voicing : 'auto',
    feel: s.feel === 'auto' || RFEELS.includes(s.feel) ? s.feel : 'straight',
  };
  if (own(GENRE, s.genre)) out.genre = s.genre;
  const g = s.groove;
  if (g && typeof g === 'object' && (g.mode === 'lock' || g.mode === 'answer') && Array.isArray(g.w) && g.w.length >= 32) {
    out.groove = { mode: g.mode, w: g.w.slice(0, 32).map((x) => unit(x, 0)) };
  }
  return out;
}

/** The music style of the settings, only when its player is the chosen style. */
export function rhythmGenreOf(st) {
  if (!st || !own(GENRE, st.genre)) return null;
  const gen = GENRE[st.genre];
  return gen.player === st.style ? gen : null;
}

function templates(st, steps) {
  const gen = rhythmGenreOf(st);
  const sty = RSTYLE[st.style];
  if (steps === 12) return gen && gen.tt ? gen.tt : sty.tt;
  return gen && gen.t ? gen.t : sty.t;
}

function clearHit(bar, i) {
  bar[i] = '.';
  for (let j = i + 1; j < bar.length && bar[j] === '-'; j++) bar[j] = '.';
}

/** Density and syncopation over one bar of letters. */
export function rShape(text, st, r) {
  const bar = text.split('');
  const n = bar.length;
  const q = n === 12 ? 3 : 4;
  const thin = (0.5 - st.density) * 1.1;
  const add = (st.density - 0.5) * 0.45;
  for (let i = 0; i < n; i++) {
    const c = bar[i];
    if (isHit(c) && i % q !== 0) {
      if (r() < thin) clearHit(bar, i);
    } else if (c === '.' && !(i > 0 && bar[i - 1] === '-')) {
      if (r() < add && i % 2 === 1) bar[i] = st.style === 'Gate' ? 'x' : 'g';
    }
  }
  for (let i = 1; i <= n - 2; i++) {
    if (i % q === 0 && isHit(bar[i]) && bar[i + 1] === '.' && r() < st.sync * 0.3) {
      bar[i + 1] = bar[i];
      bar[i] = '.';
    }
  }
  if (!bar.some(isHit)) bar[0] = 'x';
  return bar.join('');
}

/** k random steps changed: a rest becomes a hit, a hit a rest (never on step 0), a hold stays. */
export function rMutate(text, r, k) {
  const bar = text.split('');
  for (let m = 0; m < k; m++) {
    const i = Math.floor(r() * bar.length);
    const c = bar[i];
    if (c === '-') continue;
    if (c === '.') bar[i] = pick(['x', 'g', 't'], r);
    else if (i !== 0) bar[i] = '.';
  }
  return bar.join('');
}

/** The last bar: a stop on the last beat, or its rests filled in. */
export function rFill(text, st, r) {
  const bar = text.split('');
  const n = bar.length;
  const q = n === 12 ? 3 : 4;
  if (r() < 0.35) {
    for (let i = n - q; i < n; i++) bar[i] = '.';
    bar[n - q] = 'X';
  } else {
    for (let i = n - q; i < n; i++) if (bar[i] === '.' && r() < 0.6) bar[i] = i % 2 === 1 ? 'g' : 'x';
  }
  return bar.join('');
}

function answerBar(w, cap, r) {
  const at = (i) => (i >= 0 && i < 16 ? w[i] : 0);
  const steps = [];
  for (let i = 0; i < 16; i += 2) if (w[i] < 0.25 && at(i - 1) < 0.5 && at(i + 1) < 0.5) steps.push(i);
  for (let i = steps.length - 1; i > 0; i--) {
    const j = Math.floor(r() * (i + 1));
    [steps[i], steps[j]] = [steps[j], steps[i]];
  }
  const ordered = steps.filter((i) => i % 4 === 2).concat(steps.filter((i) => i % 4 !== 2));
  const bar = new Array(16).fill('.');
  for (const i of ordered.slice(0, cap)) bar[i] = 'x';
  return bar;
}

function lockBar(w, thr, ghosts) {
  const bar = new Array(16).fill('.');
  for (let i = 0; i < 16; i++) {
    if (w[i] >= thr) bar[i] = w[i] >= 0.85 && i % 4 === 0 ? 'X' : 'x';
    else if (ghosts && i % 2 === 1 && w[i] >= 0.15) bar[i] = 'g';
  }
  return bar;
}

/** The 8 bars from a heard groove, or null when a heard bar would have no hit. */
export function grooveBars(groove, st, r) {
  const thr = [0.3, 0.45, 0.6][Math.floor(r() * 3)];
  const ghosts = r() < 0.4;
  const cap = 4 + Math.floor(st.density * 5);
  const heard = [];
  for (let b = 0; b < 2; b++) {
    const w = groove.w.slice(16 * b, 16 * b + 16);
    const bar = groove.mode === 'answer' ? answerBar(w, cap, r) : lockBar(w, thr, ghosts);
    const first = bar.findIndex(isHit);
    if (first < 0) return null;
    if (groove.mode === 'lock' && (st.style === 'Comp' || st.style === 'Keys' || st.style === 'Skank')) bar[first] = 'B';
    heard.push(bar.join(''));
  }
  const [h1, h2] = heard;
  const last = r() < 0.5 ? rFill(h2, st, r) : h2;
  return [h1, h2, h1, h2, h1, h2, h1, last];
}

/** A new chord-rhythm genome; every draw comes from rng(seed) in a fixed order. */
export function makeRhythm(settings, seed) {
  const st = rhythmSettings(settings);
  const r = rng(seed);
  const sty = RSTYLE[st.style];
  const gen = rhythmGenreOf(st);

  let feel = st.feel;
  if (feel === 'auto') {
    const sx = st.style;
    const w = gen ? gen.w : [6, sx === 'Skank' || sx === 'Funk' || sx === 'Keys' ? 3 : 1, sx === 'Strum' || sx === 'Keys' ? 1.5 : 0.5];
    feel = wpick(RFEELS, w, r);
  }
  if (st.groove && feel === 'triplet') feel = 'straight';
  const steps = feel === 'triplet' ? 12 : 16;

  const pool = templates(st, steps);
  const A = rShape(pick(pool, r), st, r);
  let B;
  if (r() < 0.45) B = A;
  else if (r() < 0.55) B = rMutate(A, r, 2 + Math.floor(3 * st.sync));
  else B = rShape(pick(pool, r), st, r);
  const B2 = r() < 0.5 ? B : rMutate(B, r, 2);
  let bars = [A, B, A, B2, A, B, A, rFill(B, st, r)];
  let heard = null;
  if (st.groove) {
    const gb = grooveBars(st.groove, st, r);
    if (gb) {
      bars = gb;
      heard = st.groove.mode;
    }
  }

  const push = bars.map((_, b) => b % 2 === 1 && r() < sty.push * (0.4 + st.sync));
  const voicing = st.voicing !== 'auto' ? st.voicing : gen ? gen.voicing : sty.voicing;
  const swing = feel === 'shuffle' ? 0.28 + r() * 0.14 : 0;
  const humSeed = newSeed(r);
  const color = r() < (gen ? gen.color : 0.5);
  const first = pick(NAME_A, r);
  const second = pick(RNAME_B, r);

  const P = POCKET[st.style];
  const q = steps === 12 ? 3 : 4;
  const tmap = new Array(steps);
  const vmap = new Array(steps);
  for (let l = 0; l < steps; l++) {
    const on = l % q === 0;
    tmap[l] = round((r() - 0.5) * 2 * st.human * 4 + (on ? 0 : P.off * st.human) + (steps === 16 && l % 4 === 2 ? P.and * st.human : 0));
    vmap[l] = round((r() - 0.5) * 2 * (2 + 5 * st.human) + (on ? P.on : 0));
  }

  const g = {
    kind: 'rhythm', rv: 3, style: st.style, char: sty.char,
    energy: st.density, human: st.human, surprise: st.sync, length: st.length,
    voicing, feel, stepT: steps === 12 ? 160 : 120, bars, push, swing, range: 2, humSeed, color,
    name: `${first} ${heard ? (heard === 'lock' ? 'Lock' : 'Answer') : second}`, simple: false, origin: 'new', tmap, vmap,
  };
  if (gen) g.genre = st.genre;
  if (heard) g.groove = heard;
  if (st.style === 'Comp' || st.style === 'Keys') {
    g.rv = 4;
    const d = 0.35 + r() * 0.4;
    g.vpat = tmap.map(() => (r() < d ? wpick([1, 2, 3], [0.42, 0.42, 0.16], r) : 0));
  }
  // The player-feel layer: the page's feel, when the settings carry one.
  return withPf(g, settings);
}

// ---- Variations ------------------------------------------------------------------

const rename = (g, first, second) => `${first === null ? nameWord(g.name, 0) : first} ${second === null ? nameWord(g.name, 1) : second}`;

/** More like this: the B bars mutated, sometimes the A bars too, a few pushes flipped. */
export function rLike(g0, seed) {
  const g = clone(g0);
  const r = rng(seed);
  const bars = g.bars.slice();
  for (const b of [1, 3, 5, 7]) if (r() < 0.6) bars[b] = rMutate(bars[b], r, 2);
  if (r() < 0.5) {
    const a = rMutate(bars[0], r, 1);
    for (const b of [0, 2, 4, 6]) bars[b] = a;
  }
  g.bars = bars;
  g.push = g.push.map((p) => (r() < 0.2 ? !p : p));
  g.humSeed = newSeed(r);
  g.name = rename(g, null, pick(RNAME_B, r));
  g.origin = 'like';
  return g;
}

/** Ghosts and odd off-beat hits (with their holds) go; an empty bar keeps a chord on the bar line. */
export function rSimplify(g0) {
  const g = clone(g0);
  g.bars = g.bars.map((text) => {
    const bar = text.split('');
    const q = bar.length === 12 ? 3 : 4;
    for (let i = 0; i < bar.length; i++) {
      if (bar[i] === 'g' || (isHit(bar[i]) && i % 2 === 1 && i % q !== 0)) clearHit(bar, i);
    }
    if (!bar.some(isHit)) bar[0] = 'x';
    return bar.join('');
  });
  g.simple = true;
  g.origin = 'simplify';
  return g;
}

/** The same rhythm in another voicing. */
export function rNewVoicing(g0, seed) {
  const g = clone(g0);
  const r = rng(seed);
  g.voicing = pick(Object.keys(VOICE_N).filter((v) => v !== g0.voicing), r);
  g.color = r() < 0.5;
  g.name = rename(g, pick(NAME_A, r), null);
  g.origin = 'rhythm';
  return g;
}

/** A new groove with the genome's own settings (no music style). */
export function rNewGroove(g0, seed) {
  const g = makeRhythm({
    style: g0.style, density: g0.energy, human: g0.human, sync: g0.surprise, length: g0.length,
    voicing: g0.voicing, feel: g0.feel,
  }, seed);
  g.name = `${nameWord(g0.name, 0)} ${nameWord(g.name, 1)}`;
  g.origin = 'notes';
  if (g0.fx !== undefined) g.fx = clone(g0.fx);
  if (g0.pf !== undefined) g.pf = g0.pf;
  return g;
}

/** A radical departure: another style, more syncopation. */
export function rSurprise(g0, rs, seed) {
  const r = rng(seed);
  const style = pick(RSTYLE_NAMES.filter((s) => s !== g0.style), r);
  const st = rhythmSettings(rs);
  const g = makeRhythm({ ...rs, style, sync: Math.max(0.6, st.sync) }, newSeed(r));
  g.origin = 'surprise';
  return g;
}
