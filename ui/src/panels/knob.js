// The knob: a 120 × 120 dial whose scale runs clockwise from down-left
// through three quarters of a turn. It drags up and down (Shift: fine),
// turns with the wheel and the arrow keys, and a double-click resets it.
// Every knob registers its redraw, so restoring a state or a preset redraws
// them all from S.

export const SWEEP = 1.5 * Math.PI;
export const START = 0.75 * Math.PI;

/** Every knob's redraw, called after S changed from outside the knob. */
export const KNOB_SYNC = [];

/** A stored knob value as the knob shows it: 0..1, or the default when it is no number. */
export function knobValue(v, dflt = 0.5) {
  const n = typeof v === 'number' ? v : NaN;
  if (!Number.isFinite(n)) return Number.isFinite(dflt) ? Math.min(1, Math.max(0, dflt)) : 0.5;
  return Math.min(1, Math.max(0, n));
}

const clamp01 = (x) => Math.min(1, Math.max(0, x));

/** The value while dragging: up raises it, 0.005 a pixel (0.001 with Shift). */
export const dragValue = (atPress, pressY, y, fine) => clamp01(atPress + (pressY - y) * (fine ? 0.001 : 0.005));

/** The value after one wheel step. */
export const wheelValue = (v, deltaY, fine) => clamp01(v - Math.sign(deltaY) * (fine ? 0.005 : 0.02));

/** The value after a key, or null for a key the knob leaves alone. */
export function keyValue(v, key, fine, dflt) {
  const step = fine ? 0.01 : 0.05;
  const round = (x) => clamp01(Math.round(x * 100) / 100);
  switch (key) {
    case 'ArrowUp':
    case 'ArrowRight':
      return round(v + step);
    case 'ArrowDown':
    case 'ArrowLeft':
      return round(v - step);
    case 'Home':
      return 0;
    case 'End':
      return 1;
    case 'Delete':
    case 'Backspace':
      return dflt;
    default:
      return null;
  }
}

const at = (a, r) => [60 + r * Math.cos(a), 60 + r * Math.sin(a)];
const f2 = (x) => (Math.round(x * 100) / 100).toString();

/** The dial's parts for value v: tick lines, the value arc path, the indicator. */
export function dialGeometry(v) {
  const ticks = [];
  for (let i = 0; i <= 24; i++) {
    const a = START + (i / 24) * SWEEP;
    const [x1, y1] = at(a, i % 6 === 0 ? 47 : 48.5);
    const [x2, y2] = at(a, 52);
    ticks.push({ x1, y1, x2, y2, lit: i / 24 <= v });
  }
  const sweep = Math.max(v, 0.002) * SWEEP;
  const [ax, ay] = at(START, 40);
  const [bx, by] = at(START + sweep, 40);
  const arc = `M${f2(ax)} ${f2(ay)}A40 40 0 ${sweep > Math.PI ? 1 : 0} 1 ${f2(bx)} ${f2(by)}`;
  const a = START + v * SWEEP;
  const [ix1, iy1] = at(a, 11);
  const [ix2, iy2] = at(a, 24);
  return { ticks, arc, needle: { x1: ix1, y1: iy1, x2: ix2, y2: iy2 } };
}

const SVG = 'http://www.w3.org/2000/svg';

/**
 * A knob for S[key]. ctx: { doc, S, persist, dflt, onInput(v) }.
 * Returns the element; its redraw is in KNOB_SYNC.
 */
export function makeKnob(key, name, sub, colourToken, tip, ctx) {
  const { doc } = ctx;
  const dflt = Number.isFinite(ctx.dflt) ? ctx.dflt : 0.5;
  const el = doc.createElement('div');
  el.className = 'knob';
  el.dataset.key = key;
  el.tabIndex = 0;
  el.setAttribute('role', 'slider');
  el.setAttribute('aria-label', name);
  el.setAttribute('aria-valuemin', '0');
  el.setAttribute('aria-valuemax', '100');
  el.title = `${tip}. Drag up or down (Shift: fine), arrow keys, double-click to reset`;
  el.style.setProperty('--kc', `var(${colourToken})`);

  const svg = doc.createElementNS(SVG, 'svg');
  svg.setAttribute('viewBox', '0 0 120 120');
  svg.setAttribute('aria-hidden', 'true');
  const mk = (tag, attrs) => {
    const n = doc.createElementNS(SVG, tag);
    for (const [k, v] of Object.entries(attrs)) n.setAttribute(k, String(v));
    svg.append(n);
    return n;
  };
  const g0 = dialGeometry(0);
  const ticks = g0.ticks.map((t) => mk('line', { x1: f2(t.x1), y1: f2(t.y1), x2: f2(t.x2), y2: f2(t.y2), class: 'tk' }));
  mk('path', { d: `M${f2(at(START, 40)[0])} ${f2(at(START, 40)[1])}A40 40 0 1 1 ${f2(at(START + SWEEP, 40)[0])} ${f2(at(START + SWEEP, 40)[1])}`, class: 'track' });
  const arc = mk('path', { d: g0.arc, class: 'arc' });
  mk('circle', { cx: 60, cy: 60, r: 31, class: 'cap1' });
  mk('circle', { cx: 60, cy: 60, r: 28.5, class: 'cap2' });
  const needle = mk('line', { class: 'needle' });
  const val = doc.createElement('span');
  val.className = 'kv';
  const lbl = doc.createElement('span');
  lbl.className = 'kl';
  lbl.textContent = name;
  const cap = doc.createElement('span');
  cap.className = 'ks';
  cap.textContent = sub;
  el.append(svg, val, lbl, cap);

  function redraw() {
    const v = knobValue(ctx.S[key], dflt);
    const g = dialGeometry(v);
    g.ticks.forEach((t, i) => ticks[i].classList.toggle('on', t.lit));
    arc.setAttribute('d', g.arc);
    needle.setAttribute('x1', f2(g.needle.x1));
    needle.setAttribute('y1', f2(g.needle.y1));
    needle.setAttribute('x2', f2(g.needle.x2));
    needle.setAttribute('y2', f2(g.needle.y2));
    const pct = String(Math.round(v * 100));
    val.textContent = pct;
    el.setAttribute('aria-valuenow', pct);
    el.setAttribute('aria-valuetext', `${pct}%`);
  }

  function set(v, save) {
    ctx.S[key] = v;
    redraw();
    if (ctx.onInput) ctx.onInput(v);
    if (save) ctx.persist();
  }

  let drag = null;
  el.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    el.focus({ preventScroll: true });
    try {
      el.setPointerCapture(e.pointerId);
    } catch {
      // A synthetic pointer cannot be captured; the drag still works over the knob.
    }
    drag = { v: knobValue(ctx.S[key], dflt), y: e.clientY, id: e.pointerId };
  });
  el.addEventListener('pointermove', (e) => {
    if (!drag || e.pointerId !== drag.id) return;
    set(dragValue(drag.v, drag.y, e.clientY, e.shiftKey), false);
  });
  const end = (e) => {
    if (!drag || e.pointerId !== drag.id) return;
    drag = null;
    ctx.persist();
  };
  el.addEventListener('pointerup', end);
  el.addEventListener('pointercancel', end);
  el.addEventListener('lostpointercapture', end);
  el.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (e.deltaY === 0) return;
    set(wheelValue(knobValue(ctx.S[key], dflt), e.deltaY, e.shiftKey), true);
  }, { passive: false });
  el.addEventListener('keydown', (e) => {
    const v = keyValue(knobValue(ctx.S[key], dflt), e.key, e.shiftKey, dflt);
    if (v === null) return;
    e.preventDefault();
    set(v, true);
  });
  el.addEventListener('dblclick', () => set(dflt, true));

  KNOB_SYNC.push(redraw);
  redraw();
  return el;
}
