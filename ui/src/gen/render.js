// Turns a genome into the idea's events. Rendering is built in layers,
// outermost first; each calls the one below and changes its result:
//   1. Arp + Chords: a Mix genome renders its two parts separately.
//   2. Player feel.
//   3. Voice leading: every event of a genome with `vl` (not a chord
//      rhythm) is marked `vl` = 1.
//   4. Core: speed, then the step records of the genome's kind through the
//      finishing laws (chord rhythms render by their own player), then FX.
// A genome without a layer's field renders exactly as it would without the
// layer, so ideas kept from older versions never change.
//
// The layers that live in their own modules form a fixed set, given to
// makeRender once; `render` is the page's renderer over STANDARD_LAYERS:
//   mix         (g, renderPart) -> events        a Mix genome
//   playerFeel  (g, events) -> events           genomes with `pf`
//   chordRhythm (g) -> events                   `kind` "rhythm"
//   hook        (g) -> step records             `hook` true
//   fx          (g, events) -> events           genomes with `fx`
// A genome needing a layer the set lacks renders without that layer; Mix
// genomes, chord rhythms and stored hooks have no core here and render no
// events without theirs.

import { BAR } from './time.js';
import { normaliseGenome } from './mend.js';
import { finish, finishOwn } from './finish.js';
import { arpRaw } from './classic.js';
import { seqRaw, seqLent } from './seqRaw.js';
import { applyFx } from './fxLayer.js';
import { rhythmRender } from './rhythmPlay.js';
import { mixRender } from './mixLayer.js';
import { pfApply } from './playerFeel.js';
import { hookRaw } from './hook.js';

const LAYER_NAMES = Object.freeze(['mix', 'playerFeel', 'chordRhythm', 'hook', 'fx']);

/** The layers every page renders with. */
export const STANDARD_LAYERS = Object.freeze({
  mix: mixRender, playerFeel: pfApply, chordRhythm: rhythmRender, hook: hookRaw, fx: applyFx,
});

/**
 * The genome at its speed: a copy whose step is stepT / speed, remembering
 * the old step as baseStepT. Slowed down, a cell longer than the new bar
 * becomes phased, so half speed plays a one-bar cell once over two bars.
 */
export function atSpeed(g0) {
  const g = normaliseGenome(g0);
  if (!g) return g;
  return speedCopy(g);
}

function speedCopy(g) {
  const speed = g.speed === undefined ? 1 : g.speed;
  if (speed === 1) return { ...g };
  const stepT = g.stepT / speed;
  const out = { ...g, stepT, baseStepT: g.stepT };
  if (speed < 1 && !g.phase && g.L > BAR / stepT) out.phase = true;
  return out;
}

/**
 * A renderer over a fixed set of layers ({ name: function }, names as above;
 * a missing one is absent). The set is copied, so nothing can change it later.
 */
export function makeRender(given = {}) {
  const layers = {};
  for (const [name, fn] of Object.entries(given || {})) {
    if (!LAYER_NAMES.includes(name)) throw new Error(`unknown render layer "${name}"`);
    if (fn !== null && fn !== undefined && typeof fn !== 'function') throw new Error(`render layer "${name}" must be a function`);
    if (fn) layers[name] = fn;
  }
  Object.freeze(layers);

  /** The step records of a genome at its speed, by its kind. */
  function stepRecords(g) {
    if (g.hook) return layers.hook ? layers.hook(g) : [];
    if (g.sq) return seqRaw(g);
    return arpRaw(g);
  }

  /** The finished events of a genome that is no chord rhythm. */
  function finished(g) {
    // An arp pattern's records come lent in the laws' own shape, so the laws take them as they are.
    if (!g.hook && g.sq) return seqLent(g, (recs) => finishOwn(g, recs, !!g.vl));
    return finish(g, stepRecords(g));
  }

  function core(g0) {
    const g = g0.speed !== undefined && g0.speed !== 1 ? speedCopy(g0) : g0;
    let events;
    if (g.kind === 'rhythm') events = layers.chordRhythm ? layers.chordRhythm(g) : [];
    else events = finished(g);
    if (g.fx && layers.fx) events = layers.fx(g, events);
    return events;
  }

  function voiceLeading(g) {
    const events = core(g);
    if (!g.vl || g.kind === 'rhythm') return events;
    // The core and every layer under it build fresh event objects on each call, so they
    // are marked in place: copying each one cost more than everything after it. An arp
    // pattern's finished events come marked already.
    for (const e of events) if (e.vl !== 1) e.vl = 1;
    return events;
  }

  function playerFeel(g) {
    const events = voiceLeading(g);
    if (g.pf === undefined || !layers.playerFeel) return events;
    return layers.playerFeel(g, events);
  }

  function renderMended(g) {
    if (g.kind === 'mix') return layers.mix ? layers.mix(g, renderWith) : [];
    return playerFeel(g);
  }

  /** The idea's events; a value that is no genome renders none. */
  function renderWith(g0) {
    const g = normaliseGenome(g0);
    return g ? renderMended(g) : [];
  }
  return renderWith;
}

/** The idea's events over the standard layers; a value that is no genome renders none. */
export const render = makeRender(STANDARD_LAYERS);
