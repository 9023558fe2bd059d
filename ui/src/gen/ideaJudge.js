// Renders and realises an idea the way the selection judges it. An Arp +
// Chords idea is judged by its arp part: the chords are fitted to the arp
// afterwards, so the arp is what makes two such ideas alike or different.

import { render } from './render.js';
import { realizeIdea } from './realizeLayer.js';
import { takeFittedArp } from './mix.js';

const isGenome = (g) => g !== null && typeof g === 'object' && !Array.isArray(g);

/** The part of an idea that is judged: the arp of a Mix idea, else the idea. */
export function judgedPart(g) {
  if (isGenome(g) && g.kind === 'mix' && isGenome(g.a)) {
    // The arp plays with the Mix card's voice leading and speed.
    const part = { ...g.a };
    if (g.vl !== undefined) part.vl = g.vl;
    else delete part.vl;
    if (g.speed !== undefined) part.speed = g.speed;
    return part;
  }
  return g;
}

// Results made while a Calm-Busy search compared variants, handed on once to
// the selection so the winner is not realised twice. A result is taken only
// with the chord source it was made over, and only once.
const handedOn = new WeakMap();

/** Keeps a judged result for the next judgeIdea of the same genome and chords. */
export function handOnJudged(g, chordFor, judged) {
  if (isGenome(g)) handedOn.set(g, { chordFor, judged });
}

/**
 * { part, events, notes } of an idea realised over chordFor with the part's
 * range, as its card would show it. A value that is no genome gives no events and no notes.
 */
export function judgeIdea(g, chordFor) {
  if (isGenome(g)) {
    const kept = handedOn.get(g);
    if (kept) {
      handedOn.delete(g);
      if (kept.chordFor === chordFor) return kept.judged;
    }
  }
  const part = judgedPart(g);
  if (!isGenome(part) || typeof chordFor !== 'function') return { part, events: [], notes: [] };
  // A new Arp + Chords idea brings the arp events it was fitted over.
  const events = (part !== g && takeFittedArp(g)) || render(part);
  const notes = realizeIdea(events, chordFor, part.range);
  return { part, events, notes };
}
