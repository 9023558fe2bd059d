// Note edits of an idea: deleted notes and changed velocities and lengths,
// stored as changes to the idea's events (keyed by event number) so an edited
// idea still follows new chords, and carried into the song sections made from
// the card by note identities worked out from the idea alone (never from the
// chords, which the processor may hear and the page never see).
//
// Exported (signatures kept stable; `speed` is the page-wide speed, 1 when unset):
//   gSig(g, speed) -> text                 signature of a genome at a speed
//   edOk(g, speed) -> bool                 the genome's edits apply at this speed
//   edCount(g, speed) -> number            edits in force (0 when they rest)
//   applyEd(events, g, speed) -> events    numbers every event (`_i`), applies the edits
//   realizeIdx(events, chordFor, range, liveState) -> notes   realisation keeping `_i`
//   tagIdx(notes, events, chordFor, range, liveState) -> notes  numbers copied when both agree
//   tagRender(g, ref) -> events            render with source labels (`src`), ref a genome or null
//   noteIds(g, ref, speed) -> [id text]    one per rendered event, '' where unknown
//   idsOf(tagged, plain) -> [id text]      the id rule over two renderings of one genome
//   secEd(sectionEvents, g, sectionGenome, speed) -> events   the card's edits on a section
//   withEdit(g, speed, change) -> genome   a copy with one change made (change(ed) edits the record)
//   mendEd(g) -> genome                    a stored genome with a sound edit record
//
// An edit record `ed` is { sig, del: [n], vel: { n: 1..127 }, dur: { n: ticks } }.

import { fnv1a } from './hash.js';
import { isObj } from './helpers.js';
import { clamp, round } from './math.js';
import { SPEEDS } from './time.js';
import { makeRender, STANDARD_LAYERS, render } from './render.js';
import { applyFx } from './fxLayer.js';
import { pfApply } from './playerFeel.js';
import { mixRender } from './mixLayer.js';
import { realizeIdea } from './realizeLayer.js';
import { triCode } from './events.js';

export const VEL_LO = 1;
export const VEL_HI = 127;
export const DUR_LO = 10;
export const DUR_HI = 3840;

const speedOf = (speed) => (SPEEDS.includes(speed) ? speed : 1);
const own = (o, k) => Object.prototype.hasOwnProperty.call(o, k);

/** The genome as the card renders it at the page-wide speed (as the card cache does). */
const atPage = (g, speed) => {
  const sp = speedOf(speed);
  return sp !== 1 && isObj(g) ? { ...g, speed: sp } : g;
};

// ---- signature -------------------------------------------------------------------------

function sortedJson(v) {
  if (Array.isArray(v)) return `[${v.map((x) => (x === undefined ? 'null' : sortedJson(x))).join(',')}]`;
  if (isObj(v)) {
    const parts = [];
    for (const k of Object.keys(v).sort()) {
      if (v[k] === undefined || typeof v[k] === 'function') continue;
      parts.push(`${JSON.stringify(k)}:${sortedJson(v[k])}`);
    }
    return `{${parts.join(',')}}`;
  }
  const t = JSON.stringify(v);
  return t === undefined ? 'null' : t;
}

/** The signature of the genome the edits belong to: everything but edits, name and voicing switch, and the speed. */
export function gSig(g, speed = 1) {
  const rest = {};
  if (isObj(g)) for (const k of Object.keys(g)) if (k !== 'ed' && k !== 'name' && k !== 'vl') rest[k] = g[k];
  return fnv1a(`${sortedJson(rest)}|${speedOf(speed)}`).toString(36);
}

/** Whether the genome's edits apply at this speed. */
export function edOk(g, speed = 1) {
  return isObj(g) && isObj(g.ed) && typeof g.ed.sig === 'string' && g.ed.sig === gSig(g, speed);
}

const delList = (ed) => (Array.isArray(ed.del) ? ed.del : []);
const mapOf = (v) => (isObj(v) ? v : {});

/** Deleted events plus velocity and length entries; 0 while the edits rest. */
export function edCount(g, speed = 1) {
  if (!edOk(g, speed)) return 0;
  return delList(g.ed).length + Object.keys(mapOf(g.ed.vel)).length + Object.keys(mapOf(g.ed.dur)).length;
}

// ---- numbers on events and notes -------------------------------------------------------

/** Sets the hidden event number (never part of stored or sent JSON). */
export function setIdx(o, i) {
  Object.defineProperty(o, '_i', { value: i, enumerable: false, writable: true, configurable: true });
  return o;
}

/**
 * The card's events with its edits: every event numbered by its place in the
 * list as rendered; deleted ones dropped, edited ones copied with their new
 * velocity or length. The list comes back unchanged (but numbered) while the
 * edits rest.
 */
export function applyEd(events, g, speed = 1) {
  const list = Array.isArray(events) ? events : [];
  list.forEach((e, i) => setIdx(e, i));
  if (!edOk(g, speed)) return list;
  const del = new Set(delList(g.ed));
  const vel = mapOf(g.ed.vel);
  const dur = mapOf(g.ed.dur);
  const out = [];
  list.forEach((e, i) => {
    if (del.has(i)) return;
    const v = own(vel, i) ? vel[i] : undefined;
    const d = own(dur, i) ? dur[i] : undefined;
    if (v === undefined && d === undefined) {
      out.push(e);
      return;
    }
    const c = { ...e };
    if (v !== undefined) c.vel = v;
    if (d !== undefined) c.dur = d;
    out.push(setIdx(c, i));
  });
  return out;
}

const whole = (x) => {
  const n = Math.trunc(Number(x));
  return Number.isFinite(n) ? n : 0;
};

/**
 * The notes of numbered events, realised exactly as the card realises them
 * (through every realisation layer) but keeping each note's event number.
 * Velocity plays no part in choosing pitches or octaves, so each event
 * travels with its list place in the velocity and gets its own back after.
 */
export function realizeIdx(events, chordFor, range, liveState = null) {
  const list = Array.isArray(events) ? events : [];
  const marked = list.map((e, k) => ({ ...e, vel: k + 1 }));
  const notes = realizeIdea(marked, chordFor, range, liveState);
  return notes.map((n) => {
    const e = list[n.vel - 1];
    const out = { ...n, vel: whole(e && e.vel) };
    return e && Number.isInteger(e._i) ? setIdx(out, e._i) : out;
  });
}

/**
 * Numbers the card's notes: copied from the twin realisation only when both
 * lists agree note for note in start, pitch and length and every note has a
 * number; otherwise the notes stay unnumbered (and cannot be edited).
 */
export function tagIdx(notes, events, chordFor, range, liveState = null) {
  if (!Array.isArray(notes)) return notes;
  const twin = realizeIdx(events, chordFor, range, liveState);
  const agree = twin.length === notes.length && twin.every((t, k) => {
    const n = notes[k];
    return n && Number.isInteger(t._i) && t.tick === n.tick && t.pitch === n.pitch && t.dur === n.dur;
  });
  for (let k = 0; k < notes.length; k++) if (notes[k]) setIdx(notes[k], agree ? twin[k]._i : undefined);
  return notes;
}

// ---- note identities for song sections -------------------------------------------------

// One labelled rendering at a time: the layers below label the raw events
// (the events before effects and player feel) the first time they see them.
let cur = null;

function labelRaw(events) {
  if (!cur || cur.done) return events;
  cur.done = true;
  const seen = new Map();
  for (const e of events) {
    const key = `${cur.prefix}${e.bar}|${e.t}|${e.k}|${e.oct}`;
    const n = (seen.get(key) || 0) + 1;
    seen.set(key, n);
    e.src = `${key}#${n}`;
    cur.raw.push({ id: e.src, key3: `${cur.prefix}${e.bar}|${e.t}|${e.k}` });
  }
  return events;
}

function renderPartLabelled(renderPart, part, prefix) {
  const saved = cur;
  cur = { done: false, prefix, raw: [] };
  try {
    const events = labelRaw(renderPart(part));
    saved.raw.push(...cur.raw);
    return events;
  } finally {
    cur = saved;
  }
}

const labelled = makeRender({
  ...STANDARD_LAYERS,
  fx: (g, events) => applyFx(g, labelRaw(events)),
  playerFeel: (g, events) => pfApply(g, labelRaw(events)),
  mix: (g, renderPart) => {
    let calls = 0;
    const first = isObj(g.a) ? 'a:' : 'c:';
    const events = mixRender(g, (part) => renderPartLabelled(renderPart, part, calls++ === 0 ? first : 'c:'));
    // Each part labelled its own raw events.
    if (cur) cur.done = true;
    return events;
  },
});

/** The labelled rendering and its raw events [{ id, key3 }]. */
function renderLabelled(g) {
  const saved = cur;
  cur = { done: false, prefix: '', raw: [] };
  try {
    const events = labelRaw(labelled(g));
    return { events, raw: cur.raw };
  } finally {
    cur = saved;
  }
}

/**
 * The genome rendered (at its own speed) with each event's source label `src`:
 * the id of the raw event it came from ("<bar>|<step tick>|<chord tone>|<octave>#<n>",
 * with "a:" or "c:" before it for the parts of an Arp + Chords idea). With a
 * reference genome, an id the reference lacks is matched to the reference's
 * only event of its bar, tick and chord tone when the genome too has only one
 * (the same note moved to another octave), once; any other is labelled "new".
 */
export function tagRender(g, ref = null) {
  const { events, raw } = renderLabelled(g);
  if (!ref) return events;
  return relabel(events, raw, renderLabelled(ref).raw);
}

/** The octave re-match of labelled events against a reference's raw events. */
function relabel(events, raw, refRaw) {
  const refIds = new Set(refRaw.map((r) => r.id));
  const count = (list) => {
    const m = new Map();
    for (const r of list) {
      const ids = m.get(r.key3);
      if (ids) ids.push(r.id);
      else m.set(r.key3, [r.id]);
    }
    return m;
  };
  const refBy = count(refRaw);
  const ownBy = count(raw);
  const claimed = new Set(raw.filter((r) => refIds.has(r.id)).map((r) => r.id));
  const rename = new Map();
  for (const r of raw) {
    if (refIds.has(r.id)) continue;
    const cand = refBy.get(r.key3);
    if (cand && cand.length === 1 && ownBy.get(r.key3).length === 1 && !claimed.has(cand[0])) {
      claimed.add(cand[0]);
      rename.set(r.id, cand[0]);
    } else rename.set(r.id, 'new');
  }
  for (const e of events) if (rename.has(e.src)) e.src = rename.get(e.src);
  return events;
}

// The card's side of carrying edits into its sections, kept for the last card
// asked about: a song asks for its five sections one after another.
let cardMemo = null;
function cardSide(g, speed) {
  const key = `${speedOf(speed)}|${JSON.stringify(g)}`;
  if (cardMemo && cardMemo.key === key) return cardMemo;
  const gs = atPage(g, speed);
  const plain = render(gs);
  const { events, raw } = renderLabelled(gs);
  cardMemo = { key, events: plain, ids: idsOf(events, plain), raw };
  return cardMemo;
}

const SAME_FIELDS = ['t', 'k', 'oct', 'vel', 'dur', 'off'];

/**
 * The note id of each event the genome renders at the page-wide speed: its
 * source label, "@" and its own tick. Every id is empty when the labelled
 * rendering differs from the plain one; an id found twice is emptied (two
 * notes that cannot be told apart take no edit).
 */
export function noteIds(g, ref = null, speed = 1) {
  if (!ref) return cardSide(g, speed).ids.slice();
  const gs = atPage(g, speed);
  const plain = render(gs);
  const { events, raw } = renderLabelled(gs);
  return idsOf(relabel(events, raw, cardSide(ref, speed).raw), plain);
}

/**
 * Note ids from a labelled and a plain rendering of one genome: all empty
 * unless both agree event for event; an id found twice is emptied.
 */
export function idsOf(tagged, plain) {
  const agree = tagged.length === plain.length
    && tagged.every((e, k) => SAME_FIELDS.every((f) => e[f] === plain[k][f]));
  if (!agree) return plain.map(() => '');
  const ids = tagged.map((e) => (typeof e.src === 'string' ? `${e.src}@${e.t}` : ''));
  const seen = new Map();
  for (const id of ids) seen.set(id, (seen.get(id) || 0) + 1);
  return ids.map((id) => (seen.get(id) > 1 ? '' : id));
}

const flags = (e) => [!!e.ant, Math.sign(whole(e.pass)), !!e.resolve, triCode(e.tri), !!e.fix].join();

/**
 * A section's events with the card's edits on the same notes: a deleted note
 * dropped, a velocity or length scaled by edited / original. An edit whose
 * note the section lacks, or holds with other flags (anticipation, passing
 * step, resolve, triad count, fixed), changes nothing. `sectionEvents` are the
 * section genome's events as rendered at the speed, in order (velocities may
 * be scaled); anything else comes back unchanged.
 */
export function secEd(sectionEvents, g, sectionGenome, speed = 1) {
  const list = Array.isArray(sectionEvents) ? sectionEvents : [];
  if (!edOk(g, speed) || !list.length) return list.slice();
  const ed = g.ed;
  const edited = new Set([...delList(ed), ...Object.keys(mapOf(ed.vel)).map(Number), ...Object.keys(mapOf(ed.dur)).map(Number)]);
  const card = cardSide(g, speed);
  const cardEvents = card.events;
  const cardIds = card.ids;
  const secIds = noteIds(sectionGenome, g, speed);
  if (secIds.length !== list.length) return list.slice();
  const at = new Map();
  secIds.forEach((id, j) => { if (id) at.set(id, j); });
  const drop = new Set();
  const changed = new Map();
  const del = new Set(delList(ed));
  for (const n of edited) {
    const id = cardIds[n];
    const j = id ? at.get(id) : undefined;
    const orig = cardEvents[n];
    if (j === undefined || !orig || flags(orig) !== flags(list[j])) continue;
    if (del.has(n)) {
      drop.add(j);
      continue;
    }
    const c = changed.get(j) || { ...list[j] };
    if (own(mapOf(ed.vel), n)) c.vel = clamp(round((whole(list[j].vel) * ed.vel[n]) / Math.max(1, whole(orig.vel))), VEL_LO, VEL_HI);
    if (own(mapOf(ed.dur), n)) c.dur = Math.max(DUR_LO, round((whole(list[j].dur) * ed.dur[n]) / Math.max(1, whole(orig.dur))));
    changed.set(j, c);
  }
  const out = [];
  list.forEach((e, j) => {
    if (!drop.has(j)) out.push(changed.get(j) || e);
  });
  return out;
}

// ---- changing and mending records ------------------------------------------------------

const emptyEd = (ed) => !delList(ed).length && !Object.keys(mapOf(ed.vel)).length && !Object.keys(mapOf(ed.dur)).length;

/**
 * A copy of the genome with one change: a fresh record with the current
 * signature and copies of the edits that apply (none while they rest) is
 * handed to change(ed), which edits it in place; an empty record leaves the
 * copy without `ed`.
 */
export function withEdit(g, speed, change) {
  const ok = edOk(g, speed);
  const ed = {
    sig: gSig(g, speed),
    del: ok ? delList(g.ed).slice() : [],
    vel: ok ? { ...mapOf(g.ed.vel) } : {},
    dur: ok ? { ...mapOf(g.ed.dur) } : {},
  };
  if (typeof change === 'function') change(ed);
  const out = { ...g };
  if (emptyEd(ed)) delete out.ed;
  else out.ed = ed;
  return out;
}

/** The event count the genome renders at the speed its record was made at, or -1 when none matches. */
function renderedLength(g) {
  for (const sp of SPEEDS) if (g.ed.sig === gSig(g, sp)) return render(atPage(g, sp)).length;
  return -1;
}

const eventNo = (len) => (k) => {
  const n = typeof k === 'number' ? k : /^\d+$/.test(String(k)) ? Number(k) : NaN;
  return Number.isInteger(n) && n >= 0 && (len < 0 || n < len) ? n : -1;
};

function mendMap(v, no, lo, hi) {
  const out = {};
  if (!isObj(v)) return out;
  for (const k of Object.keys(v)) {
    const n = no(k);
    const x = typeof v[k] === 'number' ? v[k] : typeof v[k] === 'string' && v[k].trim() !== '' ? Number(v[k]) : NaN;
    if (n < 0 || !Number.isFinite(x)) continue;
    out[n] = clamp(round(x), lo, hi);
  }
  return out;
}

/**
 * A stored genome (from a project, a preset or a Loved file) with a sound
 * edit record: deletions that are not numbers of its rendered events dropped,
 * velocities brought into 1..127 and lengths into 10..3840 (others dropped),
 * a signature that is no text dropped, and a record that is no object or
 * holds no edit removed. Returns the genome itself when nothing needed mending.
 */
export function mendEd(g) {
  if (!isObj(g) || !own(g, 'ed')) return g;
  const out = { ...g };
  const ed = g.ed;
  if (!isObj(ed)) {
    delete out.ed;
    return out;
  }
  const sig = typeof ed.sig === 'string' ? ed.sig : undefined;
  const len = sig === undefined ? -1 : renderedLength({ ...g, ed: { sig } });
  const no = eventNo(len);
  const del = [];
  for (const k of Array.isArray(ed.del) ? ed.del : []) {
    const n = typeof k === 'number' ? no(k) : -1;
    if (n >= 0 && !del.includes(n)) del.push(n);
  }
  const mended = { del, vel: mendMap(ed.vel, no, VEL_LO, VEL_HI), dur: mendMap(ed.dur, no, DUR_LO, DUR_HI) };
  if (sig !== undefined) mended.sig = sig;
  if (emptyEd(mended)) delete out.ed;
  else out.ed = { sig: mended.sig, del: mended.del, vel: mended.vel, dur: mended.dur };
  if (out.ed && out.ed.sig === undefined) delete out.ed.sig;
  if (JSON.stringify(out) === JSON.stringify(g)) return g;
  return out;
}
