// The gravity map of an idea: where Gravity puts each onset, kept so that a
// take with its Groove locked lands its notes where the source idea did.

import { render } from './render.js';
import { pfShape, gravityChanges, onsetKeys } from './playerFeel.js';

/**
 * The stored map, or the Gravity offsets of the idea's events (rendered
 * without FX and without Gravity itself) by onset key; null without events.
 */
export function gravMapOf(g) {
  if (!g || typeof g !== 'object') return null;
  if (g.gravMap && typeof g.gravMap === 'object' && !Array.isArray(g.gravMap)) return g.gravMap;
  const plain = { ...g };
  delete plain.fx;
  delete plain.pf;
  delete plain.gravMap;
  const events = pfShape(g, render(plain));
  if (!events.length) return null;
  const change = gravityChanges(g, events);
  const map = {};
  onsetKeys(events).forEach((key, i) => {
    map[key] = change[i];
  });
  return map;
}
