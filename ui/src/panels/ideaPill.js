// The idea pill in the plug-in's header and the "Selected" heading: the
// selected card's number, name and kind; the pill's arrows step through the
// eight cards, going round.

import { CARDS, charLabel } from '../state.js';

/** ctx: { doc, S, select(i) } */
export function makeIdeaPill(ctx) {
  const { doc, S } = ctx;
  const $ = (id) => doc.getElementById(id);

  function update() {
    const slot = S.slots[S.sel];
    const g = slot && slot.g && typeof slot.g === 'object' ? slot.g : null;
    const name = g && g.name ? String(g.name) : '—';
    if ($('ideaName')) $('ideaName').textContent = name;
    if ($('ideaSub')) $('ideaSub').textContent = `Card ${S.sel + 1} · ${charLabel(g)}`;
    if ($('selNo')) $('selNo').textContent = String(S.sel + 1);
    const pill = $('ideaPill');
    if (pill) pill.title = `Selected: ${name}. The arrows select the previous or next card`;
  }

  for (const [id, step] of [['ideaPrev', -1], ['ideaNext', 1]]) {
    const b = $(id);
    if (b) b.addEventListener('click', () => ctx.select((S.sel + step + CARDS) % CARDS));
  }
  return { update };
}
