// The Undo history of the cards: at most twenty steps, emptied on every tab
// switch. An entry holds the open tab's cards, selection, playing card and
// picked section, and the other tabs' stored cards; actions that change a
// card in place or heart it themselves also record the cards they left
// (`after`), so Undo can tell a heart given since then from one it gave.

import { PAGES, storedCard } from './state.js';

export const UNDO_LIMIT = 20;

const copyCards = (cards) => (Array.isArray(cards) ? cards.map(storedCard) : []);
const copyTab = (d) => ({ slots: copyCards(d.slots), sel: d.sel | 0, playing: d.playing | 0, secK: String(d.secK || '') });
const sameIdea = (a, b) => a !== null && a !== undefined && JSON.stringify(a) === JSON.stringify(b);

/** The history itself: push drops the oldest entry beyond the limit. */
export function makeUndo(limit = UNDO_LIMIT) {
  const list = [];
  return {
    push(entry) {
      list.push(entry);
      while (list.length > limit) list.shift();
      return entry;
    },
    pop: () => list.pop() || null,
    last: () => list[list.length - 1] || null,
    clear() {
      list.length = 0;
    },
    get size() {
      return list.length;
    },
  };
}

/** An entry of the cards as they stand now. */
export function snapshot(S) {
  const others = {};
  const data = S.pagesData && typeof S.pagesData === 'object' ? S.pagesData : {};
  for (const p of PAGES) {
    if (p === S.page) continue;
    others[p] = data[p] && Array.isArray(data[p].slots) ? copyTab(data[p]) : null;
  }
  return { page: S.page, slots: copyCards(S.slots), sel: S.sel, playing: S.playing, secK: String(S.secK || ''), others };
}

/** Records the cards as an in-place action left them. */
export function setAfter(entry, S) {
  if (entry) entry.after = copyCards(S.slots);
}

/**
 * Puts an entry's cards back into S. A card hearted since the action (not
 * by the action itself) is never replaced; a card that comes back keeps a
 * heart given to that same idea since. Returns the indexes of the cards
 * that came back.
 */
export function restore(S, entry) {
  const sameTab = entry.page === S.page;
  if (sameTab) {
    if (!S.pagesData || typeof S.pagesData !== 'object') S.pagesData = {};
    for (const p of Object.keys(entry.others || {})) {
      const d = entry.others[p];
      if (d) S.pagesData[p] = copyTab(d);
      else delete S.pagesData[p];
    }
  }
  const back = [];
  S.slots = entry.slots.map((then, i) => {
    const now = storedCard(S.slots && S.slots[i]);
    const after = entry.after ? entry.after[i] : null;
    const same = sameIdea(now.g, then.g);
    const heartedByAction = after && after.locked && sameIdea(after.g, now.g);
    if (now.locked && !same && !heartedByAction) return now;
    back.push(i);
    return { g: then.g, locked: then.locked || (now.locked && same) };
  });
  S.sel = entry.sel;
  S.playing = entry.playing;
  if (sameTab) S.secK = entry.secK;
  return back;
}
