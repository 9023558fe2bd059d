// One score for any candidate: chord rhythms as grooves, arp patterns as
// accompaniment, classic cells and hooks as melodies.

import { ideaKind } from './ideaMeasures.js';
import { grooveScore } from './grooveScore.js';
import { patternScore } from './patternScore.js';
import { melodyScore } from './melodyScore.js';

/**
 * { score 0-1, parts, issues (chord rhythms) } of a realised candidate. A
 * chord rhythm's groove score of these notes may be given, worked out before.
 */
export function ideaScore(g, notes, chordFor, groove = null) {
  const kind = ideaKind(g);
  if (kind === 'rhythm') return groove || grooveScore(g, notes);
  if (kind === 'pattern') return patternScore(g, notes, chordFor);
  return melodyScore(g, notes, chordFor);
}
