// The feel of a new idea from the Feel setting.
import { FEEL_N, FEEL_W } from './characters.js';
import { wpick } from './rng.js';

const has = (obj, key) => Object.prototype.hasOwnProperty.call(obj, key);

/**
 * A feel name given as the setting is taken as it is; "160" and "80" are
 * triplet grids; any other setting but "auto" is straight. Only "auto" draws:
 * a weighted pick over the Character's feel row (Pulse's when it has none).
 */
export function pickFeel(st, r) {
  const rate = st && st.rate !== undefined && st.rate !== null ? String(st.rate) : 'auto';
  if (has(FEEL_N, rate)) return rate;
  if (rate === '160' || rate === '80') return 'triplet';
  if (rate !== 'auto') return 'straight';
  const row = st && has(FEEL_W, st.char) ? FEEL_W[st.char] : FEEL_W.Pulse;
  const keys = Object.keys(row);
  return wpick(keys, keys.map((k) => row[k]), r);
}
