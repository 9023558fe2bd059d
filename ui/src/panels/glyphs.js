// The small bar pictures on the Character and chord-player buttons: 64 × 16,
// one bar a step of a sixteen-step bar.

import { playerOf } from '../gen/players.js';

const CHAR_BARS = Object.freeze({
  Pulse: Array.from({ length: 16 }, (_, i) => [i, [1, 0.5, 0.7, 0.5][i % 4]]),
  Flow: [[0, 0.9, 3.6], [4, 0.7, 3.6], [8, 0.9, 3.6], [12, 0.6, 3.6]],
  Bounce: [[0, 0.7], [2, 1], [3, 0.4], [6, 1], [7, 0.5], [10, 1], [11, 0.4], [14, 1]],
  Broken: [[0, 1], [3, 0.6], [4, 0.5], [9, 0.9], [14, 0.6]],
  Wild: [[0, 0.6], [1, 1], [3, 0.3], [5, 0.9], [6, 0.4], [8, 1], [9, 0.7], [11, 0.3], [12, 0.9], [13, 0.5], [15, 1]],
});

const LETTER_H = Object.freeze({ X: 1, B: 0.95, D: 0.9, x: 0.75, b: 0.55, t: 0.6, U: 0.45, g: 0.3 });

const r3 = (v) => Math.round(v * 1000) / 1000;
const bar = (x, h, w) => ({ x, y: r3(16 - 15 * h), w: r3(w), h: r3(15 * h) });

/** A Character's bars: { x, y, w, h } in the 64 × 16 picture. */
export function charBars(name) {
  const rows = CHAR_BARS[name] || CHAR_BARS.Pulse;
  return rows.map(([step, h, w = 0.7]) => bar(step * 4, h, 4 * w - 1));
}

/** A player's bars, from the first bar template of its style. */
export function playerBars(style) {
  const out = [];
  const t = playerOf(style).t[0];
  for (let i = 0; i < 16 && i < t.length; i++) {
    const h = LETTER_H[t[i]];
    if (h !== undefined) out.push(bar(i * 4, h, 3));
  }
  return out;
}

const SVG = 'http://www.w3.org/2000/svg';
const r2 = (x) => Math.round(x * 100) / 100;

/** The picture of `bars` as an SVG element of `doc`, drawn in the text colour. */
export function glyphSvg(doc, bars) {
  const svg = doc.createElementNS(SVG, 'svg');
  svg.setAttribute('viewBox', '0 0 64 16');
  svg.setAttribute('width', '64');
  svg.setAttribute('height', '16');
  svg.setAttribute('aria-hidden', 'true');
  svg.classList.add('glyph');
  for (const b of bars) {
    const r = doc.createElementNS(SVG, 'rect');
    r.setAttribute('x', String(r2(b.x)));
    r.setAttribute('y', String(r2(b.y)));
    r.setAttribute('width', String(r2(b.w)));
    r.setAttribute('height', String(r2(b.h)));
    r.setAttribute('rx', '0.9');
    svg.append(r);
  }
  return svg;
}
