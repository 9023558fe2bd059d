// The two settings records the generator receives, made from the page state:
// one for arp ideas, one for chord rhythms.

import { genreOf } from './gen/styles.js';

const round2 = (x) => Math.floor(Number(x) * 100 + 0.5) / 100;

/**
 * Arp settings. `fit` comes from the song-fit rule when one applies
 * (ctx.fit(S) returning undefined when none does).
 */
export function settings(S, ctx = {}) {
  const st = {
    char: S.char,
    energy: S.energy,
    human: S.human,
    surprise: S.surprise,
    colour: S.colour === undefined ? 0 : S.colour,
  };
  const fit = typeof ctx.fit === 'function' ? ctx.fit(S) : undefined;
  if (fit !== undefined) st.fit = fit;
  st.range = S.range;
  st.rate = S.rate;
  if (genreOf(S.aGenre)) st.agenre = S.aGenre;
  return st;
}

/**
 * Chord-rhythm settings. The groove of the side chain joins them only in the
 * instrument edition, with Lock or Answer chosen and a side chain that has
 * signal and at least 8 onsets.
 */
export function rSettings(S, ctx = {}) {
  const rs = {
    style: S.rStyle,
    density: S.rDensity,
    human: S.rHuman,
    sync: S.rSync,
    length: S.rLength,
    voicing: S.rVoice,
    feel: S.rFeel,
  };
  if (S.rGenre) rs.genre = S.rGenre;
  const sc = ctx.sc;
  if (ctx.inst && (S.rGroove === 'lock' || S.rGroove === 'answer') && sc && sc.signal && Number(sc.onsets) >= 8
    && Array.isArray(sc.groove)) {
    rs.groove = { mode: S.rGroove, w: sc.groove.slice(0, 32).map((x) => round2(Number(x) || 0)) };
  }
  return rs;
}
