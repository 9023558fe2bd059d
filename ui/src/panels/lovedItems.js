// Loved favourites without the page: item records, ids, the browser copy and the plan
// for a hearted card's automatic copy. The panel and the hearts call these.

import { fnv1aHex } from '../gen/hash.js';
import { clone } from '../gen/math.js';
import { isObj } from '../gen/helpers.js';
import { mendEd } from '../gen/noteEdit.js';
import { LOVED_KEY } from '../state.js';


export const LOVED_VERSION = 1;
/** Suffixes of automatic copies, by what changed. */
export const SUFFIX = { edited: ' (edited)', vlOn: ' (voicing on)', vlOff: ' (voicing off)' };

/** The idea id: FNV-1a of the genome's JSON text. */
export const ideaId = (g) => fnv1aHex(JSON.stringify(g));

/** The genome without its note edits. */
export function baseIdea(g) {
  const b = { ...g };
  delete b.ed;
  return b;
}

/** The id of the genome without note edits and voicing switch: one idea, however shown. */
export function coreId(g) {
  const c = baseIdea(g);
  delete c.vl;
  return ideaId(c);
}

export const hasEdits = (g) => {
  const ed = isObj(g) ? g.ed : null;
  if (!isObj(ed)) return false;
  const n = (v) => (Array.isArray(v) ? v.length : isObj(v) ? Object.keys(v).length : 0);
  return n(ed.del) + n(ed.vel) + n(ed.dur) > 0;
};

/** The key of a card slot in `S.edLoved`. */
export const edLovedKey = (tab, slot) => `${tab || 'arp'}#${slot}`;
const SLOT_KEY = /^[a-z]+#\d+$/;

/** The name the native store files a favourite under, by kind. */
export function saveName(name, kind) {
  const part = kind === 'rhythm' ? 'Chords' : kind === 'mix' ? 'Arp+Chords' : 'Arp';
  return `${name} - ${part}`;
}

/** Year-month-day in UTC. */
export function dayText(date) {
  const p = (n, w) => String(n).padStart(w, '0');
  return `${p(date.getUTCFullYear(), 4)}-${p(date.getUTCMonth() + 1, 2)}-${p(date.getUTCDate(), 2)}`;
}

/** A Loved item as the page stores and sends it. */
export function makeItem({ g, name, kind, label, speed, bpm, chords, mid, auto, date }) {
  const item = {
    v: LOVED_VERSION,
    id: ideaId(g),
    n: String(name ?? ''),
    kind: kind === 'rhythm' || kind === 'mix' ? kind : 'arp',
    label: String(label ?? ''),
    speed: Number.isFinite(speed) && speed > 0 ? speed : 1,
    bpm: Number.isFinite(bpm) ? bpm : 120,
    chords: (Array.isArray(chords) ? chords : []).slice(0, 8).map(String),
    date: dayText(date || new Date()),
    g: clone(g),
    mid: typeof mid === 'string' ? mid : '',
  };
  if (auto) item.auto = 1;
  return item;
}

/** The items of a "loved" message or a stored list: each needs a text id and a genome. */
export function lovedItemsFrom(items) {
  if (!Array.isArray(items)) return [];
  return items.filter((it) => isObj(it) && typeof it.id === 'string' && it.id !== '' && isObj(it.g))
    .map((it) => {
      // A Loved file's note edits are mended like a project's; the item keeps its id.
      const g = mendEd(it.g);
      return g === it.g ? it : { ...it, g };
    });
}

/** The list at the front of which a new item goes, unless one with its id is there. */
export function addLoved(list, item) {
  if (list.some((it) => it.id === item.id)) return list;
  return [item, ...list];
}

export function loadBrowserLoved(storage) {
  try {
    return lovedItemsFrom(JSON.parse(storage.getItem(LOVED_KEY) || '[]'));
  } catch {
    return [];
  }
}

/** Writes the whole list; false when the browser is out of room (the stored copy stays). */
export function storeBrowserLoved(storage, list) {
  try {
    storage.setItem(LOVED_KEY, JSON.stringify(list));
    return true;
  } catch {
    return false;
  }
}

/** The same genome in the other voicing state. */
function otherVoicing(g) {
  const o = baseIdea(g);
  if (o.vl) delete o.vl;
  else o.vl = 1;
  return o;
}

/**
 * What one hearted card's automatic copy needs after a change.
 * card: { key, g, hearted }; edLoved: `S.edLoved`; loved: the items; otherCards: the
 * genomes of every other card (all tabs). Returns the new map, the ids to remove from
 * Loved and, when a copy is to be saved, its suffix. Entries the user hearted are
 * never removed.
 */
export function planLovedSync({ card, edLoved, loved, otherCards = [] }) {
  const map = {};
  for (const [k, v] of Object.entries(isObj(edLoved) ? edLoved : {})) {
    if (SLOT_KEY.test(k) && isObj(v) && typeof v.core === 'string' && typeof v.id === 'string') map[k] = v;
  }
  const id = ideaId(card.g);
  const core = coreId(card.g);
  const byId = (x) => loved.find((it) => it.id === x);
  const remove = [];

  let tracked = map[card.key];
  if (tracked && tracked.core !== core) {
    delete map[card.key];
    tracked = null;
  }
  if (tracked && tracked.id !== id) {
    const copy = byId(tracked.id);
    const shown = otherCards.some((g) => ideaId(g) === tracked.id);
    if (copy && copy.auto === 1 && !shown) remove.push(tracked.id);
    delete map[card.key];
    tracked = null;
  }

  let save = null;
  if (card.hearted && !byId(id)) {
    const edited = hasEdits(card.g);
    const plainOther = !edited && byId(ideaId(otherVoicing(card.g)));
    if (edited || plainOther) {
      save = { suffix: edited ? SUFFIX.edited : card.g.vl ? SUFFIX.vlOn : SUFFIX.vlOff };
      map[card.key] = { core, id };
    }
  } else if (card.hearted && !tracked) {
    const copy = byId(id);
    const takenBy = Object.values(map).some((v) => v.id === id);
    if (copy && copy.auto === 1 && !takenBy) map[card.key] = { core, id };
  }
  return { edLoved: map, remove, save };
}
