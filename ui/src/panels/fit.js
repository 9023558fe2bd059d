// Label fitting for the Clean looks: a label that does not fit its room gets
// a smaller font (never under 10 px) instead of an ellipsis; only when that
// is not enough are bracketed parts or trailing parts dropped, the full text
// kept in the element's tip. In the plug-in the message line moves under the
// roll, where it may use two lines. Other looks keep their own layout.
//
// Publishes window.dvnFitText() (one pass on the next frame) and
// window.dvnFitMsg() (fit the message line now).

// Fitted elements: the names of the design and this page's own equivalents.
export const FITTED = [
  '.db', '.shead .t', '.smeta span', '.si span', '.sg', '.ideapill b', '.ideapill span', '.mh .info', '.seg button',
  '.srcs button', '.top .pages button', '.m1', '.chip select', '.chip label', '.lcd .k', '.lovedlist .li .nm',
  '.secbar .sechint', '.tlc', '.chars button', '.rstyles button',
  '.slot .nm', '.slot .ch', '#ideaName', '#ideaSub', '#rollInfo', '#sizes button', '#rollZoom button', '.tabs button',
  '.menus select', '.lcd .fl', '#rstyles button', '.speed button', '.shape button', '.actions > button',
  '#chordsBody select', '#chordsBody .pair button',
].join(', ');
const NAME = '.shead .t, .slot .nm';
const META = '.m1, .slot .ch';

const MIN_PX = 10;
const STEP_PX = 0.5;
const STEPS = 16;
const MSG_STEPS = 6;
const MSG_CUTS = 20;
const ARROW_PX = 14;
const SLACK_PX = 0.25;
const BRACKETS = /\s+\([^()]*\)/g;

// ---- text rules (pure) ---------------------------------------------------------------

/** The text without its bracketed parts ("Auto (from your chords)" → "Auto"). */
export const dropBrackets = (text) => String(text).replace(BRACKETS, '').trim();

export const hasBrackets = (text) => /\s+\([^()]*\)/.test(String(text));

/** The text without its last " · " part, or null when it has one part only. */
export function dropLastPart(text) {
  const i = String(text).lastIndexOf(' · ');
  return i > 0 ? text.slice(0, i) : null;
}

/** The text cut at its last ". ", "! " or "? " before the end (the mark kept), or null. */
export function cutSentence(text) {
  const t = String(text).replace(/\s+$/, '');
  let at = -1;
  for (const mark of ['. ', '! ', '? ']) at = Math.max(at, t.lastIndexOf(mark));
  return at >= 0 ? t.slice(0, at + 1) : null;
}

/** The text without its last bracketed part, or null when it has none. */
export function dropLastBracket(text) {
  const t = String(text);
  const all = [...t.matchAll(BRACKETS)];
  if (!all.length) return null;
  const m = all[all.length - 1];
  return t.slice(0, m.index) + t.slice(m.index + m[0].length);
}

// ---- the fitter in a document --------------------------------------------------------

/** Starts fitting in `win`; returns { fitAll, fitMsg, placeMsg, request }. */
export function startFitting(win) {
  const doc = win.document;
  const root = doc.documentElement;
  const touched = new Set();
  let openSel = null;
  let queued = false;
  let measureCtx = null;
  let msgSaved = null;

  const isClean = () => (root.getAttribute('data-skin') || '').startsWith('clean');
  const px = (v) => parseFloat(v) || 0;
  const shown = (el) => el.isConnected && el.getClientRects().length > 0;

  // The inner width less the padding, in fractions of a pixel.
  function room(el, cs) {
    const w = el.getBoundingClientRect().width;
    return w - px(cs.borderLeftWidth) - px(cs.borderRightWidth) - px(cs.paddingLeft) - px(cs.paddingRight);
  }

  function textWidth(text, cs) {
    if (!measureCtx) measureCtx = doc.createElement('canvas').getContext('2d');
    measureCtx.font = `${cs.fontStyle} ${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
    const ls = cs.letterSpacing === 'normal' ? 0 : px(cs.letterSpacing);
    return measureCtx.measureText(text).width + ls * text.length;
  }

  // The laid-out width of an element's text (fractions counted); replaced
  // children such as a glyph sized to the element do not count.
  function contentWidth(el) {
    const walker = doc.createTreeWalker(el, 4);
    const range = doc.createRange();
    let left = Infinity;
    let right = -Infinity;
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (!n.nodeValue.trim()) continue;
      range.selectNodeContents(n);
      for (const r of range.getClientRects()) {
        if (r.width <= 0) continue;
        left = Math.min(left, r.left);
        right = Math.max(right, r.right);
      }
    }
    return right > left ? right - left : 0;
  }

  /** Whether the element's label is wider than its room. */
  function over(el) {
    const cs = win.getComputedStyle(el);
    const space = room(el, cs);
    if (el.tagName === 'SELECT') {
      const o = el.options[el.selectedIndex];
      return !!o && textWidth(o.textContent, cs) > space - ARROW_PX;
    }
    // A label whose box is as wide as its text (a button in a row) fits within rounding;
    // one clipped by its box shows an ellipsis for any fraction over.
    const slack = cs.overflowX === 'visible' ? SLACK_PX : 0.01;
    return contentWidth(el) > space + slack || el.scrollWidth > el.clientWidth;
  }

  const own = (el) => el.children.length === 0;

  function restoreOptions(sel) {
    for (const o of sel.options) {
      if (o.dataset.full !== undefined) {
        o.textContent = o.dataset.full;
        delete o.dataset.full;
      }
    }
  }

  /** Takes back everything fitting did to the element. */
  function undo(el) {
    const d = el.dataset;
    if (d.fitFull !== undefined) {
      // Only a text fitting set: code that wrote a new text since keeps it.
      if (own(el) && el.textContent === d.fitShown) el.textContent = d.fitFull;
      delete d.fitFull;
      delete d.fitShown;
    }
    if (d.fitTip !== undefined) {
      if (el.title === d.fitTip) el.removeAttribute('title');
      delete d.fitTip;
    }
    el.style.fontSize = '';
    el.style.letterSpacing = '';
    el.classList.remove('two');
    if (el.tagName === 'SELECT') restoreOptions(el);
    touched.delete(el);
  }

  function setText(el, text) {
    const d = el.dataset;
    if (d.fitFull === undefined) d.fitFull = el.textContent;
    el.textContent = text;
    d.fitShown = text;
  }

  function tip(el) {
    if (!el.title) {
      el.title = el.textContent;
      el.dataset.fitTip = el.title;
    }
  }

  /** Lowers the font of every overflowing element, in rounds that each lay out once. */
  function shrinkAll(els) {
    // Read: which overflow, and by how much at their computed size.
    let todo = [];
    for (const el of els) {
      if (!shown(el) || !over(el)) continue;
      const cs = win.getComputedStyle(el);
      const size = px(cs.fontSize);
      const space = room(el, cs) - (el.tagName === 'SELECT' ? ARROW_PX : 0);
      const o = el.tagName === 'SELECT' ? el.options[el.selectedIndex] : null;
      const wide = o ? textWidth(o.textContent, cs) : contentWidth(el);
      const lowest = Math.max(MIN_PX, size - STEPS * STEP_PX);
      // Widths scale with the font: start one step above the estimate and go down.
      const guess = wide > 0 ? Math.floor((size * space) / wide / STEP_PX) * STEP_PX + STEP_PX : lowest;
      todo.push({ el, size: Math.min(size, Math.max(lowest, guess)), lowest, top: size });
      touched.add(el);
    }
    const done = [];
    for (let round = 0; todo.length && round <= STEPS; round++) {
      for (const t of todo) {
        if (t.size < t.top) t.el.style.fontSize = `${t.size}px`;
      }
      const next = [];
      for (const t of todo) {
        if (!over(t.el)) continue;
        if (t.size - STEP_PX >= t.lowest - 1e-6) {
          t.size = Math.min(t.size, t.top) - STEP_PX;
          next.push(t);
        } else done.push(t.el);
      }
      todo = next;
    }
    return done;
  }

  /** What is left when the font is as small as it may be: spacing, then shorter texts. */
  function shorten(el) {
    el.style.letterSpacing = '0';
    if (!over(el)) return;
    if (el.tagName === 'SELECT') {
      const o = el.options[el.selectedIndex];
      if (el !== openSel && o && hasBrackets(o.textContent)) {
        o.dataset.full = o.textContent;
        o.textContent = dropBrackets(o.textContent);
      }
      return;
    }
    if (own(el) && hasBrackets(el.textContent)) {
      tip(el);
      setText(el, dropBrackets(el.textContent));
    }
    if (own(el) && el.matches(META) && el.textContent.includes(' · ')) {
      tip(el);
      for (let t = dropLastPart(el.textContent); t !== null && over(el); t = dropLastPart(t)) setText(el, t);
    }
    if (el.matches(NAME) && over(el) && /\s/.test(el.textContent.trim())) el.classList.add('two');
  }

  /** Fits elements into their rooms (undoing the last fitting first). */
  function fitEach(els) {
    for (const el of els) undo(el);
    for (const el of shrinkAll(els)) shorten(el);
  }

  // ---- the message line ----------------------------------------------------------------

  const line = () => doc.getElementById('msg');

  /** In the plug-in with a Clean look the message line sits under the roll. */
  function placeMsg() {
    const el = line();
    if (!el) return;
    const legend = doc.querySelector('#rollMod .legend');
    const under = root.classList.contains('plugin') && isClean() && !!legend;
    if (under && el.parentElement !== legend) {
      legend.prepend(el);
    } else if (!under && el.classList.contains('inLegend')) {
      const loved = doc.getElementById('lovedBtn');
      const bar = doc.querySelector('.actions');
      if (loved && loved.parentElement) loved.before(el);
      else if (bar) bar.append(el);
    }
    el.classList.toggle('inLegend', under);
  }

  function undoMsg(el) {
    el.style.fontSize = '';
    if (msgSaved && msgSaved.span.isConnected && msgSaved.span.parentElement === el) {
      msgSaved.span.innerHTML = msgSaved.html;
    }
    msgSaved = null;
  }

  const msgOver = (el) => el.scrollHeight > el.clientHeight + 1;

  function textPieces(el) {
    const out = [];
    const walker = doc.createTreeWalker(el, 4);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) out.push(n);
    return out;
  }

  /** Fits the message line in its two lines under the roll. */
  function fitMsg() {
    const el = line();
    if (!el) return;
    undoMsg(el);
    if (!el.classList.contains('inLegend') || !isClean() || !shown(el) || !msgOver(el)) return;
    let size = px(win.getComputedStyle(el).fontSize);
    for (let k = 0; k < MSG_STEPS && size - STEP_PX >= MIN_PX - 1e-6 && msgOver(el); k++) {
      size -= STEP_PX;
      el.style.fontSize = `${size}px`;
    }
    if (!msgOver(el)) return;
    const span = el.firstElementChild || el;
    msgSaved = { span, html: span.innerHTML };
    const pieces = textPieces(el);
    // Examples in brackets go first, from the end; then whole trailing sentences.
    for (let i = pieces.length - 1; i >= 0 && msgOver(el); i--) {
      for (let t = dropLastBracket(pieces[i].nodeValue); t !== null && msgOver(el); t = dropLastBracket(t)) {
        pieces[i].nodeValue = t;
      }
    }
    for (let i = pieces.length - 1; i >= 0 && msgOver(el); i--) {
      let cuts = 0;
      for (let t = cutSentence(pieces[i].nodeValue); t !== null && cuts < MSG_CUTS && msgOver(el); t = cutSentence(t)) {
        pieces[i].nodeValue = t;
        cuts++;
      }
    }
  }

  // ---- passes and triggers ------------------------------------------------------------

  const observers = [];

  function fitAll() {
    placeMsg();
    for (const el of Array.from(touched)) if (!el.isConnected) touched.delete(el);
    if (isClean()) {
      fitEach(Array.from(doc.querySelectorAll(FITTED)));
      fitMsg();
    } else {
      for (const el of Array.from(touched)) undo(el);
      for (const el of doc.querySelectorAll('[data-fit-full], [data-fit-tip]')) undo(el);
      for (const el of doc.querySelectorAll(FITTED)) if (el.style.fontSize) el.style.fontSize = '';
      const m = line();
      if (m) undoMsg(m);
    }
    // What the pass itself changed is no reason for another pass.
    for (const o of observers) o.takeRecords();
  }

  function request() {
    if (queued) return;
    queued = true;
    win.requestAnimationFrame(() => {
      queued = false;
      fitAll();
    });
  }

  function msgNow() {
    placeMsg();
    fitMsg();
    for (const o of observers) o.takeRecords();
  }

  win.dvnFitText = request;
  win.dvnFitMsg = msgNow;

  // Menus: the one being opened shows its options whole.
  const menuOf = (e) => (e.target && e.target.tagName === 'SELECT' && e.target.matches(FITTED) ? e.target : null);
  const opening = (e) => {
    const sel = menuOf(e);
    if (!sel) return;
    openSel = sel;
    restoreOptions(sel);
  };
  const closing = (e) => {
    const sel = menuOf(e);
    if (!sel || sel !== openSel) return;
    openSel = null;
    request();
  };
  doc.addEventListener('pointerdown', opening, true);
  doc.addEventListener('keydown', opening, true);
  doc.addEventListener('change', closing, true);
  doc.addEventListener('focusout', closing, true);

  win.addEventListener('resize', request);
  if (typeof win.MutationObserver === 'function') {
    const mo = new win.MutationObserver(request);
    observers.push(mo);
    mo.observe(root, { attributes: true, attributeFilter: ['data-skin', 'class'] });
    const watch = (sel, attrs) => {
      for (const el of doc.querySelectorAll(sel)) {
        mo.observe(el, { childList: true, subtree: true, characterData: true, ...(attrs ? { attributes: true, attributeFilter: attrs } : {}) });
      }
    };
    watch('#slots, #ideaPill, .deck, .tabs');
    watch('#side', ['class', 'aria-expanded', 'hidden']);
    const mm = new win.MutationObserver(msgNow);
    observers.push(mm);
    const m = line();
    if (m) mm.observe(m, { childList: true, subtree: true, characterData: true });
  }
  if (typeof win.ResizeObserver === 'function') {
    const ro = new win.ResizeObserver(request);
    const side = doc.getElementById('side');
    for (const el of [side, side && side.firstElementChild, doc.querySelector('.deck'), doc.getElementById('slots'),
      doc.querySelector('#rollMod > header'), doc.querySelector('.top')]) {
      if (el) ro.observe(el);
    }
  }
  if (doc.fonts && doc.fonts.ready) doc.fonts.ready.then(request, () => {});
  request();
  return { fitAll, fitMsg: msgNow, placeMsg, request, fitOne: (el) => fitEach([el]) };
}
