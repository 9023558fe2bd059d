// FX records: the FX setting's modes, the base amounts by Character and by
// chord-rhythm style, the recipe of a new idea, the tags a card shows and the
// FX actions. The effects themselves are played by the FX layer (fxLayer.js).
//
// Developer notes on draw order (fixed: new ideas of a seed depend on it):
// - The recipe draws from rng(seed XOR 0x2C1B3C6D): Auto's clean-card draw
//   (Auto only), the three amount rolls, the fill chance and, after a fill,
//   its kind; Heavy's bar-4 riser; the lift chance (every mode but Subtle).

import { rng, u32, xorSeed, SEED_XOR } from './rng.js';
import { clamp, clone } from './math.js';
import { stableSort } from './helpers.js';
import { CHAR_NAMES } from './characters.js';

/** The FX setting's values and labels, in menu order. */
export const FX_MODES = Object.freeze({
  auto: 'Auto', off: 'Off', subtle: 'Subtle', stutter: 'Stutter', echo: 'Echo', fill: 'Fills', ghost: 'Ghosts', heavy: 'Heavy',
});

const row = (st, echo, ghost, fill, lift) => Object.freeze({ st, echo, ghost, fill, lift });

/** Base amounts by Character; fill and lift are chances. */
export const FX_ARP = Object.freeze({
  Pulse: row(0.25, 0.3, 0.25, 0.4, 0.2),
  Flow: row(0.1, 0.6, 0.1, 0.25, 0.25),
  Bounce: row(0.3, 0.3, 0.4, 0.3, 0.15),
  Broken: row(0.35, 0.55, 0.1, 0.35, 0.1),
  Wild: row(0.5, 0.4, 0.3, 0.55, 0.3),
});

/** Base amounts by chord-rhythm style. */
export const FX_RHY = Object.freeze({
  Stabs: row(0.3, 0.5, 0.1, 0.4, 0.1),
  Comp: row(0.1, 0.2, 0.35, 0.25, 0.1),
  Gate: row(0.5, 0.1, 0, 0.5, 0),
  Skank: row(0.15, 0.6, 0.1, 0.2, 0),
  Funk: row(0.3, 0.1, 0.5, 0.3, 0.1),
  Strum: row(0.05, 0.3, 0.2, 0.2, 0),
  Keys: row(0, 0.45, 0.1, 0.15, 0),
});

/** Mode multipliers for st, echo, ghost and the fill chance; other modes use Auto's. */
export const FX_MULT = Object.freeze({
  auto: Object.freeze([0.75, 0.75, 0.75, 0.75]),
  subtle: Object.freeze([0.4, 0.45, 0.4, 0.2]),
  heavy: Object.freeze([1.4, 1.2, 1.3, 1.6]),
  stutter: Object.freeze([2.4, 0.3, 0.3, 0.3]),
  echo: Object.freeze([0.3, 2, 0.3, 0.3]),
  fill: Object.freeze([0.5, 0.4, 0.4, 9]),
  ghost: Object.freeze([0.3, 0.3, 2.2, 0.3]),
});

/** The FX actions of a card. */
export const FX_ACTIONS = Object.freeze(['mutate', 'lift', 'fill', 'breakdown', 'stutter', 'echo', 'ghost', 'clean']);

/** Most Mutate passes a record keeps. */
const MUT_KEEP = 4;

const own = (obj, key) => typeof key === 'string' && Object.prototype.hasOwnProperty.call(obj, key);

/** The base row of a genome: its chord-rhythm style's, else its Character's (Pulse's when unknown). */
export function fxBase(g) {
  if (g && g.kind === 'rhythm' && own(FX_RHY, g.style)) return FX_RHY[g.style];
  const char = g && CHAR_NAMES.includes(g.char) ? g.char : 'Pulse';
  return FX_ARP[char];
}

/** The FX record of a new idea made with this mode and seed, or null. */
export function fxRecipe(g, mode, seed) {
  if (!mode || mode === 'off' || !own(FX_MODES, mode)) return null;
  const r = rng(xorSeed(seed, SEED_XOR.fxRecipe));
  const base = fxBase(g);
  const m = own(FX_MULT, mode) ? FX_MULT[mode] : FX_MULT.auto;
  if (mode === 'auto' && r() < 0.3) return null;
  const amount = (b, k) => clamp(b * m[k] * (0.6 + 0.8 * r()), 0, 1);
  const st = amount(base.st, 0);
  const echo = amount(base.echo, 1);
  const ghost = amount(base.ghost, 2);
  const fx = { v: 1, seed: u32(seed), st, echo, ghost, fill: '', lift: false };
  if (r() < base.fill * m[3]) fx.fill = r() < 0.75 ? 'up' : 'drop';
  if (mode === 'heavy' && r() < 0.5) fx.fill2 = true;
  if (mode !== 'subtle' && r() < base.lift * (mode === 'heavy' ? 1.5 : 1)) fx.lift = true;
  if (mode === 'stutter') fx.st = Math.max(fx.st, 0.6);
  if (mode === 'echo') fx.echo = Math.max(fx.echo, 0.85);
  if (mode === 'ghost') fx.ghost = Math.max(fx.ghost, 0.7);
  return fx;
}

/** The genome with the FX record of this mode and seed, or unchanged when there is none. */
export function withFx(g, mode, seed) {
  if (!g || typeof g !== 'object') return g;
  const fx = fxRecipe(g, mode, seed);
  return fx ? { ...g, fx } : g;
}

/** The tags a card shows for its FX. */
export function fxTags(g) {
  const fx = g && g.fx;
  if (!fx || typeof fx !== 'object') return [];
  const tags = [];
  if (fx.brk) tags.push('Breakdown');
  if (fx.lift) tags.push('Lift');
  if (fx.fill === 'drop') tags.push('Drop');
  else if (fx.fill === 'up') tags.push('Riser');
  const amounts = [['Stutter', fx.st], ['Echo', fx.echo], ['Ghosts', fx.ghost]]
    .filter(([, a]) => a >= 0.15)
    .map(([name, a]) => ({ name, a }));
  for (const { name } of stableSort(amounts, (x, y) => y.a - x.a)) tags.push(name);
  if (Array.isArray(fx.mut) && fx.mut.length) tags.push('Mutated');
  return tags;
}

/** Echo throws and fills stay; stutters, ghosts, the lift and Mutate passes go. */
export function fxCalm(g) {
  if (!g || typeof g !== 'object' || !g.fx || typeof g.fx !== 'object') return g;
  return { ...g, fx: { ...g.fx, st: 0, ghost: 0, lift: false, mut: [] } };
}

/**
 * An FX action on a copy of the genome; `toPattern(g, seed, origin)` turns a
 * stored hook into an arp pattern first (the variations' fromHook).
 */
export function fxAction(g, what, seed, toPattern) {
  if (!FX_ACTIONS.includes(what)) throw new Error(`unknown FX action "${what}"`);
  let out = clone(g);
  if (out.hook && typeof toPattern === 'function') out = toPattern(out, out.evoSeed, 'fx');
  const s = u32(seed);
  if (what === 'clean') {
    delete out.fx;
    out.origin = 'clean';
    return out;
  }
  const fx = out.fx && typeof out.fx === 'object'
    ? out.fx
    : { v: 1, seed: s, st: 0, echo: 0, ghost: 0, fill: '', lift: false };
  switch (what) {
    case 'mutate':
      fx.mut = [...(Array.isArray(fx.mut) ? fx.mut : []), s].slice(-MUT_KEEP);
      break;
    case 'lift':
      fx.lift = true;
      delete fx.brk;
      break;
    case 'fill':
      fx.fill = rng(s)() < 0.75 ? 'up' : 'drop';
      break;
    case 'breakdown':
      fx.brk = true;
      fx.lift = false;
      fx.st = 0;
      fx.ghost = 0;
      fx.echo = Math.max(Number(fx.echo) || 0, 0.9);
      fx.fill = '';
      break;
    case 'stutter':
      fx.st = Math.min(1, Math.max(0.7, (Number(fx.st) || 0) + 0.35));
      fx.seed = s;
      break;
    case 'echo':
      fx.echo = 1;
      break;
    default: // ghost
      fx.ghost = Math.min(1, Math.max(0.7, (Number(fx.ghost) || 0) + 0.35));
      fx.seed = s;
  }
  out.fx = fx;
  out.origin = what;
  return out;
}
