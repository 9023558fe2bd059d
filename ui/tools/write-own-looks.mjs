// Writes ui/src/styles/looks-tokens.css, the colour tokens of the page's own
// looks, from each look's few key colours:  node ui/tools/write-own-looks.mjs
//
// The frame, recessed panels, lines and the display are derived from the key
// colours; every colour used as text (the accent, the five Character colours
// and the muted text) gets an "-ink" variant moved towards the text colour
// until it reads at 4.8:1 or more on every surface of its look.
import { writeFileSync } from 'node:fs';
import { LOOKS, tokensOf, plugGlow } from './own-looks.mjs';

const lines = [
  '/* Written by ui/tools/write-own-looks.mjs from its table of looks: edit the table, not this file. */',
];
for (const look of LOOKS) {
  const t = tokensOf(look);
  const sel = look.id === 'night' ? ':root, html[data-skin="night"]' : `html[data-skin="${look.id}"]`;
  const body = Object.entries(t).map(([k, v]) => `--${k}: ${v};`).join(' ');
  lines.push(`${sel} { color-scheme: ${look.scheme}; ${body} }`);
}
for (const look of LOOKS) lines.push(`html.plugin[data-skin="${look.id}"] { --glow: ${plugGlow(look)}; }`);
writeFileSync(new URL('../src/styles/looks-tokens.css', import.meta.url), `${lines.join('\n')}\n`);
