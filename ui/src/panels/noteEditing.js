// Editing single notes in the big roll: a pencil switches edit mode; a click
// picks a note, a drag up or down changes its velocity, a drag of its right end
// its length; Delete removes it and "Original notes" brings them all back. An
// edit is stored on the card's idea as a change to its event (so the idea
// still follows new chords), hearts the card and keeps its Loved copy in step.

import { clamp, round } from '../gen/math.js';
import { isObj } from '../gen/helpers.js';
import { pitchName } from '../gen/rollMath.js';
import { invalidateCard } from '../gen/cardNotes.js';
import { edOk, edCount, withEdit } from '../gen/noteEdit.js';
import { cardEv } from '../gen/cardNotes.js';
import { snapshot, setAfter } from '../undo.js';
import { hostText } from '../host.js';

export const ON_TEXT = '<b>Edit notes on.</b> Click a note; drag up/down = velocity, right end = length.';
export const OFF_TEXT = 'Edit notes off: drag the roll into Logic again.';
export const SEC_ON_TOAST = 'Notes are edited on the Idea itself (pick Idea in Sections). Your edits carry into every section.';
export const SEC_PICK_TOAST = 'Pick Idea in Sections to edit notes. Your edits carry into every section.';
export const VEL_DONE = 'Velocity changed. Hearted, and saved to Loved as an edited copy; Undo puts it back.';
export const LEN_DONE = 'Length changed. Hearted, and saved to Loved as an edited copy; Undo puts it back.';
export const DEL_DONE = 'Note removed. Hearted, and saved to Loved as an edited copy; Undo or Original notes brings it back.';
export const RESET_DONE = 'Original notes are back.';

/** Velocity per pixel of vertical drag (up is louder). */
export const VEL_PER_PX = 0.8;
/** Lengths snap to a 32nd. */
export const LEN_GRID = 60;
export const LEN_LO = 60;
export const LEN_HI = 3840;
/** Smaller moves from the press are no drag. */
export const DEAD_PX = 3;

/** A dragged velocity: up (negative dy) is louder, 1..127. */
export const dragVel = (vel0, dy) => clamp(round(vel0 - dy * VEL_PER_PX), 1, 127);

/** A dragged length: the movement in ticks of the view, on the 32nd grid, 60..3840. */
export function dragLen(dur0, dx, width, viewLen) {
  const ticks = width > 0 ? (dx / width) * viewLen : 0;
  return clamp(round((dur0 + ticks) / LEN_GRID) * LEN_GRID, LEN_LO, LEN_HI);
}

/** Sixteenths with one decimal when not whole: 180 ticks is "1.5". */
export function sixteenths(dur) {
  const n = dur / 120;
  return Number.isInteger(n) ? String(n) : (Math.round(n * 10) / 10).toFixed(1);
}

/**
 * The note hit at canvas point (px, py) among the drawn notes (in drawing
 * order): inside a note grown by 2d left, 3d right and 3d up and down, or its
 * velocity bar; a later note whose own rectangle is hit wins over an earlier
 * hit. Each drawn note is { x, y, w, h, note, vx, vy (its velocity bar's top),
 * vb (the canvas bottom) }. Returns { hit, end } (end: the last 6d of a note
 * wider than 12d), or null.
 */
export function hitNote(hits, px, py, d) {
  let found = null;
  for (const r of hits) {
    const inNote = px >= r.x - 2 * d && px <= r.x + r.w + 3 * d && py >= r.y - 3 * d && py <= r.y + r.h + 3 * d;
    const barRight = r.vx + Math.max(6 * d, Math.min(r.w, 5 * d)) + 2 * d;
    const inBar = Number.isFinite(r.vy) && px >= r.vx - 2 * d && px <= barRight && py >= r.vy - 3 * d && py <= r.vb;
    if (!found ? inNote || inBar : inNote) found = r;
  }
  if (!found) return null;
  return { hit: found, end: found.w > 12 * d && px >= found.x + found.w - 6 * d };
}

/**
 * ctx: { doc, win, S, draw (the drawing: RHIT, ROLL_GEO, drawRoll, notes(i)),
 *        undo, updUndo(), msg(html), toast(text), persist(), rebuild(),
 *        loveSync(i), dropSection(i) (the card's song sections are made again),
 *        host() (the running host's name, '' when unknown) }
 */
export function makeNoteEditing(ctx) {
  const { doc, S } = ctx;
  const $ = (id) => doc.getElementById(id);
  let ROLL_EDIT = false;
  let SELN = null;
  let drag = null;

  const card = () => S.sel;
  const ideaOf = (i) => {
    const slot = S.slots[i];
    return slot && isObj(slot.g) ? slot.g : null;
  };
  /** The event number of the picked note on the selected card, or -1. */
  // Event numbers belong to one speed: another speed numbers other events.
  const picked = () => (SELN && SELN.card === card() && SELN.speed === S.speed ? SELN.i : -1);
  const hasAny = (g) => isObj(g) && isObj(g.ed)
    && ((Array.isArray(g.ed.del) && g.ed.del.length > 0) || Object.keys(g.ed.vel || {}).length > 0 || Object.keys(g.ed.dur || {}).length > 0);
  const sectionPicked = () => typeof S.secK === 'string' && S.secK !== '';

  /** The picked note as the roll shows it, or null. */
  function pickedNote() {
    const i = picked();
    if (i < 0) return null;
    return ctx.draw.notes(card()).find((n) => n._i === i) || null;
  }

  function upd() {
    const bar = $('redBar');
    const btn = $('rzEdit');
    const wrap = $('rollMod');
    if (btn) btn.setAttribute('aria-pressed', ROLL_EDIT ? 'true' : 'false');
    if (wrap) wrap.classList.toggle('editing', ROLL_EDIT);
    if (bar) bar.hidden = !ROLL_EDIT;
    const g = ideaOf(card());
    const note = pickedNote();
    if (!note && SELN && SELN.card === card() && !drag) SELN = null;
    const info = $('redInfo');
    if (info) {
      if (note) {
        // The values the edit sets: a long note the next one of its pitch cuts still reads its own length.
        const now = current(note._i, original(note._i));
        const vel = Number.isFinite(now.vel) ? now.vel : note.vel;
        const dur = Number.isFinite(now.dur) ? now.dur : note.dur;
        info.textContent = `${pitchName(note.pitch)} · velocity ${Math.round(vel)} · ${sixteenths(dur)}/16`;
      }
      else {
        const n = edCount(g, S.speed);
        info.textContent = n ? `${n} edit${n === 1 ? '' : 's'} on this idea` : 'Click a note';
      }
    }
    const del = $('redDel');
    if (del) del.disabled = !note;
    const reset = $('redReset');
    if (reset) reset.disabled = !hasAny(g);
  }

  function redrawRoll() {
    ctx.draw.drawAll();
    upd();
  }

  function setRollEdit(on) {
    ROLL_EDIT = !!on;
    SELN = null;
    drag = null;
    ctx.msg(ROLL_EDIT ? ON_TEXT : hostText(OFF_TEXT, typeof ctx.host === 'function' ? ctx.host() : ''));
    if (ROLL_EDIT && sectionPicked()) ctx.toast(SEC_ON_TOAST);
    redrawRoll();
  }

  /** The card's events as rendered, without edits: the originals an edit is measured from. */
  const original = (i) => {
    const g = ideaOf(card());
    const ev = g ? cardEv(g, { speed: S.speed }) : [];
    return ev[i] || null;
  };

  /** Event i's velocity and length with the card's edits (the values a drag starts from). */
  function current(i, orig) {
    const g = ideaOf(card());
    const out = { vel: orig ? orig.vel : NaN, dur: orig ? orig.dur : NaN };
    if (!edOk(g, S.speed)) return out;
    if (isObj(g.ed.vel) && Number.isFinite(g.ed.vel[i])) out.vel = g.ed.vel[i];
    if (isObj(g.ed.dur) && Number.isFinite(g.ed.dur[i])) out.dur = g.ed.dur[i];
    return out;
  }

  /**
   * Stores one change to event i of the selected card: a fresh record with the
   * edits that apply, the change made on it; the card is hearted and made again.
   */
  function editEv(i, change) {
    const c = card();
    const g = ideaOf(c);
    if (!g) return;
    S.slots[c] = { g: withEdit(g, S.speed, change), locked: true };
    invalidateCard(c);
    if (typeof ctx.dropSection === 'function') ctx.dropSection(c);
  }

  function finish(text) {
    if (ctx.loveSync) ctx.loveSync(card());
    ctx.updUndo();
    ctx.rebuild();
    ctx.persist();
    upd();
    ctx.msg(text);
  }

  // ---- pointer ----------------------------------------------------------------------------

  const canvas = $('roll');
  /** Canvas pixels of a pointer event. */
  function point(e) {
    const r = canvas.getBoundingClientRect();
    const sx = r.width > 0 ? canvas.width / r.width : 1;
    const sy = r.height > 0 ? canvas.height / r.height : 1;
    return { x: (e.clientX - r.left) * sx, y: (e.clientY - r.top) * sy };
  }

  // The click that ends an edit press goes no further either (the chord lane would take it).
  let swallowClick = false;
  function onClick(e) {
    if (!swallowClick) return;
    swallowClick = false;
    e.stopImmediatePropagation();
    e.preventDefault();
  }

  function onDown(e) {
    if (!ROLL_EDIT || e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    swallowClick = true;
    if (sectionPicked()) {
      ctx.toast(SEC_PICK_TOAST);
      return;
    }
    const p = point(e);
    const found = hitNote(ctx.draw.RHIT, p.x, p.y, ctx.draw.ROLL_GEO.d || 1);
    if (!found || !Number.isInteger(found.hit.note._i)) {
      SELN = null;
      drag = null;
      redrawRoll();
      return;
    }
    const n = found.hit.note;
    SELN = { card: card(), i: n._i, speed: S.speed };
    const orig = original(n._i);
    const now = current(n._i, orig);
    drag = {
      x0: p.x, y0: p.y, mode: found.end ? 'len' : 'vel', i: n._i,
      vel0: Number.isFinite(now.vel) ? now.vel : Math.round(n.vel), dur0: Number.isFinite(now.dur) ? now.dur : n.dur,
      moved: false, entry: null, origVel: orig ? orig.vel : NaN, origDur: orig ? orig.dur : NaN,
    };
    if (typeof canvas.setPointerCapture === 'function') {
      try {
        canvas.setPointerCapture(e.pointerId);
      } catch {
        // A pointer the browser no longer tracks: the drag still follows the moves it gets.
      }
    }
    redrawRoll();
  }

  function onMove(e) {
    if (!drag) return;
    const p = point(e);
    const dx = p.x - drag.x0;
    const dy = p.y - drag.y0;
    if (!drag.moved) {
      if (Math.hypot(dx, dy) < DEAD_PX) return;
      drag.moved = true;
      drag.entry = ctx.undo.push(snapshot(S));
    }
    const { i } = drag;
    if (drag.mode === 'vel') {
      const v = dragVel(drag.vel0, dy);
      editEv(i, (ed) => {
        if (v === drag.origVel) delete ed.vel[i];
        else ed.vel[i] = v;
      });
    } else {
      const geo = ctx.draw.ROLL_GEO;
      const len = dragLen(drag.dur0, dx, geo.width, geo.len);
      editEv(i, (ed) => {
        if (len === drag.origDur) delete ed.dur[i];
        else ed.dur[i] = len;
      });
    }
    redrawRoll();
  }

  function onUp() {
    if (!drag) return;
    const done = drag;
    drag = null;
    if (!done.moved) return;
    setAfter(done.entry, S);
    finish(done.mode === 'vel' ? VEL_DONE : LEN_DONE);
  }

  if (canvas) {
    canvas.addEventListener('pointerdown', onDown);
    canvas.addEventListener('pointermove', onMove);
    canvas.addEventListener('pointerup', onUp);
    canvas.addEventListener('pointercancel', onUp);
    canvas.addEventListener('click', onClick, true);
  }

  // ---- delete and reset ---------------------------------------------------------------------

  function deleteNote() {
    const i = picked();
    const g = ideaOf(card());
    if (i < 0 || !g || !pickedNote()) return;
    const entry = ctx.undo.push(snapshot(S));
    editEv(i, (ed) => {
      if (!ed.del.includes(i)) ed.del.push(i);
      delete ed.vel[i];
      delete ed.dur[i];
    });
    setAfter(entry, S);
    SELN = null;
    finish(DEL_DONE);
  }

  function resetNotes() {
    const c = card();
    const g = ideaOf(c);
    if (!hasAny(g)) return;
    const entry = ctx.undo.push(snapshot(S));
    const copy = { ...g };
    delete copy.ed;
    S.slots[c] = { g: copy, locked: !!S.slots[c].locked };
    invalidateCard(c);
    if (typeof ctx.dropSection === 'function') ctx.dropSection(c);
    setAfter(entry, S);
    SELN = null;
    finish(RESET_DONE);
  }

  const typing = (el) => !!(el && typeof el.closest === 'function' && el.closest('input, select, textarea, [contenteditable=""], [contenteditable="true"]'));
  doc.addEventListener('keydown', (e) => {
    if (!ROLL_EDIT || (e.key !== 'Delete' && e.key !== 'Backspace')) return;
    if (typing(e.target) || typing(doc.activeElement) || picked() < 0) return;
    e.preventDefault();
    deleteNote();
  });

  const bind = (id, fn) => {
    const b = $(id);
    if (b) {
      b.addEventListener('click', fn);
      // Space and Delete must reach the page, not press the button again.
      b.addEventListener('click', (e) => { if (e.detail > 0) b.blur(); });
    }
  };
  bind('rzEdit', () => setRollEdit(!ROLL_EDIT));
  bind('redDel', deleteNote);
  bind('redReset', resetNotes);
  upd();

  return {
    setRollEdit, editEv, upd, deleteNote, resetNotes,
    /** The event number of the picked note on the selected card, or -1 (the roll outlines it). */
    picked,
    get editing() { return ROLL_EDIT; },
    /** What a press at canvas point (x, y) would pick: { i, end }, or null. */
    hitAt(x, y) {
      const found = hitNote(ctx.draw.RHIT, x, y, ctx.draw.ROLL_GEO.d || 1);
      return found ? { i: found.hit.note._i, end: found.end } : null;
    },
    /** The drawn notes' rectangles in canvas pixels with their event numbers, and the device scale. */
    hits: () => ({
      d: ctx.draw.ROLL_GEO.d || 1, width: ctx.draw.ROLL_GEO.width, len: ctx.draw.ROLL_GEO.len, lane: ctx.draw.ROLL_GEO.lane,
      gutter: ctx.draw.ROLL_GEO.gutter,
      notes: ctx.draw.RHIT.map((r) => ({ x: r.x, y: r.y, w: r.w, h: r.h, i: r.note._i, tick: r.note.tick, pitch: r.note.pitch, vel: r.note.vel, dur: r.note.dur })),
    }),
    /** Whether the card's edits apply at the current speed. */
    applies: (i) => edOk(ideaOf(i), S.speed),
  };
}
