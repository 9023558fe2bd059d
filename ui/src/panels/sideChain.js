// The instrument's side chain on the page: the line that says what is heard
// (chord, confidence, key, groove strip), the whole-song fix menu, Every beat,
// the Groove menu's warning and the chord timeline with its spot fixes. The
// processor keeps every fix with the project; the page holds copies and sends
// the whole text form after each change.

import { esc } from '../esc.js';
import { readScFix, readSpot, scFixText, spotText, readHeard } from './scTexts.js';
import {
  scLine, fixMenu, chooseFix, tlRowCount, rowBar, tlCell, whereText, pickMenu, chooseSpot, spotCountText,
  grooveHeard, GROOVE_CELLS,
} from './scStatus.js';

const BEAT_ON = 'Every beat: Side Chain chords can change on any beat (like Rumbrel).';
const BEAT_OFF = "Half bars: Side Chain chords change on beats 1 and 3, and on other beats only when it's very clear.";
const NO_GROOVE = "No groove heard yet. Pick a drum track in Logic's Side Chain menu and press Play; New ideas then use it.";
const FORGOT = 'Heard chords forgotten. Play the song to fill the timeline again; your spot fixes stay.';

const LINE = `<span id="scTxt"></span><span id="scConf" hidden></span>`
  + '<span id="scFixW" hidden><select id="scFix" aria-label="Fix this chord for the whole song" title="Fix the chord Tarovin hears: play another chord whenever the Side Chain plays this one, for the whole song"></select></span>'
  + '<button id="tlBtn" type="button" title="The chords heard in each half bar of the song; fix single spots there">Timeline</button>'
  + '<span id="scGroove" aria-hidden="true" title="The groove heard on the Side Chain, one cell a sixteenth note over one bar: the brighter, the stronger the hits there"></span>';

const BEAT = '<label id="scBeat" class="switch inst-only" hidden title="On: Side Chain chords can change on any beat. Off: on beats 1 and 3, and on other beats only when it\'s very clear">'
  + '<input type="checkbox" id="scBeatOn" role="switch"> <span>Every beat</span></label>';

const DIALOG = `<header class="tlHead"><h2>Chord timeline</h2><span id="tlCount"></span></header>
<p class="note">Each cell is half a bar of the song with the chord Tarovin heard there on the Side Chain; → shows what it plays instead. Click a cell to fix that spot only. A spot covers half a bar, so two chords inside one half bar share one fix.</p>
<div id="tlGrid"></div>
<div id="tlPickRow" hidden><span id="tlWhere"></span> <select id="tlPick" aria-label="What to play in this spot"></select></div>
<div class="tlFoot"><button id="tlForget" type="button" title="Empty the timeline; your spot fixes stay">Forget heard chords</button><button id="tlClear" type="button" title="Remove every spot fix">Clear spot fixes</button><button id="tlClose" type="button" title="Close the timeline. Your spot fixes stay">Close</button></div>`;

/** Fills a select with fixMenu/pickMenu rows. */
function fillSelect(doc, sel, rows) {
  sel.textContent = '';
  const option = (r) => {
    const o = doc.createElement('option');
    o.value = r.value;
    o.textContent = r.label;
    return o;
  };
  for (const r of rows) {
    if (r.group) {
      const g = doc.createElement('optgroup');
      g.label = r.group;
      for (const o of r.options) g.append(option(o));
      sel.append(g);
    } else sel.append(option(r));
  }
  sel.value = '';
}

/**
 * env: { doc, win, NB, inst(), native(type, fields), msg(html), toast(text), say(text) }
 */
export function makeSideChain(env) {
  const { doc, NB } = env;
  const $ = (id) => doc.getElementById(id);
  const say = (t) => env.say(t);
  let SCFIX = new Map();
  let SPOT = new Map();
  let HEARD = { ids: [], old: [] };
  let lastSc = null;
  let drawn = null; // what the line shows: text, levels and confidence
  let menuFor = null; // heard chord and fixes the menu was built for
  let menuChord = -1; // the heard chord its choices fix
  let pick = -1;
  let tlDrawn = null;

  const line = $('scLine');
  if (line) line.innerHTML = LINE;
  const body = $('chordsBody');
  if (body && !$('scBeat')) body.insertAdjacentHTML('beforeend', BEAT);
  const dlg = $('tlDlg');
  if (dlg) {
    dlg.innerHTML = DIALOG;
    dlg.removeAttribute('data-later');
  }

  // ---- the side-chain line ------------------------------------------------------------

  function buildFixMenu(heard) {
    const sel = $('scFix');
    const wrap = $('scFixW');
    if (!sel || !wrap) return;
    wrap.hidden = heard < 0;
    if (heard < 0) return;
    const key = `${heard}|${scFixText(SCFIX)}`;
    if (key === menuFor || doc.activeElement === sel) return;
    menuFor = key;
    menuChord = heard;
    fillSelect(doc, sel, fixMenu(heard, SCFIX));
  }

  /** Draws the side-chain line from a tick's "sc" (redraws nothing that did not change). */
  function showSc(sc) {
    lastSc = sc;
    const v = scLine(sc, SCFIX, say);
    buildFixMenu(v.heard);
    const key = JSON.stringify([v.text, v.bold, v.levels, v.strip, v.word]);
    if (key === drawn) return;
    drawn = key;
    const txt = $('scTxt');
    if (txt) {
      txt.title = v.tip;
      txt.textContent = '';
      if (v.bold === null) {
        txt.textContent = v.text;
        txt.style.minWidth = '';
      } else {
        const b = doc.createElement('b');
        b.textContent = v.bold;
        const small = doc.createElement('small');
        small.textContent = v.rest;
        txt.append(b, small);
        // The chord keeps its room, so a shorter rest does not pull the line in.
        txt.style.minWidth = `${Math.ceil(b.getBoundingClientRect().width)}px`;
      }
    }
    const conf = $('scConf');
    if (conf) {
      conf.hidden = v.word === null;
      conf.className = v.word || '';
      conf.textContent = v.word || '';
      conf.title = v.confTip;
    }
    const strip = $('scGroove');
    if (strip) {
      strip.textContent = '';
      if (v.strip) {
        for (let i = 0; i < GROOVE_CELLS; i++) {
          const c = doc.createElement('i');
          const cls = [v.levels[i] === 2 ? 'on' : v.levels[i] === 1 ? 'mid' : '', i > 0 && i % 4 === 0 ? 'bt' : ''];
          c.className = cls.filter(Boolean).join(' ');
          strip.append(c);
        }
      }
    }
  }

  const redrawSc = () => {
    drawn = null;
    showSc(lastSc);
  };

  const fixSel = $('scFix');
  if (fixSel) {
    fixSel.addEventListener('change', () => {
      // The menu is not rebuilt while it is open: a choice fixes the chord it was built for.
      const said = chooseFix(SCFIX, menuChord, fixSel.value);
      fixSel.blur();
      if (said === null) {
        fixSel.value = '';
        return;
      }
      env.native('scFix', { value: scFixText(SCFIX) });
      menuFor = null;
      redrawSc();
      renderTl();
      env.msg(esc(said));
    });
  }

  // ---- Every beat and the Groove menu ----------------------------------------------------

  const beat = $('scBeatOn');
  if (beat) {
    beat.addEventListener('change', () => {
      env.native('everyBeat', { value: beat.checked ? 1 : 0 });
      env.toast(beat.checked ? BEAT_ON : BEAT_OFF);
    });
  }
  const groove = $('rgroove');
  if (groove) {
    groove.addEventListener('change', () => {
      if (env.inst() && groove.value !== 'own' && !grooveHeard(NB.sc)) env.toast(say(NO_GROOVE));
    });
  }

  // ---- the chord timeline -----------------------------------------------------------------

  const isOpen = () => !!(dlg && dlg.open);

  function renderTl() {
    if (!isOpen()) return;
    const grid = $('tlGrid');
    const t = { HEARD, SPOT, SCFIX, hb: NB.hb, pick };
    const rows = tlRowCount(HEARD, SPOT, NB.hb);
    const cells = [];
    for (let h = 0; h < rows * 16; h++) cells.push(tlCell(h, t, say));
    const key = JSON.stringify(cells);
    if (grid && key !== tlDrawn) {
      tlDrawn = key;
      const frag = doc.createDocumentFragment();
      for (let r = 0; r < rows; r++) {
        const row = doc.createElement('div');
        row.className = 'tlRow';
        const lead = doc.createElement('span');
        lead.className = 'tlBar';
        lead.textContent = String(rowBar(r));
        row.append(lead);
        for (let i = 0; i < 16; i++) {
          const h = r * 16 + i;
          const c = cells[h];
          const cell = doc.createElement('button');
          cell.type = 'button';
          cell.className = c.cls.join(' ');
          cell.dataset.h = String(h);
          cell.title = c.tip;
          const name = doc.createElement('b');
          name.textContent = c.name;
          const small = doc.createElement('small');
          small.textContent = c.small;
          cell.append(name, small);
          row.append(cell);
        }
        frag.append(row);
      }
      grid.replaceChildren(frag);
    }
    const count = $('tlCount');
    if (count) count.textContent = spotCountText(SPOT.size);
    const clear = $('tlClear');
    if (clear) clear.disabled = SPOT.size === 0;
  }

  function closePick() {
    pick = -1;
    const row = $('tlPickRow');
    if (row) row.hidden = true;
  }

  function openPick(h) {
    pick = h;
    const row = $('tlPickRow');
    const where = $('tlWhere');
    const sel = $('tlPick');
    if (where) where.textContent = whereText(HEARD, h);
    if (sel) fillSelect(doc, sel, pickMenu(h, HEARD, SPOT, SCFIX));
    if (row) row.hidden = false;
    renderTl();
    if (sel) sel.focus();
  }

  const sendSpot = () => env.native('scSpot', { value: spotText(SPOT) });

  if (dlg) {
    const grid = $('tlGrid');
    if (grid) {
      grid.addEventListener('click', (e) => {
        const cell = e.target.closest('.tlc');
        if (cell) openPick(Number(cell.dataset.h));
      });
    }
    const sel = $('tlPick');
    if (sel) {
      sel.addEventListener('change', () => {
        const said = chooseSpot(SPOT, pick, sel.value);
        if (said === null) return;
        sendSpot();
        redrawSc();
        closePick();
        renderTl();
        env.msg(esc(said));
      });
    }
    const bind = (id, fn) => {
      const b = $(id);
      if (b) b.addEventListener('click', fn);
    };
    bind('tlForget', () => {
      HEARD = { ids: [], old: [] };
      env.native('scHeardClear');
      closePick();
      renderTl();
      env.msg(esc(FORGOT));
    });
    bind('tlClear', () => {
      SPOT = new Map();
      sendSpot();
      closePick();
      redrawSc();
      renderTl();
      env.msg('Spot fixes cleared.');
    });
    bind('tlClose', () => dlg.close());
    // A click on the backdrop lands on the dialog itself, outside its box.
    dlg.addEventListener('click', (e) => {
      if (e.target !== dlg) return;
      const r = dlg.getBoundingClientRect();
      if (e.clientX < r.left || e.clientX > r.right || e.clientY < r.top || e.clientY > r.bottom) dlg.close();
    });
    dlg.addEventListener('close', () => {
      closePick();
      tlDrawn = null;
    });
  }
  const tlBtn = $('tlBtn');
  if (tlBtn && dlg) {
    tlBtn.addEventListener('click', () => {
      if (!isOpen()) dlg.showModal();
      tlDrawn = null;
      renderTl();
    });
  }

  // ---- loading ------------------------------------------------------------------------

  const scFixLoad = (text) => {
    SCFIX = readScFix(text);
    menuFor = null;
  };
  const spotLoad = (text) => {
    SPOT = readSpot(text);
  };
  const heardLoad = (text) => {
    HEARD = readHeard(text);
  };

  return {
    scFixLoad,
    spotLoad,
    heardLoad,
    showSc,
    renderTl,
    onInit(m) {
      if (!env.inst()) {
        if (isOpen()) dlg.close();
        return;
      }
      scFixLoad(m.scFix);
      spotLoad(m.scSpot);
      heardLoad(m.heard);
      const every = Number(m.everyBeat);
      if (beat) beat.checked = Number.isFinite(every) && every !== 0;
      closePick();
      redrawSc();
      renderTl();
    },
    /** A "tick": its status is drawn; a new heard text or half bar redraws an open timeline. */
    onTick(m, ch) {
      if (!env.inst()) return;
      showSc(m.sc);
      if (typeof ch.heard === 'string') heardLoad(ch.heard);
      if (ch.hb || typeof ch.heard === 'string') renderTl();
    },
  };
}
