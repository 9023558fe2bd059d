// What the side-chain line, the fix menus and the chord timeline show, as plain
// data: the panel (sideChain.js) only puts it on the page. Texts that name the
// host are written for Logic and pass through `say`.

import { SC_ROOTS, SC_CHORDS, SC_AS_HEARD, HALF_BARS, scName, closeTo, halfBarName, confWord } from './scTexts.js';

export const GROOVE_CELLS = 16;
export const MIN_ONSETS = 8;
const ROW_CELLS = 16;
export const MAX_ROWS = HALF_BARS / ROW_CELLS;
const KEY_MIN_CONF = 0.15;

const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const intIn = (v, lo, hi) => (Number.isInteger(v) && v >= lo && v <= hi ? v : -1);
const flag = (v) => v === true || v === 1;
const plural = (n, one, many) => (n === 1 ? one : many);

/** The "sc" object of a tick, every field checked; anything that is no object reads as not connected. */
export function readSc(sc) {
  const o = sc && typeof sc === 'object' && !Array.isArray(sc) ? sc : {};
  const groove = Array.isArray(o.groove) ? o.groove.map(num) : [];
  return {
    connected: flag(o.connected),
    signal: flag(o.signal),
    root: intIn(o.root, 0, 11),
    qual: intIn(o.qual, 0, 4),
    conf: num(o.conf),
    keyRoot: intIn(o.keyRoot, 0, 11),
    keyMinor: flag(o.keyMinor),
    keyConf: num(o.keyConf),
    onsets: Math.max(0, Math.trunc(num(o.onsets))),
    groove,
  };
}

/** The chord id heard now, −1 while nothing is (no signal, no root). */
export function heardNow(st) {
  return st.connected && st.signal && st.root >= 0 && st.qual >= 0 ? st.root * 5 + st.qual : -1;
}

/** Whether New ideas can lock to a groove heard on the side chain. */
export function grooveHeard(sc) {
  if (!sc) return false;
  const st = readSc(sc);
  return st.connected && st.signal && st.onsets >= MIN_ONSETS;
}

const CONF_TIP_UNSURE = "Tarovin isn't sure of this chord (another one is nearly as likely). If it's wrong, fix it with the menu next to this";
const CONF_TIP = 'How sure Tarovin is of the chord it hears on the Side Chain: sure, fair (fairly sure) or unsure (another chord is nearly as likely)';

/**
 * The side-chain line for a status and the whole-song fixes:
 *   { text, tip, bold, rest, heard, word, confTip, levels, strip }
 * `bold` and `rest` are the two parts of the text while there is a signal (bold is
 * null without); `word` is the confidence word, null while no chord is heard.
 */
export function scLine(sc, SCFIX, say = (t) => t) {
  const st = readSc(sc);
  const heard = heardNow(st);
  const levels = [];
  for (let i = 0; i < GROOVE_CELLS; i++) {
    const g = st.groove[i] ?? 0;
    levels.push(g > 0.6 ? 2 : g > 0.25 ? 1 : 0);
  }
  const strip = st.connected && st.signal && st.onsets >= MIN_ONSETS;
  if (!st.connected || !st.signal) {
    const text = st.connected ? 'Listening… no sound on the Side Chain yet.'
      : say('Not set: in Logic, pick a track in the Side Chain menu at the top of this window.');
    return { text, tip: text, bold: null, rest: '', heard: -1, word: null, confTip: '', levels, strip: false };
  }
  const fix = heard >= 0 && SCFIX.has(heard) ? SCFIX.get(heard) : -1;
  let head = heard >= 0 ? scName(heard) : '—';
  if (fix >= 0) head += ` → ${scName(fix)}`;
  let rest = '';
  if (st.keyRoot >= 0 && st.keyConf > KEY_MIN_CONF) rest += ` · key ${SC_ROOTS[st.keyRoot]} ${st.keyMinor ? 'minor' : 'major'}`;
  if (st.onsets >= MIN_ONSETS) rest += ' · groove';
  const word = heard >= 0 ? confWord(st.conf) : null;
  const text = head + rest;
  return {
    text,
    tip: `What Tarovin hears on the Side Chain (→ your fix): ${text}`,
    bold: head + (word === 'unsure' && fix < 0 ? '?' : ''),
    rest,
    heard,
    word,
    confTip: word === 'unsure' ? CONF_TIP_UNSURE : CONF_TIP,
    levels,
    strip,
  };
}

/** Every chord id but h, split into those close to h and the rest. */
function chordGroups(h) {
  const close = closeTo(h);
  const near = new Set(close);
  const all = [];
  for (let c = 0; c < SC_CHORDS; c++) if (c !== h && !near.has(c)) all.push(c);
  return { close, all };
}

const fixesText = (n) => `${n} ${plural(n, 'fix', 'fixes')}`;

/**
 * The whole-song fix menu for heard chord h: a list of { value, label } and
 * { group, options: [{ value, label }] }.
 */
export function fixMenu(h, SCFIX) {
  const { close, all } = chordGroups(h);
  const play = (c) => ({ value: String(c), label: `Play ${scName(c)}` });
  const rows = [
    { value: '', label: SCFIX.has(h) ? 'Fixed' : 'Fix…' },
    { value: '-1', label: `Play as heard (${scName(h)})` },
    { group: `Close to ${scName(h)}`, options: close.map(play) },
    { group: 'All chords', options: all.map(play) },
  ];
  if (SCFIX.size) rows.push({ value: 'clear', label: `Clear all ${fixesText(SCFIX.size)}` });
  return rows;
}

/**
 * A choice in the whole-song menu for heard chord h, applied to SCFIX (a Map it
 * changes); returns the message, or null for a value that is no choice.
 */
export function chooseFix(SCFIX, h, value) {
  if (value === 'clear') {
    SCFIX.clear();
    return 'Chord fixes cleared: Tarovin plays the chords as it hears them.';
  }
  const v = Number(value);
  if (value === '' || !Number.isInteger(v) || h < 0 || h >= SC_CHORDS) return null;
  if (v === -1) {
    SCFIX.delete(h);
    return `${scName(h)} plays as heard again.`;
  }
  if (v < 0 || v >= SC_CHORDS || v === h) return null;
  SCFIX.set(h, v);
  return `Fixed: when the Side Chain plays ${scName(h)}, Tarovin plays ${scName(v)}, for the whole song.`;
}

/** How many rows of 16 half bars the timeline needs (1 to 64). */
export function tlRowCount(HEARD, SPOT, hb) {
  let top = 15;
  for (let i = HEARD.ids.length - 1; i >= 0; i--) {
    if (HEARD.ids[i] >= 0) {
      top = Math.max(top, i);
      break;
    }
  }
  for (const k of SPOT.keys()) top = Math.max(top, k);
  if (Number.isInteger(hb) && hb >= 0) top = Math.max(top, hb);
  return Math.min(MAX_ROWS, Math.floor(top / ROW_CELLS) + 1);
}

/** The bar number that leads row r (1, 9, 17, …). */
export const rowBar = (r) => r * (ROW_CELLS / 2) + 1;

const heardAt = (HEARD, h) => (h < HEARD.ids.length ? HEARD.ids[h] : -1);

/** "<half bar>: heard <chord or nothing yet>". */
export function whereText(HEARD, h) {
  const id = heardAt(HEARD, h);
  return `${halfBarName(h)}: heard ${id >= 0 ? scName(id) : 'nothing yet'}`;
}

/**
 * Half bar h of the timeline: { name, small, cls, tip }. t holds HEARD, SPOT,
 * SCFIX, hb (the half bar playing) and pick (the one being fixed, −1 none).
 */
export function tlCell(h, t, say = (x) => x) {
  const id = heardAt(t.HEARD, h);
  const old = id >= 0 && !!t.HEARD.old[h];
  const spot = t.SPOT.has(h) ? t.SPOT.get(h) : -1;
  const whole = spot < 0 && id >= 0 && t.SCFIX.has(id) ? t.SCFIX.get(id) : -1;
  const cls = ['tlc'];
  if (id < 0) cls.push('empty');
  if (old) cls.push('old');
  if (spot >= 0) cls.push('sp');
  if (whole >= 0) cls.push('gl');
  if (h === t.hb) cls.push('now');
  if (h === t.pick) cls.push('pick');
  let tip = whereText(t.HEARD, h);
  if (old) tip += say(' (on an earlier play: not checked since Logic last started)');
  let small = '';
  if (spot === SC_AS_HEARD) {
    small = '=heard';
    tip += ', plays it as heard here (no whole-song fix)';
  } else if (spot >= 0 || whole >= 0) {
    const c = spot >= 0 ? spot : whole;
    small = `→${scName(c)}`;
    tip += `, plays ${scName(c)}`;
  }
  return { name: id >= 0 ? scName(id) : '·', small, cls, tip };
}

/** The spot menu of half bar h, rows as fixMenu's. */
export function pickMenu(h, HEARD, SPOT, SCFIX) {
  const id = heardAt(HEARD, h);
  const play = (c) => ({ value: String(c), label: `Play ${scName(c)} here` });
  const rows = [{ value: '', label: 'Pick…' }];
  if (SPOT.has(h)) rows.push({ value: 'clear', label: "Remove this spot's fix" });
  if (id >= 0) {
    const { close, all } = chordGroups(id);
    rows.push({ value: String(SC_AS_HEARD), label: `Play as heard here (${scName(id)})${SCFIX.has(id) ? ', not the whole-song fix' : ''}` });
    rows.push({ group: `Close to ${scName(id)}`, options: close.map(play) });
    rows.push({ group: 'All chords', options: all.map(play) });
  } else {
    rows.push({ group: 'All chords', options: Array.from({ length: SC_CHORDS }, (_, c) => play(c)) });
  }
  return rows;
}

/** A choice in the spot menu of half bar h, applied to SPOT; returns the message, or null. */
export function chooseSpot(SPOT, h, value) {
  if (!Number.isInteger(h) || h < 0 || h >= HALF_BARS) return null;
  const where = halfBarName(h);
  if (value === 'clear') {
    SPOT.delete(h);
    return `${where} plays as before.`;
  }
  const v = Number(value);
  if (value === '' || !Number.isInteger(v) || v < 0 || v > SC_AS_HEARD) return null;
  SPOT.set(h, v);
  if (v === SC_AS_HEARD) return `${where} plays the chord as heard, only there.`;
  return `${where} plays ${scName(v)}, only there. The same chord elsewhere stays as it is.`;
}

/** "<n> spot fix<es>" or "No spot fixes". */
export const spotCountText = (n) => (n ? `${n} spot ${plural(n, 'fix', 'fixes')}` : 'No spot fixes');
