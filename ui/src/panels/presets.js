// The preset and music-style menus of the Arp ideas and Chord rhythm tabs,
// the user's own presets (Save as preset, Delete) and, in the plug-in, the
// searchable side list that mirrors the menu of the open tab. A preset or a
// style sets the controls and then makes new ideas; hearted cards stay.

import { esc } from '../esc.js';
import { PAGES, CARDS, PRESETS_KEY } from '../state.js';
import { snapshot, setAfter } from '../undo.js';
import { invalidateCard } from '../gen/cardNotes.js';
import { ARP_GENRE, genreOf } from '../gen/styles.js';
import { GENRE, GENRE_NAMES } from '../gen/rhythmTables.js';
import { RSTYLE } from '../gen/players.js';
import { STYLES, RSTYLE_PRESETS, arpGroup, rhythmGroup, DUSK, MY_GROUP } from '../gen/presets.js';
import { loadMy, myText, presetRecord, NAME_MAX } from '../myPresets.js';
import { whyText } from './why.js';

export const ANY = 'Any style';
export const STYLES_GROUP = 'Music styles';
export const NO_NAME = 'Give the preset a name.';
export const KEEP_FAILED_BROWSER = "Couldn't keep the preset in this browser.";
export const KEEP_FAILED = "Couldn't keep the preset.";
export const EVERYWHERE = " It's in Preset and Music style, in every project.";
export const SIDE_RECHECK_MS = 400;
export const SIDE_CLOSE_MS = 120;

const own = (o, k) => Object.prototype.hasOwnProperty.call(o, k);
const FEEL_NAME = Object.freeze({
  auto: '', half: 'Half-time', 240: 'Straight 1/8', 120: 'Straight 1/16', double: 'Double-time', dotted: 'Dotted',
  160: 'Triplet 1/8T', 80: 'Triplet 1/16T', shuffle: 'Shuffle', mix: 'Mixed',
});
const deep = (v) => JSON.parse(JSON.stringify(v));
const eightCards = (c) => Array.isArray(c) && c.length === CARDS && c.every((x) => x && x.g && typeof x.g === 'object');
const optionText = (p) => p.n + (p.cards ? ' ♥' : '');

/**
 * The options of one menu, in order: { value, text, group } (group '' for
 * "Any style"). kind 'arp' or 'rhythm'; my the user's presets.
 */
export function menuRows(kind, my) {
  const rows = [{ value: '', text: ANY, group: '' }];
  if (kind === 'arp') {
    for (const s of GENRE_NAMES) if (own(ARP_GENRE, s)) rows.push({ value: `a:${s}`, text: s, group: STYLES_GROUP });
    STYLES.forEach((p, i) => rows.push({ value: `f${i}`, text: p.n, group: arpGroup(p) }));
  } else {
    for (const s of GENRE_NAMES) rows.push({ value: `g:${s}`, text: s, group: STYLES_GROUP });
    RSTYLE_PRESETS.forEach((p, i) => rows.push({ value: `r${i}`, text: p.n, group: rhythmGroup(p) }));
  }
  my.forEach((p, i) => rows.push({ value: `m${i}`, text: optionText(p), group: MY_GROUP }));
  return rows;
}

/** Groups in order of first appearance, each with its rows. */
export function grouped(rows) {
  const out = [];
  for (const r of rows) {
    const last = out[out.length - 1];
    if (last && last.label === r.group) last.rows.push(r);
    else {
      const same = out.find((g) => g.label === r.group);
      if (same) same.rows.push(r);
      else out.push({ label: r.group, rows: [r] });
    }
  }
  return out;
}

/**
 * env: { doc, win, S, plugin, native(type, fields), persist(), msg(html), toast(text), undo, updUndo(),
 *        fill(seed), newSeed(), rebuild(), controls() (every control from S), playing() }
 */
export function makePresets(env) {
  const { doc, win, S } = env;
  const $ = (id) => doc.getElementById(id);
  let MY = [];

  if (!env.plugin) {
    try {
      MY = loadMy(win.localStorage.getItem(PRESETS_KEY));
    } catch {
      MY = [];
    }
  }

  /** The preset or style a menu value names: { kind, preset | style }, or null. */
  function styleOf(value) {
    const v = String(value || '');
    if (v.startsWith('a:')) return own(ARP_GENRE, v.slice(2)) ? { kind: 'a', style: v.slice(2) } : null;
    if (v.startsWith('g:')) return own(GENRE, v.slice(2)) ? { kind: 'g', style: v.slice(2) } : null;
    const m = /^([frm])(\d+)$/.exec(v);
    if (!m) return null;
    const list = m[1] === 'f' ? STYLES : m[1] === 'r' ? RSTYLE_PRESETS : MY;
    const p = list[Number(m[2])];
    return p ? { kind: m[1], preset: p } : null;
  }

  const listOf = (kind) => (kind === 'f' ? STYLES : kind === 'r' ? RSTYLE_PRESETS : kind === 'm' ? MY : null);
  /** The menu value of the remembered pick, or '' when it names nothing. */
  function pickValue(kinds) {
    const m = /^([frm]):(.*)$/s.exec(String(S.pick || ''));
    if (!m || !kinds.includes(m[1])) return '';
    const i = listOf(m[1]).findIndex((p) => p.n === m[2]);
    return i < 0 ? '' : `${m[1]}${i}`;
  }

  function fillSelect(el, rows) {
    el.textContent = '';
    for (const g of grouped(rows)) {
      let box = el;
      if (g.label) {
        box = doc.createElement('optgroup');
        box.label = g.label;
        el.append(box);
      }
      for (const r of g.rows) {
        const o = doc.createElement('option');
        o.value = r.value;
        o.textContent = r.text;
        box.append(o);
      }
    }
  }

  /** Both menus from the lists and S; `current` (a menu value) becomes the remembered pick. */
  function buildStyles(current) {
    const arp = $('style');
    const rhy = $('genre');
    if (arp) fillSelect(arp, menuRows('arp', MY));
    if (rhy) fillSelect(rhy, menuRows('rhythm', MY));
    const named = current === undefined ? null : styleOf(current);
    if (named && named.preset) {
      const pick = `${named.kind}:${named.preset.n}`;
      if (pick !== S.pick) {
        S.pick = pick;
        env.persist();
      }
    } else if (S.pick && !pickValue(['f', 'r', 'm'])) {
      S.pick = '';
      env.persist();
    }
    showValues();
    syncSide(false);
  }

  /** The menus show the remembered pick, else the music style set, else "Any style". */
  function showValues() {
    const arp = $('style');
    const rhy = $('genre');
    const set = (el, v) => {
      if (el && el.value !== v) el.value = v;
    };
    set(arp, pickValue(['f', 'm']) || (genreOf(S.aGenre) ? `a:${S.aGenre}` : ''));
    set(rhy, pickValue(['m', 'r']) || (own(GENRE, S.rGenre) ? `g:${S.rGenre}` : ''));
    const del = [['delStyle', arp], ['rDel', rhy]];
    for (const [id, menu] of del) {
      const b = $(id);
      if (b) b.hidden = !(menu && /^m\d+$/.test(menu.value));
    }
  }

  /** Sets the controls a preset holds; a chord-rhythm preset leaves the arp settings alone. */
  function applyStyle(p) {
    if (p.char) {
      S.aGenre = genreOf(p.agenre) ? p.agenre : '';
      S.char = p.char;
      for (const k of ['energy', 'human', 'surprise', 'range', 'rate']) if (p[k] !== undefined) S[k] = p[k];
      if (p.fx !== undefined) S.fx = p.fx;
      if (p.speed !== undefined && p.speed !== S.speed) {
        S.speed = p.speed;
        invalidateCard();
      }
    }
    if (p.r) {
      const keys = [['style', 'rStyle'], ['density', 'rDensity'], ['human', 'rHuman'], ['sync', 'rSync'],
        ['length', 'rLength'], ['voice', 'rVoice'], ['feel', 'rFeel'], ['fx', 'rFx'], ['genre', 'rGenre'],
        ['groove', 'rGroove']];
      for (const [from, to] of keys) if (p.r[from] !== undefined) S[to] = p.r[from];
      if (!own(RSTYLE, S.rStyle)) S.rStyle = 'Stabs';
    }
    env.controls();
  }

  /** The cards a preset keeps, on the open tab and every other tab it holds; one Undo step. */
  function applyCards(cards) {
    const entry = env.undo.push(snapshot(S));
    S.slots = deep(cards[S.page]);
    S.sel = 0;
    if (env.playing()) S.playing = 0;
    setAfter(entry, S);
    if (!S.pagesData || typeof S.pagesData !== 'object') S.pagesData = {};
    for (const tab of PAGES) {
      if (tab === S.page || !eightCards(cards[tab])) continue;
      S.pagesData[tab] = { slots: deep(cards[tab]), sel: 0, playing: 0, secK: '' };
    }
    invalidateCard();
    env.updUndo();
    env.rebuild();
  }

  /** New ideas on the open cards, with the message of a preset or style. */
  function newIdeas(label, what) {
    const open = S.slots.filter((c) => !c || !c.locked).length;
    if (!open) {
      env.msg(`<b>${esc(label)}</b> is set. Every card is hearted, so unheart one and press New ideas.`);
      return;
    }
    env.undo.push(snapshot(S));
    const result = env.fill(env.newSeed());
    if (!result) {
      env.undo.pop();
      return;
    }
    env.updUndo();
    env.rebuild();
    const n = Math.min(open, result.gs.length);
    const tries = Number(result.tries) || 0;
    env.msg(`<b>${esc(label)}:</b> ${n} new ${what} from ${tries} tries.${esc(whyText(result))} Undo brings the last cards back.`);
  }

  function usePreset(p) {
    applyStyle(p);
    const cards = p.cards;
    if (cards && eightCards(cards[S.page])) {
      applyCards(cards);
      env.msg(`<b>${esc(p.n)}</b>: settings and the saved cards are back. Undo brings the last cards back.`);
    } else newIdeas(p.n, S.page === 'rhythm' ? 'chord rhythms' : 'ideas');
    env.persist();
  }

  function useArpGenre(style) {
    const g = ARP_GENRE[style];
    S.aGenre = style;
    Object.assign(S, { char: g.char, energy: g.e, human: g.h, surprise: g.s, range: g.range, rate: g.rate });
    env.controls();
    newIdeas(style, 'ideas');
    env.persist();
  }

  function useGenre(style) {
    const g = GENRE[style];
    S.rGenre = style;
    Object.assign(S, { rStyle: g.player, rDensity: g.d, rSync: g.s, rLength: g.l, rHuman: g.h, rVoice: 'auto', rFeel: 'auto' });
    env.controls();
    newIdeas(style, 'chord rhythms');
    env.persist();
  }

  function onArpMenu() {
    const v = $('style').value;
    const named = styleOf(v);
    if (named && named.kind === 'a') {
      S.pick = '';
      useArpGenre(named.style);
    } else if (named && (named.kind === 'f' || named.kind === 'm')) {
      S.pick = `${named.kind}:${named.preset.n}`;
      usePreset(named.preset);
    } else {
      S.aGenre = '';
      if (/^[fm]:/.test(S.pick || '')) S.pick = '';
      env.controls();
      env.persist();
    }
    buildStyles();
  }

  function onRhythmMenu() {
    const v = $('genre').value;
    const named = styleOf(v);
    if (named && named.preset) {
      S.pick = `${named.kind}:${named.preset.n}`;
      usePreset(named.preset);
    } else {
      if (/^[rm]:/.test(S.pick || '')) S.pick = '';
      if (named && named.kind === 'g') useGenre(named.style);
      else {
        S.rGenre = '';
        env.controls();
        env.persist();
      }
    }
    buildStyles();
  }

  if ($('style')) $('style').addEventListener('change', onArpMenu);
  if ($('genre')) $('genre').addEventListener('change', onRhythmMenu);

  /** Stores the list; false (with its toast) when it could not be kept. */
  function storeMy(list) {
    const text = myText(list);
    if (env.plugin) {
      if (text === null) {
        env.toast(KEEP_FAILED);
        return false;
      }
      env.native('savePresets', { json: text });
      return true;
    }
    try {
      if (text === null) throw new Error('too long');
      win.localStorage.setItem(PRESETS_KEY, text);
      return true;
    } catch {
      env.toast(KEEP_FAILED_BROWSER);
      return false;
    }
  }

  // Save as preset.
  const dlg = $('saveDlg');
  const nameBox = $('styleName');
  const cardsBox = $('styleCards');

  function defaultName() {
    const shown = styleOf(S.page === 'rhythm' ? $('genre') && $('genre').value : $('style') && $('style').value);
    if (shown && shown.kind === 'm') return shown.preset.n;
    if (S.page === 'rhythm') return `My ${own(GENRE, S.rGenre) ? S.rGenre : S.rStyle} chords`;
    return `My ${S.char} ${FEEL_NAME[S.rate] || ''}`.trim();
  }

  function openSave() {
    if (!dlg || !nameBox) return;
    nameBox.value = defaultName().slice(0, NAME_MAX);
    if (cardsBox) cardsBox.checked = true;
    if (!dlg.open) dlg.showModal();
    nameBox.focus();
    nameBox.select();
  }

  function closeSave() {
    if (dlg && dlg.open) dlg.close();
  }

  function saveStyle() {
    const name = String(nameBox ? nameBox.value : '').trim().slice(0, NAME_MAX);
    if (!name) {
      env.toast(NO_NAME);
      return false;
    }
    const withCards = !cardsBox || cardsBox.checked;
    const rec = presetRecord(S, name, withCards);
    const at = MY.findIndex((p) => p.n === name);
    const next = MY.slice();
    if (at >= 0) next[at] = rec;
    else next.push(rec);
    if (!storeMy(next)) return false;
    MY = next;
    buildStyles(`m${at >= 0 ? at : next.length - 1}`);
    closeSave();
    if (at >= 0) env.toast(`Updated “${name}”.`);
    else env.toast(`Saved “${name}”${rec.cards ? ' with your ideas' : ''}.${EVERYWHERE}`);
    return true;
  }

  function delPreset(value) {
    const named = styleOf(value);
    if (!named || named.kind !== 'm') return;
    const next = MY.filter((p) => p !== named.preset);
    if (!storeMy(next)) return;
    MY = next;
    if (S.pick === `m:${named.preset.n}`) S.pick = '';
    buildStyles();
    env.persist();
    env.toast(`Deleted “${named.preset.n}”.`);
  }

  const bind = (id, fn) => {
    const b = $(id);
    if (b) b.addEventListener('click', fn);
  };
  bind('saveStyle', openSave);
  bind('rSave', openSave);
  bind('styleOk', saveStyle);
  bind('styleCancel', closeSave);
  bind('delStyle', () => delPreset($('style').value));
  bind('rDel', () => delPreset($('genre').value));
  if (dlg) {
    // Typing a name never plays the computer keyboard's notes or reaches other shortcuts.
    for (const type of ['keydown', 'keyup', 'keypress']) {
      dlg.addEventListener(type, (e) => {
        e.stopPropagation();
        if (type !== 'keydown') return;
        if (e.key === 'Enter' && e.target === nameBox) {
          e.preventDefault();
          saveStyle();
        } else if (e.key === 'Escape') {
          e.preventDefault();
          closeSave();
        }
      });
    }
  }

  // The side list (plug-in).
  const side = $('side');
  const folded = new Map();
  let sideKey = '';
  let lastValue = null;
  let sideTimer = null;
  const shownMenu = () => (S.page === 'rhythm' ? $('genre') : $('style'));
  const findText = () => ($('sFind') ? $('sFind').value.trim().toLowerCase() : '');

  function buildSide() {
    if (!side) return;
    side.textContent = '';
    const head = doc.createElement('header');
    const title = doc.createElement('h2');
    title.textContent = 'Music styles';
    const x = doc.createElement('button');
    x.type = 'button';
    x.id = 'sideX';
    x.textContent = '×';
    x.setAttribute('aria-label', 'Close');
    x.title = 'Close the list';
    x.addEventListener('click', () => sideOpen(false));
    head.append(title, x);
    const find = doc.createElement('input');
    find.id = 'sFind';
    find.type = 'search';
    find.placeholder = 'Find…';
    find.autocomplete = 'off';
    find.title = "Type part of a style's or preset's name; Escape clears it";
    find.addEventListener('input', () => syncSide(false));
    const list = doc.createElement('div');
    list.id = 'sList';
    list.setAttribute('role', 'listbox');
    list.setAttribute('aria-label', 'Music styles');
    side.append(head, find, list);
  }

  /** The menu's options as the side list shows them. */
  function sideRows(menu) {
    const rows = [];
    for (const o of menu.options) {
      const g = o.parentElement && o.parentElement.tagName === 'OPTGROUP' ? o.parentElement.label : '';
      rows.push({ value: o.value, text: o.value === '' ? 'All styles' : o.textContent, group: g });
    }
    return rows;
  }

  const iconOf = (v) => (v === '' ? 'grid' : /^[ag]:/.test(v) ? 'note' : /^m\d/.test(v) ? 'person' : 'star');
  const ICON = Object.freeze({ grid: '▦', note: '♪', star: '★', person: '👤' });

  function item(r, selected) {
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = 'sItem';
    b.dataset.value = r.value;
    b.setAttribute('role', 'option');
    b.setAttribute('aria-selected', selected ? 'true' : 'false');
    if (selected) b.classList.add('sel');
    const ic = doc.createElement('span');
    ic.className = `sIc ${iconOf(r.value)}`;
    ic.setAttribute('aria-hidden', 'true');
    ic.textContent = ICON[iconOf(r.value)];
    const t = doc.createElement('span');
    t.className = 'sTx';
    t.textContent = r.text;
    b.append(ic, t);
    b.addEventListener('click', () => pickSide(r.value));
    b.addEventListener('keydown', (e) => {
      if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
      e.preventDefault();
      const all = Array.from(side.querySelectorAll('.sItem'));
      const at = all.indexOf(b);
      const next = all[at + (e.key === 'ArrowDown' ? 1 : -1)];
      if (next) {
        pickSide(next.dataset.value, true);
        const again = side.querySelector(`.sItem[data-value="${CSS.escape(next.dataset.value)}"]`);
        if (again) again.focus();
      }
    });
    return b;
  }

  /** Rebuilds the list when what it shows would change; `force` rebuilds anyway. */
  function syncSide(force) {
    if (!side || !env.plugin) return;
    if (!$('sList')) buildSide();
    const menu = shownMenu();
    if (!menu) return;
    const rows = sideRows(menu);
    const value = menu.value;
    const find = findText();
    const groups = grouped(rows);
    if (value !== lastValue) {
      // A value that lands in a folded group opens it.
      const g = groups.find((x) => x.rows.some((r) => r.value === value));
      if (g && folded.get(g.label) === true) folded.set(g.label, false);
    }
    for (const g of groups) {
      if (g.label.startsWith(DUSK) && !folded.has(g.label)) folded.set(g.label, !g.rows.some((r) => r.value === value));
    }
    const key = JSON.stringify([S.page, value, find, [...folded], rows.map((r) => r.text)]);
    if (!force && key === sideKey) return;
    sideKey = key;
    const list = $('sList');
    const scroll = list.scrollTop;
    list.textContent = '';
    let shown = 0;
    for (const g of groups) {
      const keep = find ? g.rows.filter((r) => r.text.toLowerCase().includes(find) || g.label.toLowerCase().includes(find)) : g.rows;
      if (!keep.length) continue;
      const canFold = g.label.startsWith(DUSK);
      const isFolded = canFold && !find && folded.get(g.label) === true;
      if (g.label && g.label !== STYLES_GROUP) {
        const h = doc.createElement('button');
        h.type = 'button';
        h.className = 'sHead';
        h.dataset.group = g.label;
        const t = doc.createElement('span');
        t.textContent = canFold ? g.label.slice(DUSK.length) : g.label;
        h.append(t);
        if (canFold) {
          h.setAttribute('aria-expanded', isFolded ? 'false' : 'true');
          const n = doc.createElement('span');
          n.className = 'sN';
          n.textContent = String(g.rows.length);
          const ch = doc.createElement('span');
          ch.className = 'sCh';
          ch.setAttribute('aria-hidden', 'true');
          ch.textContent = isFolded ? '›' : '⌄';
          h.append(n, ch);
          h.addEventListener('click', () => {
            folded.set(g.label, !(folded.get(g.label) === true));
            syncSide(false);
          });
        }
        list.append(h);
      }
      if (isFolded) continue;
      for (const r of keep) {
        list.append(item(r, r.value === value));
        shown++;
      }
    }
    if (!shown && find) {
      const none = doc.createElement('p');
      none.className = 'sNone';
      none.textContent = `Nothing called “${$('sFind').value.trim()}”`;
      list.append(none);
    }
    list.scrollTop = scroll;
    if (value !== lastValue) {
      lastValue = value;
      scrollToSel(false);
    }
  }

  function scrollToSel(always) {
    const list = $('sList');
    const sel = list && list.querySelector('.sItem.sel');
    if (!sel) return;
    const top = sel.offsetTop - list.offsetTop;
    const out = top < list.scrollTop || top + sel.offsetHeight > list.scrollTop + list.clientHeight;
    if (always || out) list.scrollTop = Math.max(0, top - list.clientHeight / 3);
  }

  /** Sets the open tab's menu to `value` and lets the menu act; the list then closes. */
  function pickSide(value, stayOpen) {
    const menu = shownMenu();
    if (!menu) return;
    menu.value = value;
    menu.dispatchEvent(new Event('change'));
    syncSide(false);
    if (!stayOpen) win.setTimeout(() => sideOpen(false), SIDE_CLOSE_MS);
  }

  function sideOpen(on) {
    if (!side || !env.plugin) return;
    side.hidden = !on;
    for (const b of doc.querySelectorAll('[data-list]')) b.setAttribute('aria-expanded', on ? 'true' : 'false');
    if (!on) return;
    syncSide(false);
    scrollToSel(true);
    const sel = side.querySelector('.sItem.sel') || $('sFind');
    if (sel) sel.focus();
  }

  if (side && env.plugin) {
    side.removeAttribute('data-later');
    buildSide();
    for (const b of doc.querySelectorAll('[data-list]')) {
      b.setAttribute('aria-expanded', 'false');
      b.addEventListener('click', () => sideOpen(side.hidden));
    }
    side.addEventListener('keydown', (e) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      const find = $('sFind');
      if (e.target === find && find.value) {
        find.value = '';
        syncSide(false);
      } else sideOpen(false);
    });
    doc.addEventListener('pointerdown', (e) => {
      if (side.hidden || side.contains(e.target) || (e.target.closest && e.target.closest('[data-list]'))) return;
      sideOpen(false);
    });
    // The menus also change without change events (Character buttons, restoring).
    doc.addEventListener('click', () => win.setTimeout(() => {
      showValues();
      syncSide(false);
    }, 0));
  }
  sideTimer = win.setInterval(() => {
    showValues();
    syncSide(false);
  }, SIDE_RECHECK_MS);

  return {
    buildStyles, styleOf, applyStyle, applyCards, usePreset, useArpGenre, useGenre, storeMy, openSave, saveStyle,
    delPreset, syncSide, pickSide, sideOpen,
    /** The stored list from "init". */
    loadMy(text) {
      MY = loadMy(text);
    },
    get my() {
      return MY;
    },
    stop() {
      if (sideTimer !== null) win.clearInterval(sideTimer);
    },
  };
}
