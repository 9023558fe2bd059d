// Idea selection: make many candidates, turn away those with musical faults
// or too close to what is kept, and choose the best that also differ from
// each other. The maker and the chords are parameters, so the same selection
// serves New ideas, More like this and every kind of idea.
//
// A maker is make(i) -> genome for candidate i = 0, 1, 2 ...; it must give
// the same genome for the same i. A chord source is chordFor(bar, tick) ->
// chord or none (a chord record with root and tones).

import { ideaPrint, similarity } from './similarity.js';
import { ideaStats, ideaIssues, REJECT_REASONS } from './ideaStats.js';
import { ideaScore } from './ideaScore.js';
import { grooveScore } from './grooveScore.js';
import { ideaKind } from './ideaMeasures.js';
import { judgeIdea } from './ideaJudge.js';
import { stableSortBy } from './helpers.js';

/** The chords candidates are judged over while the page has none. */
export { REF_PROG } from './chordSources.js';

/** Above this similarity two ideas count as the same idea. */
export const SIM_MAX = 0.6;
/** The looser limit for relatives made by More like this. */
export const SIM_MAX_REL = 0.85;
/** Reserve candidates at least this similar are the very same idea. */
const SAME_IDEA = 0.95;

const isGenome = (g) => g !== null && typeof g === 'object' && !Array.isArray(g);

/** Reject counts, all zero. */
export function emptyWhy() {
  const why = {};
  for (const r of REJECT_REASONS) why[r] = 0;
  return why;
}

function maxSim(print, prints) {
  let m = 0;
  for (const p of prints) {
    const s = similarity(print, p);
    if (s > m) m = s;
  }
  return m;
}

/** Tag of a passed candidate: its feel, "/" and what kind of idea it is. */
export function ideaTag(part) {
  const kind = ideaKind(part);
  let what = 'arp';
  if (kind === 'hook') what = (part.hk && part.hk.form) || 'hook';
  else if (kind === 'rhythm') what = String(part.voicing);
  else if (kind === 'pattern') what = String(part.sq.pat);
  return `${part.feel}/${what}`;
}

const judgedNotes = (part, notes) => ({ part, notes });

function bump(map, key) {
  map.set(key, (map.get(key) || 0) + 1);
}

/**
 * Chooses `count` genomes. keep: genomes the new ones must differ from;
 * simMax: the similarity above which a candidate counts as one of them;
 * onChosen(g, d), when given, is told each chosen genome that passed its
 * checks with d = digest(part, notes) of what it was judged on, worked out
 * as it passed (by default { part, notes }): a fill keeps only that of the
 * ideas that pass. Returns { gs, why, tries, pool }.
 */
export function selectIdeas(make, count0, keep, chordFor, simMax0, onChosen, digest = judgedNotes) {
  const count = Math.max(0, Math.floor(Number(count0) || 0));
  const why = emptyWhy();
  // Nothing to fill: make nothing.
  if (count === 0 || typeof make !== 'function') return { gs: [], why, tries: 0, pool: 0 };
  const simMax = Number.isFinite(Number(simMax0)) ? Number(simMax0) : SIM_MAX;

  const keptPrints = (Array.isArray(keep) ? keep : []).filter(isGenome).map((g) => ideaPrint(judgeIdea(g, chordFor).notes));

  const want = Math.max(5 * count, 20);
  const limit = Math.max(15 * count, want + 6 * count);
  const passed = [];
  const reserve = [];
  let tries = 0;
  while (passed.length < want && tries < limit) {
    const index = tries++;
    const g = make(index);
    if (!isGenome(g)) continue;
    const judged = judgeIdea(g, chordFor);
    const { part, events, notes } = judged;
    const print = ideaPrint(notes);
    const sim = maxSim(print, keptPrints);
    // A chord rhythm's groove score serves both its checks and its score.
    const groove = ideaKind(part) === 'rhythm' ? grooveScore(part, notes) : null;
    const issues = ideaIssues(part, ideaStats(part, notes, events, groove));
    // Only what the choice reads is kept: a fill turns away hundreds of
    // candidates, and holding their events and notes to the end made the
    // collector copy them again and again.
    const c = { index, g, part, print, sim, digest: undefined };
    if (issues.length) {
      why[issues[0]]++;
      c.badness = issues.length + sim;
      reserve.push(c);
    } else if (sim > simMax) {
      why.similar++;
      c.badness = sim;
      reserve.push(c);
    } else {
      c.score = ideaScore(part, notes, chordFor, groove).score;
      c.tag = ideaTag(part);
      c.pattern = ideaKind(part) === 'pattern';
      c.feel = part.feel;
      c.order = c.pattern ? part.sq.pat : undefined;
      if (typeof onChosen === 'function') c.digest = digest(part, notes);
      passed.push(c);
    }
  }

  let surprise = 0.5;
  if (passed.length) {
    surprise = 0;
    for (const c of passed) surprise += Number(c.part.surprise) || 0;
    surprise /= passed.length;
  }
  const lambda = 0.6 + 0.6 * surprise;

  // Greedy choice; each candidate's sim is kept as its highest similarity to
  // every kept and chosen print.
  const chosen = [];
  const tags = new Map();
  const feels = new Map();
  const orders = new Map();
  while (chosen.length < count) {
    let best = null;
    let bestValue = -Infinity;
    for (const c of passed) {
      if (c.chosen || c.sim > simMax) continue;
      let value = c.score - lambda * Math.max(0, c.sim - 0.25) - 0.04 * (tags.get(c.tag) || 0);
      if (c.pattern) value -= 0.05 * ((feels.get(c.feel) || 0) + (orders.get(c.order) || 0));
      if (value > bestValue) {
        best = c;
        bestValue = value;
      }
    }
    if (!best) break;
    best.chosen = true;
    chosen.push(best);
    bump(tags, best.tag);
    if (best.pattern) {
      bump(feels, best.feel);
      bump(orders, best.order);
    }
    for (const c of passed) {
      // One already too similar can no longer be chosen: its highest
      // similarity is needed only if the reserve must fill in (below).
      if (c.chosen || c.sim > simMax) continue;
      const s = similarity(c.print, best.print);
      if (s > c.sim) c.sim = s;
    }
  }
  if (chosen.length < count) {
    for (const c of passed) if (!c.chosen && c.sim > simMax) c.sim = Math.max(c.sim, maxSim(c.print, chosen.map((x) => x.print)));
  }

  for (const c of passed) {
    if (c.chosen) continue;
    if (chosen.length < count && c.sim > simMax) why.similar++;
    c.badness = c.sim;
    reserve.push(c);
  }

  // Still short: the least bad of the rest, never the very same idea twice
  // while anything else is left.
  if (chosen.length < count) {
    const sorted = stableSortBy(reserve, (c) => c.badness);
    const prints = [...keptPrints, ...chosen.map((c) => c.print)];
    for (const c of sorted) {
      if (chosen.length >= count) break;
      if (maxSim(c.print, prints) < SAME_IDEA) {
        c.taken = true;
        chosen.push(c);
        prints.push(c.print);
      }
    }
    for (const c of sorted) {
      if (chosen.length >= count) break;
      if (!c.taken) chosen.push(c);
    }
  }

  if (typeof onChosen === 'function') {
    for (const c of chosen) if (c.digest !== undefined) onChosen(c.g, c.digest);
  }
  return { gs: chosen.map((c) => c.g), why, tries, pool: passed.length };
}
