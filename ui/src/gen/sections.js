// Song sections: an intro, verse, build, chorus and break made from one
// card's idea with the shaping tools, so each keeps its rhythm and note
// order. Seeds come from the card alone: the same card gives the same
// sections every time, also after the project is reopened.
//
// Developer notes:
// - A stored hook becomes its arp pattern with the section seed while the
//   page-wide seed counter is pinned to a value of that seed (and put back
//   afterwards), so its evoSeed and humSeed do not depend on what the page
//   made before.
// - An intro of a hook is the hook's pattern at 0.6 of its Energy, as
//   Simplify makes it.

import { BAR, BARS } from './time.js';
import { u32, resetSeedCounter, seedCounterValue } from './rng.js';
import { clamp, clone, round } from './math.js';
import { isObj } from './helpers.js';
import { djb2 } from './hash.js';
import { normaliseGenome } from './mend.js';
import { fxCalm } from './fx.js';
import { fromHook, vSimplify, vFx, withoutEdits } from './variations.js';
import { isMix, mixPart, mixBal } from './mixLayer.js';
import { mkMix } from './mix.js';
import { SECS, SEC_IDS, SEC_VEL } from './song.js';

/** The section's fixed seed. */
export function secSeed(g, id) {
  const h = djb2(String(id));
  const evo = u32(Number(g && g.evoSeed) || 0);
  const hum = u32(Number(g && g.humSeed) || 0);
  return u32((evo ^ Math.imul(hum, 31)) + h);
}

const breathing = (g) => g.pf === 'breath' || g.pf === 'all';
const label = (id) => SECS.find((s) => s.id === id).label;

/** A stored hook as its arp pattern, made from the section seed alone. */
function hookPattern(g, seed, origin, energyScale) {
  const saved = seedCounterValue();
  resetSeedCounter(seed % 0x7fffffff || 1);
  try {
    return fromHook({ ...g, energy: energyScale * (Number(g.energy) || 0) }, seed, origin);
  } finally {
    resetSeedCounter(saved);
  }
}

function withoutRisers(g) {
  if (!isObj(g.fx)) return g;
  const fx = { ...g.fx, fill: '' };
  delete fx.fill2;
  return { ...g, fx };
}

function partSection(g, id) {
  const s = secSeed(g, id);
  const rg = Number.isFinite(Number(g.range)) ? Number(g.range) : 2;
  const breath = breathing(g);
  const src = g.hook ? hookPattern(g, s, `sec-${id}`, id === 'intro' ? 0.6 : 1) : g;
  let out;
  switch (id) {
    case 'intro':
      out = vSimplify(src);
      if (isObj(out.fx)) out.fx = { ...out.fx, echo: Math.min(0.5, Number(out.fx.echo) || 0) };
      if (breath) out.range = Math.min(4, rg + 1);
      break;
    case 'verse':
      out = withoutRisers(fxCalm(clone(src)));
      out.range = Math.max(1, rg - 1);
      break;
    case 'chorus':
      out = vFx(src, 'lift', s);
      if (!breath) {
        out.range = Math.min(4, rg + 1);
        if (out.kind === 'rhythm' && out.voicing !== 'spread' && out.voicing !== 'high') out.voicing = 'spread';
      }
      break;
    case 'break':
      out = vFx(src, 'breakdown', s);
      if (breath) out.range = Math.min(4, rg + 1);
      break;
    default: // build
      out = vFx(vFx(src, 'stutter', s), 'lift', s);
      out.fx = { ...out.fx, fill: 'up', fill2: true };
  }
  out.name = `${g.name} ${label(id)}`;
  out.origin = `sec-${id}`;
  out.sec = id;
  return out;
}

/** The section genome of a card's idea, or null for an unknown section or no idea. */
export function secMake(g0, id) {
  if (!SEC_IDS.includes(id)) return null;
  // A section starts from the idea without its note edits; they are carried over note by note.
  const g = withoutEdits(normaliseGenome(g0));
  if (!g) return null;
  if (isMix(g)) {
    const a = partSection(mixPart(g, 'a'), id);
    const c = partSection(mixPart(g, 'c'), id);
    return mkMix(a, c, mixBal(g), { sec: id });
  }
  return partSection(g, id);
}

/** The section's events with its loudness by bar applied (copies). */
export function secVel(id, events) {
  const scale = SEC_VEL[id];
  if (!scale || !Array.isArray(events)) return Array.isArray(events) ? events.slice() : [];
  return events.map((e) => {
    const bar = Number.isInteger(e.bar) ? e.bar : Math.floor(e.t / BAR);
    const b = clamp(bar, 0, BARS - 1);
    return { ...e, vel: clamp(round(e.vel * scale(b)), 1, 127) };
  });
}
