// The window size: in the plug-in the S, M and L buttons and the corner grip
// ask the editor for a window size; in a browser they set the stage width.

import { makeSizer, clampSize, sizePressed, stageWidth, PLUGIN_SIZES } from './sizer.js';

/** ctx: { doc, win, S, plugin, native(type, fields), persist() } */
export function makeSizes(ctx) {
  const { doc, win, S } = ctx;
  const $ = (id) => doc.getElementById(id);
  const root = doc.documentElement;
  const plug = $('plug');
  const badge = $('sizeBadge');
  const grip = $('grip');
  const buttons = () => Array.from(doc.querySelectorAll('#sizes [data-w]'));
  const inner = () => ({ w: win.innerWidth, h: win.innerHeight });
  let gripDrag = null;

  const sizer = makeSizer({
    send: (w, h) => ctx.native('size', { w, h }),
    inner,
    setTimer: (fn, ms) => win.setTimeout(fn, ms),
    clearTimer: (id) => win.clearTimeout(id),
    nextFrame: (fn) => win.requestAnimationFrame(fn),
  });

  function applyW() {
    if (ctx.plugin) {
      const now = inner();
      for (const b of buttons()) {
        const size = PLUGIN_SIZES[b.dataset.w];
        b.setAttribute('aria-pressed', size && sizePressed(now, size) ? 'true' : 'false');
      }
      return;
    }
    const full = S.w === 'full';
    root.classList.toggle('full', full);
    const px = Number(S.w);
    if (plug) plug.style.setProperty('--stage', `${Number.isFinite(px) ? px : 1200}px`);
    for (const b of buttons()) b.setAttribute('aria-pressed', !gripDrag && b.dataset.w === S.w ? 'true' : 'false');
  }

  for (const b of buttons()) {
    b.title = ctx.plugin
      ? `Window size ${b.textContent}: ${PLUGIN_SIZES[b.dataset.w] ? PLUGIN_SIZES[b.dataset.w].join(' × ') : ''}`
      : b.dataset.w === 'full' ? 'Use the whole width of the browser window' : `Page width ${b.dataset.w} px`;
    b.addEventListener('click', () => {
      if (ctx.plugin) {
        const size = PLUGIN_SIZES[b.dataset.w];
        if (size) sizer.requestSize(size[0], size[1]);
        return;
      }
      S.w = b.dataset.w;
      applyW();
      ctx.persist();
    });
  }

  const showBadge = (text) => {
    if (!badge) return;
    badge.textContent = text;
    badge.hidden = false;
  };
  const endGrip = (e) => {
    if (!gripDrag || (e && e.pointerId !== gripDrag.id)) return;
    gripDrag = null;
    if (badge) badge.hidden = true;
    if (!ctx.plugin) {
      applyW();
      ctx.persist();
    }
  };
  if (grip) {
    grip.addEventListener('pointerdown', (e) => {
      if (e.button !== 0) return;
      e.preventDefault();
      try {
        grip.setPointerCapture(e.pointerId);
      } catch {
        // Without capture the drag still follows the pointer over the grip.
      }
      const stage = Number(S.w);
      gripDrag = {
        id: e.pointerId, x: e.screenX, y: e.screenY, ...inner(),
        stage: Number.isFinite(stage) ? stage : Math.round(plug ? plug.getBoundingClientRect().width : 1200),
      };
      if (ctx.plugin) showBadge(`${gripDrag.w} × ${gripDrag.h}`);
      else {
        applyW();
        showBadge(`${gripDrag.stage} px`);
      }
    });
    grip.addEventListener('pointermove', (e) => {
      if (!gripDrag || e.pointerId !== gripDrag.id) return;
      if (ctx.plugin) {
        const want = clampSize(gripDrag.w + e.screenX - gripDrag.x, gripDrag.h + e.screenY - gripDrag.y);
        sizer.requestSize(want.w, want.h);
        showBadge(`${want.w} × ${want.h}`);
      } else {
        const w = stageWidth(gripDrag.stage, e.screenX - gripDrag.x);
        S.w = String(w);
        applyW();
        showBadge(`${w} px`);
      }
    });
    grip.addEventListener('pointerup', endGrip);
    grip.addEventListener('pointercancel', endGrip);
    grip.addEventListener('lostpointercapture', endGrip);
    grip.addEventListener('dblclick', () => {
      if (ctx.plugin) sizer.requestSize(1240, 800);
      else {
        S.w = '1200';
        applyW();
        ctx.persist();
      }
    });
  }

  win.addEventListener('resize', () => {
    if (ctx.plugin) sizer.reached(win.innerWidth, win.innerHeight);
    applyW();
  });

  /** The editor's "resized" answer. */
  function resized(m) {
    const w = Math.trunc(Number(m && m.w));
    const h = Math.trunc(Number(m && m.h));
    if (Number.isFinite(w) && Number.isFinite(h)) sizer.reached(w, h);
    applyW();
  }

  return { applyW, resized, requestSize: sizer.requestSize, sizeDone: sizer.sizeDone };
}
