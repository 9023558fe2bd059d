// The three tabs. Each keeps its own eight cards, selection, playing card
// and picked section: the open tab's are the state's own, the others wait in
// S.pagesData until their tab opens again.

import { PAGES, CARDS, storedCard } from './state.js';
import { mendCards } from './stateMend.js';

/** What the message line says when a tab opens. */
export const TAB_TEXT = Object.freeze({
  arp: '<b>Arp ideas.</b> Arpeggio patterns that play your chords.',
  rhythm: '<b>Chord rhythm.</b> Your chords chopped into grooves. Pick a style, press New ideas, drag a card onto a new instrument track.',
  mix: '<b>Arp + Chords.</b> A chord rhythm and an arp made for each other, played together. Pick the arp\'s Character and the chord player, set the balance, press New ideas.',
});

const cardIndex = (v) => (Number.isInteger(v) && v >= 0 && v < CARDS ? v : 0);

/**
 * Opens tab p: stores the open tab's cards, brings back p's or, without
 * eight stored cards, empties them and calls fill() for fresh ideas.
 * Returns false when p is already open or is no tab.
 */
export function switchTab(S, p, fill) {
  if (p === S.page || !PAGES.includes(p)) return false;
  if (!S.pagesData || typeof S.pagesData !== 'object') S.pagesData = {};
  S.pagesData[S.page] = {
    slots: (Array.isArray(S.slots) ? S.slots : []).map(storedCard),
    sel: S.sel,
    playing: S.playing,
    secK: String(S.secK || ''),
  };
  S.page = p;
  const saved = S.pagesData[p];
  const cards = saved ? mendCards(saved.slots) : null;
  if (cards) {
    S.slots = cards;
    S.sel = cardIndex(saved.sel);
    S.playing = cardIndex(saved.playing);
  } else {
    S.slots = Array.from({ length: CARDS }, () => ({ g: null, locked: false }));
    S.sel = 0;
    S.playing = 0;
    fill();
  }
  S.secK = saved && typeof saved.secK === 'string' ? saved.secK : '';
  return true;
}
