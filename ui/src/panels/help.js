// The message line and the hover help. The line tells what the last action
// did; while the mouse rests on a control it shows that control's tip
// instead, and goes back to the message when the mouse leaves. Messages are
// the page's own markup (bold and italic marks); every name or tip put into
// the line goes through esc().

import { esc } from '../esc.js';
import { hostText } from '../host.js';

export const FIRST_MSG = 'The selected idea has a thick outline; the one playing has a bar on top. Shaping actions put their result on the next open card.';

const SHOW_MS = 60;
const BACK_MS = 250;
const NAME_MAX = 28;

/** Tips for controls that have none of their own (texts written for Logic; see hostText). */
export const TIPS = Object.freeze({
  bpmUp: 'Tempo up 1 BPM (in Logic Tarovin follows the song\'s tempo)',
  bpmDn: 'Tempo down 1 BPM (in Logic Tarovin follows the song\'s tempo)',
  bpm: 'Tempo in BPM for playing here. In Logic Tarovin follows the song\'s tempo',
  sound: 'Preview sound in this window. In Logic your own synth plays the MIDI',
  skin: 'The look of the window. Clean (0.27) is the default: light, with Clean Dark for dark rooms. Aurora is the 0.21 look (Aurora still: no movement), Studio the hardware look; Night EQ is the look before 0.21. Duskvane looks: the ten looks every Duskvane plugin offers. Saved with the project',
  preset: 'Fill the 4 chord boxes with a ready-made progression',
  style: 'Preset: sets Character, knobs, Range, Feel and Speed in one go and makes new ideas (hearted cards stay). Your own presets are here too',
  clearKeys: 'Let go of every held and latched note, so the arp stops',
  styleName: 'A name for your preset',
  styleCancel: 'Close without saving',
  styleOk: 'Save the preset with this name. It\'s there in every project',
  lovedClose: 'Close Loved',
  lovedOpen: 'Open the Loved folder in your file manager (Music/Duskvane/Tarovin/Loved)',
  lovedKind: 'Show every loved idea, only Arp ideas or only Chord rhythms (Arp + Chords ideas show under All)',
  guideFind: 'Type part of a control\'s name or what it does',
  helpClose: 'Close the Guide',
  rollDrag: 'Hold and drag onto a Logic track to get the selected idea as a MIDI region',
});

const squash = (t) => String(t || '').replace(/\s+/g, ' ').trim();

/** A label's own words, without the menus and fields inside it. */
function labelText(label) {
  let t = '';
  for (const n of label.childNodes) {
    if (n.nodeType === 3) t += n.textContent;
    else if (n.nodeType === 1 && !/^(SELECT|INPUT|TEXTAREA|OPTION)$/.test(n.tagName)) t += labelText(n);
  }
  return t;
}

/**
 * A control's name: a label for it, its accessibility label, the label or
 * caption inside it, a button's full label or shown text, its placeholder.
 */
export function controlName(el) {
  if (!el || el.nodeType !== 1) return '';
  if (el.tagName === 'LABEL') return squash(labelText(el));
  if (el.labels && el.labels.length) {
    const t = squash(labelText(el.labels[0]));
    if (t) return t;
  }
  const aria = el.getAttribute('aria-label');
  if (aria && squash(aria)) return squash(aria);
  const inner = el.querySelector && el.querySelector('label, .kl, .lbl');
  if (inner && squash(inner.textContent)) return squash(labelText(inner));
  if (el.tagName === 'BUTTON') return squash(el.dataset.long || el.textContent);
  return squash(el.getAttribute('placeholder'));
}

/** The hover line for a control: a bold name first unless it is long or the tip starts with it. */
export function tipLine(name, tip) {
  const n = squash(name);
  const t = squash(tip);
  if (n && n.length < NAME_MAX && !t.startsWith(n)) return `<b>${esc(n)}:</b> ${esc(t)}`;
  return esc(t);
}

/** ctx: { doc, win, host() } */
export function makeHelp(ctx) {
  const { doc, win } = ctx;
  const line = () => doc.getElementById('msg');
  let lastMsg = FIRST_MSG;
  let tipEl = null;
  let hold = false;
  let cur = null;
  let msgXY = null;
  let timer = null;

  function show(html, hover) {
    const el = line();
    if (!el) return;
    el.classList.toggle('hover', !!hover);
    const span = doc.createElement('span');
    span.className = 'mt';
    span.innerHTML = html;
    el.replaceChildren(span);
    if (!hover) el.title = squash(span.textContent);
    // The Clean looks fit a long line into its room at once.
    if (typeof win.dvnFitMsg === 'function') win.dvnFitMsg();
  }

  /** A message: page markup with <b> and <i> marks; values in it come through esc(). */
  function msg(html) {
    lastMsg = String(html);
    if (timer !== null) win.clearTimeout(timer);
    timer = null;
    hold = true;
    msgXY = cur;
    show(lastMsg, false);
  }

  function helpFor(target) {
    for (let el = target; el && el.nodeType === 1; el = el.parentElement) {
      if (el === doc.body || el === doc.documentElement) return null;
      if (el.id === 'msg' || el.id === 'help') return null;
      const t = el.getAttribute('title');
      if (t && t.trim()) return el.closest('#help, #msg') ? null : el;
    }
    return null;
  }

  const near = (a, b) => !!(a && b && Math.abs(a.x - b.x) <= 1 && Math.abs(a.y - b.y) <= 1);

  function enter(el) {
    if (el === tipEl) return;
    tipEl = el;
    if (hold && near(cur, msgXY)) return;
    hold = false;
    if (timer !== null) win.clearTimeout(timer);
    timer = win.setTimeout(() => {
      timer = null;
      if (tipEl && tipEl.isConnected) show(tipLine(controlName(tipEl), tipEl.getAttribute('title')), true);
      else show(lastMsg, false);
    }, el ? SHOW_MS : BACK_MS);
  }

  const at = (e) => ({ x: e.clientX, y: e.clientY });
  doc.addEventListener('pointermove', (e) => {
    cur = at(e);
  }, { capture: true, passive: true });
  doc.addEventListener('pointerdown', (e) => {
    cur = at(e);
  }, { capture: true, passive: true });
  doc.addEventListener('pointerover', (e) => {
    cur = at(e);
    enter(helpFor(e.target));
  });
  doc.documentElement.addEventListener('pointerleave', () => enter(null));

  /** Gives the table's tips to controls without one; the texts name the running host. */
  function addTips() {
    for (const [id, tip] of Object.entries(TIPS)) {
      const el = doc.getElementById(id);
      if (!el) continue;
      if (el.hasAttribute('title') && !el.hasAttribute('data-auto-tip')) continue;
      el.title = hostText(tip, ctx.host());
      el.setAttribute('data-auto-tip', '');
    }
  }

  show(FIRST_MSG, false);
  return { msg, addTips, get lastMsg() { return lastMsg; } };
}
