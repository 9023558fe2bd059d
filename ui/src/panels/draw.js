// Drawing: each card's mini roll and texts, the selected idea's big piano roll
// with its chord lane, pitch margin and velocity lane, the play head that runs
// between the processor's status messages, and the transport display. Every
// colour comes from the look's tokens, read once per full redraw.

import { BAR, LOOP, PPQ } from '../gen/time.js';
import { chordFor } from '../gen/chordSources.js';
import { CHAR_VAR, charLabel } from '../state.js';
import { chordCtx } from '../cardPlay.js';
import { isObj } from '../gen/helpers.js';
import { hostTick } from '../gen/previewPlan.js';
import { edCount } from '../gen/noteEdit.js';
import {
  cleanNotes, pitchRange, velocitySpread, noteColour, isAccent, mixColour, rollView, zoomPage, barBeat, cardMeta,
  cardTitle, ideaTags, capturedMarks, layoutCapLabels, pitchName, spanOf, noteOrder, opaqueOver,
} from '../gen/rollMath.js';

const COLOURS = ['warm', 'cool', 'purple', 'ok', 'err', 'muted', 'line', 'faint', 'fg', 'bg0', 'bg1', 'panel', 'panel2'];
const FULL_TIP = 'Full window: the piano roll fills the whole Tarovin window. Press again or Esc to go back';
const BACK_TIP = 'Back to the normal view (Esc)';


/**
 * ctx: { doc, win, S, NB, plugin, shown(i) → the notes card i shows,
 * liveChord() → the held chord or null, persist(), browserTick() → the page's
 * own play position in a browser, or -1, pickedNote() → the event number of the
 * note picked for editing on the selected card, or -1 }
 */
export function makeDraw(ctx) {
  const { doc, win, S, NB } = ctx;
  const $ = (id) => doc.getElementById(id);
  let cv = null;
  let d = 1;
  let lastHead = -1;
  let lastSounding = -1;
  let zoomMemory = null;
  let vKey = '';
  const LIVE_BARS = new Array(8).fill('—');
  const ROLL_GEO = { lane: 0, gutter: 0, width: 0, start: 0, len: LOOP, d: 1 };
  const RHIT = [];

  // ---- colours ----------------------------------------------------------------------

  function token(style, name) {
    return style.getPropertyValue(name).trim();
  }

  /** A token's colour as the browser computes it, for values that refer to other tokens. */
  function resolved(name, fallback, probe = null) {
    const own = !probe;
    if (own) {
      probe = doc.createElement('span');
      probe.style.display = 'none';
      doc.body.append(probe);
    }
    probe.style.color = '';
    probe.style.color = `var(${name})`;
    const c = win.getComputedStyle(probe).color;
    if (own) probe.remove();
    return c && c !== 'rgba(0, 0, 0, 0)' ? c : fallback;
  }

  // Glass looks give see-through surfaces; the canvas gets each colour as it shows on the
  // surface behind it: the window's background over the scheme's base, the frame and the
  // panels over the background, everything else over the panel.
  function readColours() {
    const style = win.getComputedStyle(doc.documentElement);
    const probe = doc.createElement('span');
    probe.style.display = 'none';
    doc.body.append(probe);
    const colour = (name, fallback) => (token(style, name) ? resolved(name, fallback, probe) : fallback);
    const out = {};
    for (const k of COLOURS) out[k] = colour(`--${k}`, '#888888');
    const glow = parseFloat(token(style, '--glow'));
    out.glow = Number.isFinite(glow) ? Math.min(1, Math.max(0, glow)) : 1;
    const mode = token(style, '--note-mode').replace(/["']/g, '');
    out.mode = mode === 'led' || mode === 'aurora' ? mode : 'solid';
    out.ng1 = colour('--ng1', out.cool);
    out.ng2 = colour('--ng2', out.purple);
    out.ng3 = colour('--ng3', out.warm);
    out.char = {};
    for (const [name, v] of Object.entries(CHAR_VAR)) out.char[name] = colour(v, out.warm);
    probe.remove();

    const base = /light/.test(style.colorScheme || token(style, 'color-scheme')) ? '#FFFFFF' : '#000000';
    out.bg0 = opaqueOver(out.bg0, base);
    out.bg1 = opaqueOver(out.bg1, out.bg0);
    out.panel = opaqueOver(out.panel, out.bg0);
    for (const k of COLOURS) if (!['bg0', 'bg1', 'panel'].includes(k)) out[k] = opaqueOver(out[k], out.panel);
    for (const k of ['ng1', 'ng2', 'ng3']) out[k] = opaqueOver(out[k], out.panel);
    for (const name of Object.keys(out.char)) out.char[name] = opaqueOver(out.char[name], out.panel);
    return out;
  }

  const charOf = (g) => (isObj(g) ? (g.kind === 'mix' && isObj(g.a) ? g.a.char : g.char) : null);
  const colourOf = (g) => (cv && cv.char[charOf(g)]) || (cv ? cv.warm : '#F5B14C');

  // ---- canvases ---------------------------------------------------------------------

  /** Backing size at the device scale, reassigned only when it changes. Returns { c, w, h } or null. */
  function fit(canvas) {
    if (!canvas || typeof canvas.getContext !== 'function') return null;
    const c = canvas.getContext('2d');
    if (!c) return null;
    const w = Math.max(10, Math.round(canvas.clientWidth * d));
    const h = Math.max(10, Math.round(canvas.clientHeight * d));
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.globalAlpha = 1;
    c.shadowBlur = 0;
    c.clearRect(0, 0, w, h);
    return { c, w, h };
  }

  function roundRect(c, x, y, w, h, r) {
    const rr = Math.max(0, Math.min(r, w / 2, h / 2));
    c.beginPath();
    c.moveTo(x + rr, y);
    c.arcTo(x + w, y, x + w, y + h, rr);
    c.arcTo(x + w, y + h, x, y + h, rr);
    c.arcTo(x, y + h, x, y, rr);
    c.arcTo(x, y, x + w, y, rr);
    c.closePath();
  }

  const fontOf = (px, family) => `${px * d}px ${family}`;
  // Font families, read with the colours at every full redraw.
  let faces = {};
  const face = (name) => faces[name] || 'sans-serif';
  function readFaces() {
    const style = win.getComputedStyle(doc.documentElement);
    faces = {};
    for (const name of ['--f-body', '--f-mono', '--f-display']) faces[name] = token(style, name) || 'sans-serif';
  }

  // Each card's notes as of the last full redraw: the frame loop draws from these,
  // and every change that can move a note asks for a full redraw.
  let noteCache = [];
  /** The notes a card shows, cleaned of anything that cannot be drawn. */
  function notesOf(i) {
    if (noteCache[i]) return noteCache[i];
    let notes;
    try {
      notes = cleanNotes(ctx.shown(i));
    } catch {
      notes = [];
    }
    noteCache[i] = notes;
    return notes;
  }

  const liveSource = () => S.src === 'live';

  // ---- the card roll ----------------------------------------------------------------

  function drawMini(canvas, g, notes, head) {
    const f = fit(canvas);
    if (!f || !cv) return;
    const { c, w, h } = f;
    for (let k = 1; k < 8; k++) {
      c.globalAlpha = k === 4 ? 0.9 : 0.45;
      c.fillStyle = cv.line;
      c.fillRect(Math.round((k / 8) * w), 0, Math.max(1, 0.6 * d), h);
    }
    c.globalAlpha = 1;
    if (!notes.length) {
      c.fillStyle = cv.muted;
      c.font = fontOf(11, face('--f-body'));
      c.textAlign = 'center';
      c.textBaseline = 'middle';
      c.fillText(liveSource() ? 'Hold a chord' : 'No chords', w / 2, h / 2);
      return;
    }
    const range = pitchRange(notes);
    const spread = velocitySpread(notes);
    const colour = colourOf(g);
    const margin = 6 * d;
    const nh = Math.max(2.4 * d, Math.min(4 * d, (h - 12 * d) / (range.hi - range.lo + 1)));
    const yOf = (p) => margin + ((range.hi - p) / Math.max(1, range.hi - range.lo)) * (h - 2 * margin - nh);
    const led = cv.mode === 'led';
    for (const n of notes) {
      const x = (n.tick / LOOP) * w + 0.5 * d;
      const nw = Math.max(2 * d, (n.dur / LOOP) * w - 1.2 * d);
      const under = head >= 0 && head >= n.tick && head < n.tick + n.dur;
      c.fillStyle = noteColour(n, { cv, colour, range, spread });
      c.globalAlpha = under ? 1 : n.ghost ? (led ? 0.3 : 0.35) : led ? 0.95 : 1;
      c.shadowColor = c.fillStyle;
      c.shadowBlur = under ? 10 * d * cv.glow : led && !n.ghost ? 4 * d : 0;
      roundRect(c, x, yOf(n.pitch), nw, nh, nh / 2);
      c.fill();
    }
    c.shadowBlur = 0;
    if (head >= 0) {
      const x = (head / LOOP) * w;
      const grad = c.createLinearGradient(x - 18 * d, 0, x, 0);
      grad.addColorStop(0, 'rgba(0,0,0,0)');
      grad.addColorStop(1, cv.cool);
      c.globalAlpha = 0.25;
      c.fillStyle = grad;
      c.fillRect(x - 18 * d, 0, 18 * d, h);
      c.globalAlpha = 1;
      c.fillStyle = cv.cool;
      c.fillRect(x - 0.75 * d, 0, 1.5 * d, h);
    }
  }

  function drawSlot(i, head) {
    const card = $('slots') && $('slots').children[i];
    const canvas = card && card.querySelector('canvas.mini');
    if (!canvas) return;
    const slot = S.slots[i];
    drawMini(canvas, slot && slot.g, notesOf(i), head);
  }

  // ---- the big roll -----------------------------------------------------------------

  /** The name of bar b's chord in the chord lane, "—" for none. */
  function barChord(b, head) {
    const bar = ((b % 8) + 8) % 8;
    if (liveSource()) {
      if (head >= 0 && Math.floor(head / BAR) % 8 === bar) {
        const now = ctx.liveChord();
        return now && now.name ? now.name : '—';
      }
      return LIVE_BARS[bar];
    }
    const chord = chordFor(chordCtx(S), bar, bar * BAR);
    return chord && chord.name ? chord.name : '—';
  }

  function chordAt(t) {
    if (liveSource()) {
      const now = ctx.liveChord();
      return now && now.name ? now.name : '—';
    }
    const chord = chordFor(chordCtx(S), Math.floor(t / BAR), t);
    return chord && chord.name ? chord.name : '—';
  }

  function drawBig(head) {
    const canvas = $('roll');
    const f = fit(canvas);
    if (!f || !cv) return;
    const { c, w, h } = f;
    const view = rollView(head >= 0 ? head % LOOP : -1, S.rollBars, S.rollPage);
    if (head < 0 && S.rollPage !== view.page && S.rollPage !== undefined) S.rollPage = view.page;
    const i = S.sel;
    const g = S.slots[i] && S.slots[i].g;
    const notes = notesOf(i);
    const colour = colourOf(g);

    const lane = Math.min(28 * d, Math.max(17 * d, 0.3 * h));
    const vel = Math.min(40 * d, Math.max(8 * d, 0.2 * h));
    const gutter = 34 * d;
    const top = lane;
    const bottom = h - vel;
    const area = Math.max(1, bottom - top);
    const xOf = (t) => gutter + ((t - view.start) / view.len) * (w - gutter);
    Object.assign(ROLL_GEO, { lane, gutter, width: w - gutter, start: view.start, len: view.len, d });
    RHIT.length = 0;

    // Shaded bars, grid, lanes and gutter.
    for (let b = Math.floor(view.start / BAR); b * BAR < view.start + view.len; b++) {
      if (b % 2 === 1) {
        c.globalAlpha = 0.55;
        c.fillStyle = cv.panel2;
        c.fillRect(xOf(b * BAR), 0, xOf((b + 1) * BAR) - xOf(b * BAR), h);
      }
    }
    c.globalAlpha = 0.45;
    c.fillStyle = cv.faint;
    c.fillRect(gutter, bottom, w - gutter, vel);
    const step = view.span <= 2 ? 120 : PPQ;
    for (let t = view.start; t <= view.start + view.len; t += step) {
      const x = Math.round(xOf(t));
      if (t % BAR === 0) {
        c.globalAlpha = 1;
        c.fillStyle = cv.line;
        c.fillRect(x, 0, Math.max(1, d), h);
      } else {
        c.globalAlpha = t % PPQ === 0 ? 0.5 : 0.22;
        c.fillStyle = cv.faint;
        c.fillRect(x, lane, Math.max(1, 0.6 * d), h - lane);
      }
    }
    c.globalAlpha = 1;
    c.fillStyle = cv.line;
    c.fillRect(gutter, lane, w - gutter, Math.max(1, d * 0.6));
    c.fillRect(gutter, bottom, w - gutter, Math.max(1, d * 0.6));
    c.fillStyle = cv.panel;
    c.fillRect(0, 0, gutter, h);
    c.fillStyle = cv.line;
    c.fillRect(gutter - Math.max(1, d * 0.6), 0, Math.max(1, d * 0.6), h);

    // The sixteenth under the head.
    if (head >= 0) {
      const t = head % LOOP;
      if (t >= view.start && t < view.start + view.len) {
        const s = Math.floor(t / 120) * 120;
        c.globalAlpha = 0.1;
        c.fillStyle = cv.cool;
        c.fillRect(xOf(s), lane, xOf(s + 120) - xOf(s), area);
        c.globalAlpha = 1;
      }
    }

    // Chord lane.
    const nowBar = head >= 0 ? Math.floor((head % LOOP) / BAR) : -1;
    const showCap = S.src === 'cap' && S.take && Array.isArray(S.take.segs) && S.take.segs.length > 0;
    c.textBaseline = 'alphabetic';
    c.textAlign = 'left';
    for (let b = Math.floor(view.start / BAR); b * BAR < view.start + view.len; b++) {
      const x = xOf(b * BAR);
      c.fillStyle = b === nowBar ? cv.cool : cv.muted;
      c.font = fontOf(10, face('--f-mono'));
      c.fillText(String(b + 1), x + 7 * d, lane * 0.62);
      const picked = typeof ctx.pickedBox === 'function' ? ctx.pickedBox() : -1;
      if (picked >= 0 && S.src === 'prog' && b % 4 === picked) {
        c.fillStyle = cv.cool;
        c.fillRect(x + 4 * d, lane - 4 * d, xOf((b + 1) * BAR) - x - 8 * d, 2 * d);
      }
      if (!showCap) {
        const name = barChord(b, head);
        if (name !== '—') {
          c.fillStyle = b === nowBar ? cv.fg : cv.muted;
          c.font = `600 ${fontOf(12.5, face('--f-display'))}`;
          c.fillText(name, x + 22 * d, lane * 0.66, Math.max(10, xOf((b + 1) * BAR) - x - 25 * d));
        }
      }
    }
    if (showCap) drawCapLabels(c, xOf, view, lane, head);

    // Notes.
    if (!notes.length) {
      c.fillStyle = cv.muted;
      c.font = fontOf(13, face('--f-body'));
      c.textAlign = 'center';
      c.textBaseline = 'middle';
      c.fillText(liveSource() ? 'Hold a chord on the keyboard to hear and see this idea' : 'Type at least one chord',
        gutter + (w - gutter) / 2, top + area / 2);
    } else {
      const range = pitchRange(notes);
      const spread = velocitySpread(notes);
      const zoom = Math.min(1.6, 1 + (8 / view.span - 1) * 0.2);
      const inner = area - 16 * d;
      const nh = Math.max(4 * d, Math.min(9 * d * zoom, (inner / (range.hi - range.lo + 1)) * 1.1));
      const yOf = (p) => top + 8 * d + ((range.hi - p) / Math.max(1, range.hi - range.lo)) * (inner - nh);

      // Octave lines and the pitch margin.
      c.font = fontOf(9.5, face('--f-mono'));
      c.textAlign = 'right';
      c.textBaseline = 'middle';
      const names = [];
      for (let p = range.hi; p >= range.lo; p--) {
        if (p % 12 === 0) {
          c.globalAlpha = 0.8;
          c.fillStyle = cv.line;
          c.fillRect(gutter, Math.round(yOf(p) + nh / 2), w - gutter, Math.max(1, 0.6 * d));
          c.globalAlpha = 1;
        }
      }
      let lo = Infinity;
      let hi = -Infinity;
      for (const n of notes) {
        lo = Math.min(lo, n.pitch);
        hi = Math.max(hi, n.pitch);
      }
      for (let p = range.hi; p >= range.lo; p--) if (p % 12 === 0 || p === lo || p === hi) names.push(p);
      let lastY = -Infinity;
      for (const p of names) {
        const y = yOf(p) + nh / 2;
        if (y - lastY < 12 * d) continue;
        lastY = y;
        c.fillStyle = p % 12 === 0 ? cv.fg : cv.muted;
        c.fillText(pitchName(p), gutter - 6 * d, y);
      }

      const t = head >= 0 ? head % LOOP : -1;
      const picked = typeof ctx.pickedNote === 'function' ? ctx.pickedNote() : -1;
      const inView = (n) => n.tick + n.dur > view.start && n.tick < view.start + view.len;
      for (const n of notes) {
        if (!inView(n)) continue;
        const x = xOf(n.tick) + d;
        const nw = Math.max(3 * d, (n.dur / view.len) * (w - gutter) - 2 * d);
        const y = yOf(n.pitch);
        const under = t >= n.tick && t < n.tick + n.dur;
        const col = noteColour(n, { cv, colour, range, spread });
        const vw = Math.max(2 * d, Math.min(nw, 5 * d));
        const vh = ((vel - 10 * d) * n.vel) / 127;
        RHIT.push({ x, y, w: nw, h: nh, note: n, vx: x, vy: h - 5 * d - vh, vw, vb: h });
        if (n.ghost) {
          c.globalAlpha = under ? 1 : 0.6;
          c.strokeStyle = col;
          c.lineWidth = 1.3 * d;
          roundRect(c, x, y, nw, nh, Math.min(nh / 2, 2 * d));
          c.stroke();
        } else {
          c.globalAlpha = 1;
          c.shadowColor = col;
          c.shadowBlur = under ? 16 * d * cv.glow : cv.glow > 0.5 ? 5 * d * cv.glow : 0;
          c.fillStyle = col;
          roundRect(c, x, y, nw, nh, Math.min(nh / 2, 2 * d));
          c.fill();
          c.shadowBlur = 0;
          c.strokeStyle = mixColour(col, cv.fg, 0.45);
          c.lineWidth = Math.max(1, 0.8 * d);
          c.stroke();
          c.fillStyle = cv.panel;
          c.fillRect(x, y + nh / 4, 1.2 * d, nh / 2);
          if (isAccent(n.vel, spread)) {
            c.fillStyle = col;
            c.beginPath();
            c.moveTo(x, y - 2 * d);
            c.lineTo(x + 4 * d, y - 2 * d);
            c.lineTo(x + 2 * d, y - 5.5 * d);
            c.closePath();
            c.fill();
          }
        }
        // Velocity lane.
        c.globalAlpha = n.ghost ? 0.35 : 1;
        c.fillStyle = col;
        c.fillRect(x, h - 5 * d - vh, vw, vh);
        c.globalAlpha = 1;
        // The note picked for editing, outlined with its velocity bar.
        if (picked >= 0 && n._i === picked) {
          c.strokeStyle = cv.fg;
          c.lineWidth = 1.6 * d;
          roundRect(c, x - 1.5 * d, y - 1.5 * d, nw + 3 * d, nh + 3 * d, Math.min(nh / 2, 3 * d));
          c.stroke();
          c.strokeRect(x - d, h - 5 * d - vh - d, vw + 2 * d, vh + 2 * d);
        }
      }
    }

    // Play head.
    if (head >= 0) {
      const t = head % LOOP;
      if (t >= view.start && t < view.start + view.len) {
        const x = xOf(t);
        const grad = c.createLinearGradient(x - 40 * d, 0, x, 0);
        grad.addColorStop(0, 'rgba(0,0,0,0)');
        grad.addColorStop(1, cv.cool);
        c.globalAlpha = 0.22;
        c.fillStyle = grad;
        c.fillRect(x - 40 * d, top, 40 * d, area);
        c.globalAlpha = 1;
        c.shadowColor = cv.cool;
        c.shadowBlur = 12 * d * cv.glow;
        c.fillStyle = cv.cool;
        c.fillRect(x - 1.25 * d, 0, 2.5 * d, h);
        c.shadowBlur = 0;
        c.beginPath();
        c.moveTo(x - 5 * d, 0);
        c.lineTo(x + 5 * d, 0);
        c.lineTo(x, 6 * d);
        c.closePath();
        c.fill();
      }
    }
  }

  function drawCapLabels(c, xOf, view, lane, head) {
    const marks = capturedMarks(S.take).filter((m) => m.tick >= view.start && m.tick < view.start + view.len);
    const display = face('--f-display');
    const measure = (s, px) => {
      c.font = `600 ${fontOf(px, display)}`;
      return c.measureText(s).width;
    };
    const labels = layoutCapLabels(marks, xOf, measure, d, (t) => (Math.floor(t / BAR) + 1) * BAR);
    const t = head >= 0 ? head % LOOP : -1;
    labels.forEach((l, k) => {
      const next = labels[k + 1];
      const sounding = t >= l.tick && (!next || t < next.tick);
      if (l.tick % BAR !== 0) {
        c.fillStyle = cv.line;
        c.fillRect(xOf(l.tick), lane * 0.45, Math.max(1, d), lane * 0.55);
      }
      c.font = `600 ${fontOf(l.px, display)}`;
      if (l.row === 2) {
        const tw = c.measureText(l.name).width;
        c.globalAlpha = 0.85;
        c.fillStyle = cv.panel;
        c.fillRect(l.x - 2 * d, lane + d, tw + 4 * d, 12 * d);
        c.globalAlpha = 1;
      }
      c.globalAlpha = l.carried ? 0.5 : 1;
      c.fillStyle = sounding ? cv.fg : cv.muted;
      c.fillText(l.name, l.x, l.row === 2 ? lane + 10 * d : lane * 0.66);
      c.globalAlpha = 1;
    });
  }

  // ---- texts and states --------------------------------------------------------------

  function cardTexts(i) {
    const card = $('slots') && $('slots').children[i];
    if (!card) return;
    const slot = S.slots[i];
    const g = slot && slot.g;
    const notes = notesOf(i);
    const m = cardMeta(g, notes);
    const first = card.querySelector('.ch');
    if (first) first.textContent = isObj(g) ? m.first : '';
    const second = card.querySelector('.m2');
    if (second) {
      second.replaceChildren();
      if (isObj(g)) {
        second.append(doc.createTextNode(`${m.density} · ${m.feel}`));
        if (m.origin) {
          const it = doc.createElement('i');
          it.textContent = ` ${m.origin}`;
          second.append(it);
        }
        if (m.fx) second.append(doc.createTextNode(` · ${m.fx}`));
        if (slot.locked) {
          const kept = doc.createElement('b');
          kept.textContent = ' Kept';
          second.append(kept);
        }
      }
    }
    if (isObj(g)) card.title = `${cardTitle(g, notes, charLabel(g))}. Click to select it`;
    card.classList.toggle('edited', edCount(g, S.speed) > 0);
  }

  /** The selected idea's tags, number and info line. */
  function ideaInfo() {
    const i = S.sel;
    const g = S.slots[i] && S.slots[i].g;
    const box = $('ideaTags');
    if (box) {
      box.replaceChildren();
      for (const [k, v] of ideaTags(g)) {
        const tag = doc.createElement('span');
        tag.className = 'tag';
        const key = doc.createElement('b');
        key.textContent = k;
        tag.append(key, doc.createTextNode(` ${v}`));
        box.append(tag);
      }
    }
    const no = $('selNo');
    if (no) no.textContent = String(i + 1);
    const info = $('rollInfo');
    if (info) {
      const notes = notesOf(i);
      const speed = S.speed === 0.5 ? ' · ½×' : S.speed === 2 ? ' · 2×' : '';
      info.textContent = isObj(g) ? `${cardMeta(g, notes).first}${speed} · ${notes.length} notes` : '';
    }
    const pill = $('ideaName');
    if (pill && isObj(g)) {
      pill.textContent = `${i + 1} · ${typeof g.name === 'string' ? g.name : '—'}`;
      const sub = $('ideaSub');
      if (sub) {
        const what = g.kind === 'rhythm' ? g.style : noteOrder(g.kind === 'mix' ? g.a : g) || (g.hook ? 'Hook' : 'Pattern');
        sub.textContent = `${charLabel(g)} · ${what || ''}${S.slots[i].locked ? ' · ♥' : ''}`;
      }
      const wrap = $('ideaPill');
      if (wrap) wrap.classList.toggle('kept', !!S.slots[i].locked);
    }
  }

  function paintVKey() {
    const bar = doc.querySelector('.vKeyBar');
    if (!bar || !cv) return;
    const g = S.slots[S.sel] && S.slots[S.sel].g;
    const colour = colourOf(g);
    const key = `${colour}|${cv.panel}|${cv.fg}`;
    if (key === vKey) return;
    vKey = key;
    const spread = { lo: 0, hi: 127, loudest: 127, any: true };
    const stops = [0, 0.25, 0.5, 0.75, 1].map((t) => {
      const vel = ((t - 0.08) / 0.92) * 127;
      return noteColour({ vel, pitch: 60 }, { cv: { ...cv, mode: 'solid' }, colour, range: { lo: 0, hi: 127 }, spread });
    });
    bar.style.background = `linear-gradient(90deg, ${stops.join(', ')})`;
    const swatch = doc.querySelector('.legend .ct');
    if (swatch) swatch.style.setProperty('--sw', colour);
  }

  function drawRoll(head) {
    paintVKey();
    drawBig(head);
  }

  // ---- the whole page and the frame loop ---------------------------------------------

  function scale() {
    return Math.min(3, Math.max(1, Number(win.devicePixelRatio) || 1));
  }

  function drawAll() {
    d = scale();
    cv = readColours();
    readFaces();
    noteCache = [];
    const head = lastHead;
    for (let i = 0; i < S.slots.length; i++) {
      cardTexts(i);
      drawSlot(i, i === lastSounding ? head : -1);
    }
    ideaInfo();
    drawRoll(lastSounding === S.sel ? head : -1);
    zoomButtons();
    if (typeof ctx.afterDrawAll === 'function') ctx.afterDrawAll();
  }

  /** The play position now, in ticks, or -1 when nothing plays. */
  function tickNow() {
    if (ctx.plugin) {
      if (!NB.running || !(NB.tick >= 0)) return -1;
      return hostTick(NB.tick, NB.at || 0, win.performance.now(), NB.bpm);
    }
    const t = typeof ctx.browserTick === 'function' ? ctx.browserTick() : -1;
    return Number.isFinite(t) ? t : -1;
  }

  const playingNow = () => (ctx.plugin ? (NB.running && NB.slot >= 0 ? NB.slot : S.playing) : S.playing);

  function markChord(t) {
    const boxes = Array.from(doc.querySelectorAll('#chordsBody .cbox, #prog input'));
    boxes.forEach((b) => b.classList.remove('now'));
    if (S.src !== 'prog' || t < 0) return;
    const held = boxes.filter((b) => String(b.value || b.textContent || '').trim() !== '');
    if (!held.length) return;
    held[Math.floor(t / BAR) % 8 % held.length].classList.add('now');
  }

  function frame() {
    const t = tickNow();
    const pos = $('pos');
    const chord = $('nowChord');
    if (t >= 0) {
      const sounding = playingNow();
      if (lastSounding >= 0 && lastSounding !== sounding) drawSlot(lastSounding, -1);
      if (sounding >= 0) drawSlot(sounding, t % LOOP);
      if (sounding === S.sel) drawRoll(t);
      else if (lastSounding === S.sel) drawRoll(-1);
      lastSounding = sounding;
      lastHead = t % LOOP;
      if (pos) pos.textContent = barBeat(t);
      const name = chordAt(t);
      if (chord) chord.textContent = name;
      if (liveSource() && name !== '—' && NB.now !== false) LIVE_BARS[Math.floor(t / BAR) % 8] = name;
      markChord(t);
    } else if (lastHead >= 0) {
      lastHead = -1;
      lastSounding = -1;
      drawAll();
      if (pos) pos.textContent = '–.–';
      if (chord) chord.textContent = '—';
      markChord(-1);
    }
  }

  function loop() {
    try {
      frame();
    } catch (e) {
      // A drawing fault must not stop the play head for good.
      if (win.console) win.console.error(e);
    }
    win.requestAnimationFrame(loop);
  }

  // ---- zoom and full window -------------------------------------------------------------

  function zoomButtons() {
    const span = spanOf(S.rollBars);
    for (const b of doc.querySelectorAll('#rollZoom [data-zoom]')) {
      b.setAttribute('aria-pressed', Number(b.dataset.zoom) === span ? 'true' : 'false');
    }
    for (const id of ['rollPrev', 'rollNext']) {
      const b = $(id);
      if (b) b.hidden = span === 8;
    }
  }

  function setZoom(z) {
    const from = spanOf(S.rollBars);
    const page = rollView(-1, S.rollBars, S.rollPage).page;
    const next = zoomPage(from, page, z, zoomMemory);
    zoomMemory = next.memory;
    S.rollBars = spanOf(z);
    S.rollPage = next.page;
    zoomButtons();
    drawRoll(lastSounding === S.sel ? lastHead : -1);
    ctx.persist();
  }

  function stepPage(by) {
    const view = rollView(-1, S.rollBars, S.rollPage);
    S.rollPage = (view.page + by + view.pages) % view.pages;
    drawRoll(lastSounding === S.sel ? lastHead : -1);
    ctx.persist();
  }

  const mod = $('rollMod');
  const full = $('rollFull');
  function setFull(on) {
    if (!mod) return;
    mod.classList.toggle('full', on);
    if (full) {
      full.textContent = on ? '⤡' : '⤢';
      full.title = on ? BACK_TIP : FULL_TIP;
    }
    win.requestAnimationFrame(() => drawRoll(lastSounding === S.sel ? lastHead : -1));
  }
  const blurAfterClick = (b) => b.addEventListener('click', (e) => {
    // Space must reach the transport, not press the roll tool again.
    if (e.detail > 0) b.blur();
  });
  for (const b of doc.querySelectorAll('#rollZoom [data-zoom]')) {
    b.addEventListener('click', () => setZoom(Number(b.dataset.zoom)));
    blurAfterClick(b);
  }
  for (const [id, by] of [['rollPrev', -1], ['rollNext', 1]]) {
    const b = $(id);
    if (b) {
      b.addEventListener('click', () => stepPage(by));
      blurAfterClick(b);
    }
  }
  if (full) {
    full.title = FULL_TIP;
    full.addEventListener('click', () => setFull(!mod.classList.contains('full')));
    blurAfterClick(full);
  }
  doc.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && mod && mod.classList.contains('full')) setFull(false);
  });

  // ---- redraw triggers ---------------------------------------------------------------

  let pending = false;
  /** A full redraw on the next animation frame, once however often it is asked for. */
  function redrawSoon() {
    if (pending) return;
    pending = true;
    win.requestAnimationFrame(() => {
      pending = false;
      drawAll();
    });
  }
  if (typeof win.ResizeObserver === 'function') {
    const ro = new win.ResizeObserver(() => redrawSoon());
    const plug = $('plug');
    if (plug) ro.observe(plug);
    const roll = $('roll');
    if (roll) ro.observe(roll);
  } else win.addEventListener('resize', redrawSoon);
  if (win.matchMedia) {
    // The pixel density changes when the window moves to another screen.
    let mq = null;
    const watch = () => {
      if (mq && typeof mq.removeEventListener === 'function') mq.removeEventListener('change', onDensity);
      mq = win.matchMedia(`(resolution: ${scale()}dppx)`);
      if (mq && typeof mq.addEventListener === 'function') mq.addEventListener('change', onDensity);
    };
    const onDensity = () => {
      watch();
      redrawSoon();
    };
    watch();
  }
  if (doc.fonts && doc.fonts.ready) doc.fonts.ready.then(redrawSoon, () => {});
  win.addEventListener('dvn-look-change', redrawSoon);

  win.requestAnimationFrame(loop);

  return {
    drawAll, redrawSoon, drawSlot, drawRoll, frame, ideaInfo, setZoom, markChord,
    /** Card i's notes as drawn (cached until the next full redraw), for the browser preview. */
    notes: (i) => notesOf(i),
    ROLL_GEO, RHIT, LIVE_BARS,
    get head() { return lastHead; },
  };
}
