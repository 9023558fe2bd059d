// The page's frame in the document: the eight cards, the transport display,
// the version label, toasts and the settings popover. The
// markup is in index.html; this module fills and updates it. Later panels
// (controls, roll, keyboard) take their places beside the cards.

import { CHAR_VAR, charLabel, CARDS } from './state.js';
import { BAR, PPQ } from './gen/time.js';
import { detectChord } from './gen/chords.js';
import { hostText } from './host.js';

const TOAST_MS = 3200;

export function makeShell(doc, win) {
  const $ = (id) => doc.getElementById(id);
  let toastTimer = null;
  let tempoUnknown = false;
  let sigShown = '';
  let host = '';
  // The idea each card showed last: a card whose idea changed rises in anew.
  let shownIdeas = null;
  const say = (text) => hostText(text, host);

  function toast(text) {
    const el = $('toast');
    if (!el) return;
    el.textContent = String(text ?? '');
    el.hidden = false;
    if (toastTimer !== null) win.clearTimeout(toastTimer);
    toastTimer = win.setTimeout(() => {
      el.hidden = true;
      toastTimer = null;
    }, TOAST_MS);
  }

  /** Builds the eight cards; clicks go to onSelect(i) and onPlay(i). */
  function buildSlots(S, handlers) {
    const box = $('slots');
    box.textContent = '';
    const before = shownIdeas;
    shownIdeas = [];
    let freshN = 0;
    for (let i = 0; i < CARDS; i++) {
      const slot = S.slots[i] || {};
      const g = slot.g && typeof slot.g === 'object' ? slot.g : null;
      const card = doc.createElement('div');
      card.className = 'slot';
      shownIdeas.push(g);
      if (before && g && before[i] !== g) {
        card.classList.add('fresh');
        card.style.setProperty('--fresh-i', String(freshN++));
      }
      card.dataset.i = String(i);
      card.tabIndex = 0;
      const char = g && (g.kind === 'mix' && g.a ? g.a.char : g.char);
      if (CHAR_VAR[char]) {
        card.style.setProperty('--cc', `var(${CHAR_VAR[char]})`);
        card.style.setProperty('--cc-ink', `var(${CHAR_VAR[char]}-ink)`);
      }
      const no = doc.createElement('span');
      no.className = 'no';
      no.textContent = String(i + 1);
      const play = doc.createElement('button');
      play.className = 'pl';
      play.type = 'button';
      play.textContent = '▶';
      play.title = 'Hear this idea';
      play.setAttribute('aria-label', `Play card ${i + 1}`);
      const name = doc.createElement('b');
      name.className = 'nm';
      name.textContent = g && g.name ? String(g.name) : '—';
      const sub = doc.createElement('span');
      sub.className = 'ch';
      sub.textContent = charLabel(g);
      const heart = doc.createElement('button');
      heart.className = 'hrt';
      heart.type = 'button';
      heart.textContent = slot.locked ? '♥' : '♡';
      heart.title = "Heart to keep: New ideas won't replace it";
      heart.setAttribute('aria-label', `Heart card ${i + 1}`);
      heart.setAttribute('aria-pressed', slot.locked ? 'true' : 'false');
      if (g) card.title = `${name.textContent} · ${sub.textContent}. Click to select it`;
      // The second text line and the mini roll are filled by the drawing.
      const line2 = doc.createElement('span');
      line2.className = 'm2';
      const mini = doc.createElement('canvas');
      mini.className = 'mini';
      mini.setAttribute('aria-hidden', 'true');
      // The footer: in the plug-in a large Drag button, everywhere the save button.
      const foot = doc.createElement('div');
      foot.className = 'ft';
      const drag = doc.createElement('button');
      drag.className = 'drg plugin-only';
      drag.type = 'button';
      drag.textContent = '⠿ Drag';
      drag.title = say('Hold and drag onto a Logic track to get the MIDI region');
      drag.setAttribute('aria-label', `Drag card ${i + 1} out as MIDI`);
      const save = doc.createElement('button');
      save.className = 'sv';
      save.type = 'button';
      save.textContent = '⤓';
      save.title = 'Save this idea as a MIDI file';
      save.setAttribute('aria-label', `Save card ${i + 1} as MIDI`);
      foot.append(drag, save);
      card.append(no, play, name, sub, heart, line2, mini, foot);
      for (const b of [drag, save]) b.addEventListener('click', (e) => e.stopPropagation());
      save.addEventListener('click', () => {
        if (handlers.onSave) handlers.onSave(i);
      });
      heart.addEventListener('click', (e) => {
        e.stopPropagation();
        if (handlers.onHeart) handlers.onHeart(i);
      });
      play.addEventListener('click', (e) => {
        e.stopPropagation();
        handlers.onPlay(i);
      });
      card.addEventListener('click', () => handlers.onSelect(i));
      card.addEventListener('keydown', (e) => {
        if (e.key === 'Enter') handlers.onPlay(i, false);
      });
      box.append(card);
      if (handlers.onCard) handlers.onCard(card, i);
    }
  }

  /** Card states: selected, the page's playing card, and what the processor plays or queues. */
  function cardStates(S, NB) {
    const cards = $('slots').children;
    for (let i = 0; i < cards.length; i++) {
      const c = cards[i];
      c.classList.toggle('sel', S.sel === i);
      c.classList.toggle('playing', S.playing === i);
      c.classList.toggle('sounding', NB.running && NB.slot === i);
      c.classList.toggle('pending', NB.pending === i);
      c.setAttribute('aria-selected', S.sel === i ? 'true' : 'false');
    }
  }

  function tempoBox(S, plugin) {
    const box = $('bpm');
    if (!box) return;
    box.readOnly = plugin;
    if (plugin) box.title = say("Follows Logic's tempo");
    if (!tempoUnknown) box.value = String(S.bpm);
  }

  /** The tempo from a tick: null shows "—" until the host gives one. */
  function tickTempo(S, bpm) {
    const box = $('bpm');
    if (!box) return;
    if (bpm === null) {
      if (!tempoUnknown) {
        tempoUnknown = true;
        box.value = '';
        box.placeholder = '—';
        box.title = say('Shows the song\'s tempo once Logic plays (or you play a chord with Logic running)');
      }
      return;
    }
    if (bpm !== S.bpm || box.value === '') {
      S.bpm = bpm;
      box.value = String(bpm);
    }
    if (tempoUnknown) {
      tempoUnknown = false;
      box.placeholder = '';
      box.title = say('Tempo in BPM for playing here. In Logic Tarovin follows the song\'s tempo');
    }
  }

  function position(NB) {
    const el = $('pos');
    if (!el) return;
    if (!NB.running || NB.tick < 0) el.textContent = '–.–';
    else el.textContent = `${Math.floor(NB.tick / BAR) + 1}.${Math.floor((NB.tick % BAR) / PPQ) + 1}`;
  }

  function heldChord(NB) {
    const el = $('nowChord');
    if (!el) return;
    const c = NB.held.length ? detectChord(NB.held) : null;
    el.textContent = c && c.name ? c.name : '—';
  }

  /** The time-signature warning; returns true when it newly warns. */
  function signature(sig) {
    const el = $('sigWarn');
    if (!sig || sig === '4/4') {
      if (el) el.hidden = true;
      sigShown = '';
      return false;
    }
    if (el) {
      el.textContent = `${sig}: Tarovin is made for 4/4`;
      el.hidden = false;
    }
    const fresh = sigShown !== sig;
    sigShown = sig;
    return fresh;
  }

  function version(label, guideLine) {
    const el = $('ver');
    if (el) el.textContent = label;
    const g = $('guideVer');
    if (g) g.textContent = guideLine;
  }

  function instrument(on) {
    if (!on) return;
    const line = $('tagline');
    if (line) line.textContent = 'Instrument · plays its own sound and listens to a Side Chain';
    doc.title = 'Tarovin Instrument';
  }

  function remember(on) {
    const box = $('rememberLast');
    if (box) {
      box.checked = !!on;
      box.setAttribute('aria-checked', on ? 'true' : 'false');
    }
  }

  /** The gear's popover: a click toggles it, a press outside or Escape closes it. */
  function bindSettings() {
    const btn = $('setBtn');
    const pop = $('setPop');
    if (!btn || !pop) return;
    const wrap = btn.parentElement;
    const show = (on) => {
      pop.hidden = !on;
      btn.setAttribute('aria-expanded', on ? 'true' : 'false');
    };
    btn.addEventListener('click', () => show(pop.hidden));
    doc.addEventListener('pointerdown', (e) => {
      if (!pop.hidden && !wrap.contains(e.target)) show(false);
    });
    doc.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' && !pop.hidden) {
        show(false);
        btn.focus();
      }
    });
  }

  /**
   * In the plug-in Space and the host's other key commands must reach the
   * host, so after a click the focus is given up again, except by elements
   * that need it to work (the side list walks its items with the arrow keys).
   */
  function releaseFocus() {
    const KEEP = 'input, select, textarea, [contenteditable=""], [contenteditable="true"], [role="menu"], '
      + '[aria-haspopup], [aria-expanded="true"], dialog, #side';
    doc.addEventListener('pointerup', (e) => {
      if (e.button !== 0) return;
      win.setTimeout(() => {
        const a = doc.activeElement;
        if (a && a !== doc.body && typeof a.closest === 'function' && !a.closest(KEEP)) a.blur();
      }, 0);
    });
  }

  /** The running host's name from "init" ('' when unknown): the texts name it. */
  function setHost(name) {
    host = name;
    const hint = $('dragHint');
    if (hint) hint.textContent = say('Drag any card onto a Logic track');
  }

  return {
    setHost, say, toast, buildSlots, cardStates, tempoBox, tickTempo, position, heldChord, signature, version, instrument,
    remember, bindSettings, releaseFocus,
  };
}
