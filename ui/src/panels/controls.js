// The controls that shape the next ideas and the tabs: Character and player
// buttons, the eight knobs, the menus, the Arp + Chords balance, the tempo
// switch, More/Less and the Calm-Busy slider. Every control writes S and
// saves through persist(); reboot() sets them all from S again.

import { CHAR, CHAR_NAMES } from '../gen/characters.js';
import { genreOf, genreText } from '../gen/styles.js';
import { RSTYLE, RSTYLE_NAMES, playerOf } from '../gen/players.js';
import { invalidateCard } from '../gen/cardNotes.js';
import { CHAR_VAR } from '../state.js';
import { switchTab, TAB_TEXT } from '../pages.js';
import { snapshot, setAfter } from '../undo.js';
import { makeKnob, KNOB_SYNC } from './knob.js';
import { charBars, playerBars, glyphSvg } from './glyphs.js';

export const ARP_KNOBS = Object.freeze([
  ['energy', 'Energy', 'Sparse → Busy', '--warm', 0.58, 'How many notes, how fast, how many fills'],
  ['human', 'Human', 'Tight → Expressive', '--cool', 0.66, 'Timing feel, accents, note-length variation'],
  ['surprise', 'Surprise', 'Familiar → Adventurous', '--purple', 0.5,
    'Octave jumps, odd groupings, passing notes, how much the idea develops'],
  ['colour', 'Colour', 'Chord tones → In key', '--ok', 0,
    'Adds notes from your key between the chord tones on the weak steps, so the line walks instead of jumping. 0 = chord tones only. Beats, phrase ends and your chords stay as they are'],
]);

export const RHY_KNOBS = Object.freeze([
  ['rDensity', 'Density', 'Sparse → Busy', '--warm', 0.55, 'How many hits: thins or fills the pattern'],
  ['rHuman', 'Human', 'Tight → Loose', '--cool', 0.6, 'Timing drift, velocity variation, strum spread'],
  ['rSync', 'Syncopation', 'On → Pushed', '--purple', 0.45, 'Off-beat hits and pushes into the next chord'],
  ['rLength', 'Length', 'Short → Long', '--ok', 0.5, 'How long each chord rings'],
]);

export const FX_MENU = Object.freeze([
  ['auto', 'Auto'], ['off', 'Off'], ['subtle', 'Subtle'], ['stutter', 'Stutter'], ['echo', 'Echo'], ['fill', 'Fills'],
  ['ghost', 'Ghosts'], ['heavy', 'Heavy'],
]);

export const PLAYER_MENU = Object.freeze([
  ['off', 'Off'], ['gravity', 'Gravity'], ['time', 'Time Machine'], ['noflam', 'No Flams'], ['breath', 'Breathing'],
  ['moves', 'Moves'], ['all', 'All five'],
]);

/** Menus bound to a state key: id, key, whether the value is a number. */
const MENUS = Object.freeze([
  ['range', 'range', true], ['rate', 'rate'], ['fx', 'fx'], ['rfx', 'rFx'], ['pf', 'pf'], ['rpf', 'pf'],
  ['rvoice', 'rVoice'], ['rfeel', 'rFeel'], ['rgroove', 'rGroove'], ['sound', 'sound'],
]);

const MENU_DEFAULT = Object.freeze({ range: 2, rate: 'auto', fx: 'auto', rFx: 'auto', pf: 'off', rVoice: 'auto',
  rFeel: 'auto', rGroove: 'own', sound: 'pluck' });

/** The balance's words. */
export function balText(v) {
  if (v < 0.42) return 'More chords';
  if (v > 0.58) return 'More arp';
  return 'Even';
}

/** What the message line says about a Calm-Busy level. */
export function busyText(v) {
  if (!v) return 'Calm-Busy in the middle: New ideas works as before.';
  const a = Math.abs(v);
  const calm = v < 0;
  return `${calm ? 'Calmer' : 'Busier'} ideas (${Math.round(a * 100)}%): New ideas keeps the ${calm ? 'calmest' : 'busiest'} of ${Math.round(1 + a * 7)} tries. Press New ideas to hear it.`;
}

export const SPEED_WORD = Object.freeze({ 0.5: 'half speed', 1: 'normal speed', 2: 'double speed' });

export const speedText = (sp) => `<b>Every card at ${SPEED_WORD[sp]}.</b> Same ideas, same 8 bars; dragged files play exactly this.`;

/** The description under the Character buttons. */
export function charText(S) {
  const g = genreOf(S.aGenre);
  if (g && g.char === S.char) return genreText(S.aGenre);
  return (CHAR[S.char] || CHAR.Pulse).desc;
}

const isMixCard = (slot) => !!(slot && slot.g && typeof slot.g === 'object' && slot.g.kind === 'mix');

/**
 * ctx: { doc, win, S, plugin, persist(), msg(html), toast(text), native(type, fields), undo,
 *        fill(), rebuild() (cards rebuilt and redrawn), updUndo(), inst() }
 */
export function makeControls(ctx) {
  const { doc, win, S } = ctx;
  const $ = (id) => doc.getElementById(id);
  const root = doc.documentElement;

  function fillMenu(id, rows) {
    const el = $(id);
    if (!el) return;
    el.textContent = '';
    for (const [value, label] of rows) {
      const o = doc.createElement('option');
      o.value = value;
      o.textContent = label;
      el.append(o);
    }
  }
  fillMenu('fx', FX_MENU);
  fillMenu('rfx', FX_MENU);
  fillMenu('pf', PLAYER_MENU);
  fillMenu('rpf', PLAYER_MENU);

  // Menus.
  function updMenus() {
    for (const [id, key] of MENUS) {
      const el = $(id);
      if (!el) continue;
      const v = S[key] === undefined ? MENU_DEFAULT[key] : S[key];
      el.value = String(v);
      if (el.selectedIndex < 0) el.value = String(MENU_DEFAULT[key]);
    }
  }
  for (const [id, key, numeric] of MENUS) {
    const el = $(id);
    if (!el) continue;
    el.addEventListener('change', () => {
      S[key] = numeric ? Number(el.value) : el.value;
      if (key === 'pf') {
        updMenus();
        const row = PLAYER_MENU.find((r) => r[0] === S.pf);
        ctx.msg(`Player feel: ${row ? row[1] : 'Off'} on the next ideas.`);
      }
      ctx.persist();
    });
  }

  // Switches: Bar sync and the browser's Pad.
  const SWITCHES = [['syncAud', 'syncAud'], ['pad', 'pad']];
  function updSwitches() {
    for (const [id, key] of SWITCHES) {
      const el = $(id);
      if (el) el.checked = S[key] !== false;
    }
  }
  for (const [id, key] of SWITCHES) {
    const el = $(id);
    if (el) {
      el.addEventListener('change', () => {
        S[key] = el.checked;
        ctx.persist();
      });
    }
  }

  // The instrument's own sound and volume: the processor keeps them, not S.
  const isound = $('isound');
  if (isound) isound.addEventListener('change', () => ctx.native('sound', { value: Number(isound.value) }));
  const ivol = $('ivol');
  if (ivol) ivol.addEventListener('input', () => ctx.native('volume', { value: Number(ivol.value) }));
  function instSound(sound, volume) {
    const n = Math.trunc(Number(sound));
    if (isound) isound.value = String(n >= 0 && n <= 4 ? n : 0);
    const v = Number(volume);
    if (ivol) ivol.value = String(Number.isFinite(v) ? Math.min(1.5, Math.max(0, v)) : 0.8);
  }

  // Knobs.
  for (const [boxId, rows] of [['knobs', ARP_KNOBS], ['rknobs', RHY_KNOBS]]) {
    const box = $(boxId);
    if (!box) continue;
    for (const [key, name, sub, colour, dflt, tip] of rows) {
      box.append(makeKnob(key, name, sub, colour, tip, { doc, S, persist: ctx.persist, dflt }));
    }
  }
  const updKnobs = () => KNOB_SYNC.forEach((f) => f());

  // Character and player buttons.
  function charButton(name, glyph, tip) {
    const b = doc.createElement('button');
    b.type = 'button';
    b.dataset.name = name;
    b.setAttribute('aria-pressed', 'false');
    const v = CHAR_VAR[name];
    if (v) {
      b.style.setProperty('--cc', `var(${v})`);
      b.style.setProperty('--cc-ink', `var(${v}-ink)`);
    }
    if (tip) b.title = tip;
    if (glyph) b.append(glyph);
    const t = doc.createElement('span');
    t.textContent = name;
    b.append(t);
    return b;
  }
  function playerButton(name, glyph, tip) {
    const b = charButton(playerOf(name).char, glyph, tip);
    b.dataset.name = name;
    b.lastChild.textContent = name;
    return b;
  }
  const pickChar = (name, mix) => {
    S.char = name;
    const g = genreOf(S.aGenre);
    if (g && g.char !== name) S.aGenre = '';
    updChars();
    if (mix) updMix();
    ctx.persist();
  };
  const pickPlayer = (name) => {
    if (S.rStyle !== name) S.rGenre = '';
    S.rStyle = name;
    updRStyles();
    updMix();
    ctx.persist();
  };
  for (const name of CHAR_NAMES) {
    const big = charButton(name, glyphSvg(doc, charBars(name)), CHAR[name].desc);
    big.addEventListener('click', () => pickChar(name, false));
    if ($('chars')) $('chars').append(big);
    const small = charButton(name, null, `Arp: ${CHAR[name].desc}`);
    small.addEventListener('click', () => pickChar(name, true));
    if ($('mixChars')) $('mixChars').append(small);
  }
  for (const name of RSTYLE_NAMES) {
    const big = playerButton(name, glyphSvg(doc, playerBars(name)), RSTYLE[name].desc);
    big.addEventListener('click', () => pickPlayer(name));
    if ($('rstyles')) $('rstyles').append(big);
    const small = playerButton(name, null, `Chords: ${RSTYLE[name].desc}`);
    small.addEventListener('click', () => pickPlayer(name));
    if ($('mixStyles')) $('mixStyles').append(small);
  }
  const press = (box, value) => {
    if (!box) return;
    for (const b of box.children) b.setAttribute('aria-pressed', b.dataset.name === value ? 'true' : 'false');
  };
  function updChars() {
    press($('chars'), S.char);
    press($('mixChars'), S.char);
    const d = $('cdesc');
    if (d) d.textContent = charText(S);
  }
  function updRStyles() {
    press($('rstyles'), S.rStyle);
    press($('mixStyles'), S.rStyle);
    const d = $('rdesc');
    if (d) d.textContent = playerOf(S.rStyle).desc;
  }

  // Arp + Chords balance.
  const bal = $('mixBal');
  let balDrag = null;
  const shownBal = () => {
    const slot = S.slots[S.sel];
    if (isMixCard(slot)) {
      const b = Number(slot.g.bal);
      return Number.isFinite(b) ? Math.min(1, Math.max(0, b)) : 0.5;
    }
    const m = Number(S.mixBal);
    return Number.isFinite(m) ? Math.min(1, Math.max(0, m)) : 0.5;
  };
  function updMix() {
    updChars();
    updRStyles();
    const v = shownBal();
    if (bal && balDrag === null) bal.value = String(Math.round(v * 100));
    const t = $('mixBalV');
    if (t) t.textContent = balText(v);
  }
  function setBal(v, done) {
    S.mixBal = v;
    const i = S.sel;
    const slot = S.slots[i];
    if (isMixCard(slot)) {
      if (balDrag === null) balDrag = ctx.undo.push(snapshot(S));
      S.slots[i] = { g: { ...slot.g, bal: v }, locked: !!slot.locked };
      setAfter(balDrag, S);
      ctx.updUndo();
      ctx.rebuild();
    } else if (balDrag === null) balDrag = false;
    const t = $('mixBalV');
    if (t) t.textContent = balText(v);
    if (done) {
      balDrag = null;
      if (isMixCard(S.slots[i]) && S.slots[i].locked && ctx.loveSync) ctx.loveSync(i);
      updMix();
      ctx.persist();
    }
  }
  if (bal) {
    bal.addEventListener('input', () => setBal(Number(bal.value) / 100, false));
    bal.addEventListener('change', () => setBal(Number(bal.value) / 100, true));
    bal.addEventListener('dblclick', () => {
      bal.value = '50';
      setBal(0.5, false);
      setBal(0.5, true);
    });
  }

  // Tempo switch.
  function updSpeed() {
    for (const b of doc.querySelectorAll('[data-sp]')) {
      b.setAttribute('aria-pressed', Number(b.dataset.sp) === S.speed ? 'true' : 'false');
    }
  }
  for (const b of doc.querySelectorAll('[data-sp]')) {
    b.addEventListener('click', () => {
      const sp = Number(b.dataset.sp);
      if (sp === S.speed || !SPEED_WORD[sp]) return;
      S.speed = sp;
      invalidateCard();
      updSpeed();
      ctx.rebuild();
      ctx.persist();
      ctx.msg(speedText(sp));
    });
  }

  // More/Less (plug-in): the finer controls of the knob rows.
  function setMore(on) {
    S.uiMore = !!on;
    for (const row of doc.querySelectorAll('.krow')) row.classList.toggle('more', S.uiMore);
    for (const b of doc.querySelectorAll('.morebtn')) {
      b.setAttribute('aria-expanded', S.uiMore ? 'true' : 'false');
      b.textContent = S.uiMore ? 'Less' : 'More';
    }
  }
  for (const b of doc.querySelectorAll('.morebtn')) {
    b.addEventListener('click', () => {
      setMore(!S.uiMore);
      ctx.persist();
    });
  }

  // Calm-Busy.
  const busy = $('busyK');
  let busyTimer = null;
  const storedBusy = () => {
    const v = Number(S.busyLvl);
    if (Number.isFinite(v)) return Math.min(1, Math.max(-1, v));
    return S.calm ? -1 : 0;
  };
  function showBusy(v) {
    if (!busy) return;
    busy.value = String(v);
    const wrap = busy.parentElement;
    wrap.classList.toggle('on', v !== 0);
    wrap.style.setProperty('--bp', `${(v + 1) * 50}%`);
  }
  function setBusy(v) {
    S.busyLvl = v;
    S.calm = false;
    showBusy(v);
    ctx.persist();
    if (busyTimer !== null) win.clearTimeout(busyTimer);
    busyTimer = win.setTimeout(() => {
      busyTimer = null;
      ctx.msg(busyText(v));
    }, 60);
  }
  if (busy) {
    busy.addEventListener('input', () => setBusy(Number(busy.value)));
    busy.addEventListener('dblclick', () => setBusy(0));
  }

  // A restored state shows at once, and nothing drifts from S.
  win.setInterval(() => {
    const rows = doc.querySelector('.krow');
    if (rows && rows.classList.contains('more') !== !!S.uiMore) setMore(S.uiMore);
    if (busy && doc.activeElement !== busy && Number(busy.value) !== storedBusy()) showBusy(storedBusy());
  }, 500);

  // Tabs.
  const TABS = [['pgArp', 'arp'], ['pgRhy', 'rhythm'], ['pgMix', 'mix']];
  function applyPage() {
    for (const [id, p] of TABS) {
      const t = $(id);
      if (!t) continue;
      t.setAttribute('aria-selected', S.page === p ? 'true' : 'false');
      t.tabIndex = S.page === p ? 0 : -1;
    }
    root.setAttribute('data-page', S.page);
    const pack = $('testPack');
    if (pack && !pack.hasAttribute('data-later')) pack.hidden = S.page !== 'arp';
    updRStyles();
    updMenus();
    updMix();
  }
  function setPage(p) {
    if (!switchTab(S, p, ctx.fill)) return;
    ctx.undo.clear();
    ctx.updUndo();
    applyPage();
    ctx.rebuild();
    ctx.persist();
    ctx.msg(TAB_TEXT[S.page]);
  }
  for (const [id, p] of TABS) {
    const t = $(id);
    if (t) t.addEventListener('click', () => setPage(p));
  }

  /** Every control from S. */
  function reboot() {
    updMenus();
    updSwitches();
    updKnobs();
    updSpeed();
    applyPage();
    updChars();
    setMore(S.uiMore);
    showBusy(storedBusy());
  }

  return { reboot, applyPage, setPage, updChars, updRStyles, updMix, setBal, setMore, setBusy, updSpeed, instSound };
}
