// The data of the "sync" message: everything the processor needs to play the
// eight cards of the open tab with the window closed.

import { toRows } from './gen/events.js';
import { clampRange } from './gen/realize.js';
import { majorKeyMask } from './gen/keys.js';
import { hasPartMarks, mixParts } from './cardPlay.js';

const noteRows = (notes) => (notes || []).map((n) => [n.tick, n.dur, n.pitch, n.vel]);

/** Voice leading applies when an event asks for it and none is fixed in its octave. */
const leads = (ev) => (ev.some((e) => e.vl) && !ev.some((e) => e.fix) ? 1 : 0);

/** One slot of the message: rows, range and switches of a card, and its finished notes. */
export function slotData(g, ev, notes) {
  const prog = noteRows(notes);
  if (hasPartMarks(ev)) {
    const p = mixParts(ev);
    return {
      range: p.range, vl: leads(p.arp), shift: p.shift, ev: toRows(p.arp), range2: p.range2, ev2: toRows(p.chords), prog,
    };
  }
  return { range: clampRange(g && g.range), vl: leads(ev), ev: toRows(ev), prog };
}

const MODES = { prog: 'prog', cap: 'cap' };

/**
 * The message data. `cards` holds each card's { g, ev, notes } as it is to
 * play (cardPlay), `ui` the state's text (stateJson).
 */
export function syncData(S, cards, ui) {
  const keyOv = Number.isInteger(S.keyOv) && S.keyOv >= 0 && S.keyOv <= 11 ? S.keyOv : -1;
  const cap = S.cap && typeof S.cap === 'object' ? S.cap : null;
  return {
    ui,
    keyOverride: keyOv < 0 ? 0 : majorKeyMask(keyOv),
    playing: S.playing,
    mode: MODES[S.src] || 'follow',
    anchor: S.src === 'cap' && cap && cap.host && Number.isFinite(Number(cap.start)) ? Math.max(0, Math.trunc(Number(cap.start))) : 0,
    latch: !!S.latch,
    thru: !!S.thru,
    thruLevel: S.thruLvl === undefined ? 1 : S.thruLvl,
    syncAudition: S.syncAud !== false,
    slots: cards.map((c) => slotData(c.g, c.ev, c.notes)),
  };
}
