// The "init" message: the editor tells a freshly loaded page (and an open
// page after the host restored a project) everything it needs. This module
// restores the page state from it; the shell shows the rest.

import { LAST_KEYS, CARDS } from './state.js';
import { CHAR_NAMES } from './gen/characters.js';
import { isObj } from './gen/helpers.js';
import { parseSaved, mergeKnown, mendCards, look21, look27, RSTYLES } from './stateMend.js';

const own = (o, k) => Object.prototype.hasOwnProperty.call(o, k);

/** "Mmm dd yyyy hh:mm:ss" becomes "Mmm dd hh:mm"; a text of another shape stays whole. */
export function shortBuild(build) {
  const text = String(build ?? '');
  const m = /^([A-Z][a-z]{2}) +(\d{1,2}) (\d{4}) (\d{2}:\d{2}):\d{2}$/.exec(text);
  return m ? `${m[1]} ${m[2]} ${m[4]}` : text;
}

/**
 * The Loved folder as shown: the home folder of a macOS or Linux account
 * ("/Users/<name>/", "/home/<name>/", root's "/root/") becomes "~/".
 */
export const shortDir = (dir) => String(dir ?? '').replace(/^\/(?:(?:Users|home)\/[^/]+|root)\//, '~/');

const emptyCards = () => Array.from({ length: CARDS }, () => ({ g: null, locked: false }));

/**
 * Restores S from an "init" message, in the order the page comes up:
 *   env.booted   the page had been restored before
 *   env.lastOn   new instances start from the last settings
 *   env.fill(seed)  fills S's open cards with new ideas
 *   env.newSeed()   a fresh seed
 * Returns { how: "ui" | "last" | "none", lastOn }.
 */
export function restoreState(S, msg, env) {
  const ui = parseSaved(msg.ui);
  const last = parseSaved(msg.last);
  let lastOn = env.lastOn;
  const lastOk = isObj(last) && last.v === 1;
  if (lastOk) lastOn = last.on !== false;

  let how = 'none';
  if (isObj(ui) && ui.v === 1 && isObj(ui.s)) {
    // The project's own page state.
    const s = ui.s;
    mergeKnown(S, s);
    look27(S, s);
    // Old projects played Chord thru at full level.
    if (!own(s, 'thruLvl')) S.thruLvl = 1;
    const cards = mendCards(s.slots);
    if (cards) S.slots = cards;
    else {
      S.slots = emptyCards();
      env.fill(env.newSeed());
    }
    how = 'ui';
  } else if (!env.booted && lastOn && lastOk && isObj(last.s)) {
    // A new instance on a track: the user's last settings, fresh ideas.
    const s = last.s;
    mergeKnown(S, s, LAST_KEYS);
    look21(S, s);
    look27(S, s);
    if (own(s, 'rStyle') && !RSTYLES.includes(s.rStyle)) S.rStyle = 'Stabs';
    if (own(s, 'char') && !CHAR_NAMES.includes(s.char)) S.char = 'Pulse';
    S.pagesData = {};
    S.slots = emptyCards();
    S.sel = 0;
    S.playing = 0;
    env.fill(env.newSeed());
    how = 'last';
  }

  // "Your song" always opens switched off; its layout stays.
  S.songOn = false;
  S.songPa = false;
  return { how, lastOn };
}
