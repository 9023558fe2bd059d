// The "4 takes" popover: the intent lock buttons (what to keep from the
// original), one button per take, and Make all 4 takes. Takes go on the
// next open cards like every shaping action; the source card never changes.

import { esc } from '../esc.js';
import { newSeed } from '../gen/rng.js';
import { snapshot } from '../undo.js';
import { isObj } from '../gen/helpers.js';
import { TAKE_IDS, TAKE_N, TAKE_D, LOCK_IDS, LOCK_N, takeAble, makeTake, makeTakes } from '../gen/takes.js';
import { render } from '../gen/render.js';

export const TAKES_TIP = '4 takes of the selected arp idea, keeping what you lock';
export const TAKES_OFF_TIP = '4 takes work on arp ideas. Chord rhythms and hook cards from before 0.9 have no takes';
export const ALL_LOCKED = '<b>Everything is locked.</b> Unlock a part so the takes have something to change.';
export const NO_TAKE = 'No take came out different with these locks. Unlock a part, or try again.';
export const NO_TAKES = 'No takes came out different with these locks. Unlock a part, or try again.';
export const EDIT_NOTE = ' Made from the card as it was generated: your note edits stay on the original card.';

const locked = (lock, id) => isObj(lock) && lock[id] === 1;
export const allLocked = (lock) => LOCK_IDS.every((id) => locked(lock, id));

/** What the locks keep, after a lock's own news. */
export function keptText(lock) {
  const names = LOCK_IDS.filter((id) => locked(lock, id)).map((id) => LOCK_N[id]);
  return names.length ? ` Kept: ${names.join(', ')}.` : ' Nothing is locked: the takes may change anything.';
}

/** The message after flipping lock `id`. */
export function lockText(lock, id) {
  if (allLocked(lock)) return ALL_LOCKED;
  return `<b>${LOCK_N[id]} ${locked(lock, id) ? 'locked' : 'free'}.</b>${keptText(lock)}`;
}

const hasEdits = (g) => !!(g && (g.ed !== undefined || (g.kind === 'mix' && g.a && g.a.ed !== undefined)));
const withoutEdits = (g) => {
  const out = { ...g };
  delete out.ed;
  return out;
};
/** What a take is told apart by: its events without FX, its voicing switch and range. */
const signature = (g) => {
  const plain = { ...g };
  delete plain.fx;
  return JSON.stringify([render(plain).map((e) => [e.t + e.off, e.dur, e.k, e.oct, e.vel]), !!g.vl, g.range]);
};

/**
 * env: { doc, S, ctx (the actions' context), single(make, verb), put(j, g),
 *        selected(), openAfter(from), changed(), nameOf(g), makeMenu, others (menus to pair) }
 */
export function makeTakesPanel(env) {
  const { doc, S, ctx } = env;
  const btn = doc.getElementById('aTakes');
  let pop = doc.getElementById('takesPop');
  if (btn && !pop) {
    // The popover sits beside its button, as the FX menu does.
    const wrap = doc.createElement('span');
    wrap.className = 'popWrap';
    btn.replaceWith(wrap);
    wrap.append(btn);
    pop = doc.createElement('div');
    pop.id = 'takesPop';
    pop.className = 'pop';
    pop.setAttribute('role', 'menu');
    pop.setAttribute('aria-label', 'Takes');
    pop.hidden = true;
    wrap.append(pop);
  }
  const menu = env.makeMenu(doc, btn, pop);
  for (const other of env.others || []) {
    menu.pair(other);
    other.pair(menu);
  }
  if (btn) btn.textContent = '4 takes ▾';

  const lockBtns = {};
  const takeBtns = [];
  let allBtn = null;
  if (pop) {
    pop.textContent = '';
    const head = doc.createElement('div');
    head.className = 'popHead';
    head.textContent = 'Keep from the original';
    pop.append(head);
    for (const id of LOCK_IDS) {
      const b = doc.createElement('button');
      b.type = 'button';
      b.dataset.lock = id;
      b.textContent = LOCK_N[id];
      b.setAttribute('role', 'menuitemcheckbox');
      b.addEventListener('click', () => flip(id));
      lockBtns[id] = b;
      pop.append(b);
    }
    for (const id of TAKE_IDS) {
      const b = doc.createElement('button');
      b.type = 'button';
      b.dataset.take = id;
      b.textContent = TAKE_N[id];
      b.title = TAKE_D[id];
      b.setAttribute('role', 'menuitem');
      b.addEventListener('click', () => one(id));
      takeBtns.push(b);
      pop.append(b);
    }
    allBtn = doc.createElement('button');
    allBtn.type = 'button';
    allBtn.dataset.take = 'all';
    allBtn.textContent = 'Make all 4 takes';
    allBtn.setAttribute('role', 'menuitem');
    allBtn.addEventListener('click', all);
    pop.append(allBtn);
  }

  const lockSet = () => (isObj(S.ilock) ? S.ilock : {});

  function flip(id) {
    const lock = { ...lockSet() };
    if (locked(lock, id)) delete lock[id];
    else lock[id] = 1;
    S.ilock = lock;
    ctx.persist();
    upd();
    ctx.msg(lockText(lock, id));
  }

  function one(id) {
    menu.close(false);
    const g = env.selected();
    if (!takeAble(g)) return;
    const base = signature(withoutEdits(g));
    let made = null;
    for (let k = 0; k < 6 && !made; k++) {
      const t = makeTake(g, id, lockSet(), newSeed());
      if (t && signature(t) !== base) made = t;
    }
    if (!made) {
      ctx.toast(NO_TAKE);
      return;
    }
    env.single(() => made, `${TAKE_N[id]} take (${TAKE_D[id]}) of`, hasEdits(g) ? EDIT_NOTE : '');
  }

  function all() {
    menu.close(false);
    const g = env.selected();
    if (!takeAble(g)) return;
    const lock = lockSet();
    const takes = makeTakes(g, lock, newSeed());
    if (!takes.length) {
      ctx.toast(NO_TAKES);
      return;
    }
    const open = env.openAfter(S.sel);
    if (!open.length) {
      ctx.toast('No open cards. Unheart one to make room.');
      return;
    }
    const placed = takes.slice(0, open.length);
    ctx.undo.push(snapshot(S));
    placed.forEach((t, k) => env.put(open[k], t));
    env.changed();
    const parts = placed.map((t, k) => `card ${open[k] + 1} ${TAKE_N[t.take]}`);
    const more = takes.length - placed.length;
    ctx.msg(`<b>Takes of “${env.nameOf(g)}”:</b> ${parts.join(', ')}.${esc(keptText(lock))}${hasEdits(g) ? EDIT_NOTE : ''}`
      + `${more > 0 ? ` ${more} more need open cards: unheart some.` : ''}`);
  }

  /** The button and popover follow the selected card and the locks. */
  function upd() {
    const able = takeAble(env.selected());
    if (btn) {
      btn.disabled = !able;
      btn.setAttribute('aria-disabled', able ? 'false' : 'true');
      btn.title = able ? TAKES_TIP : TAKES_OFF_TIP;
    }
    if (!able && menu.isOpen) menu.close(false);
    const lock = lockSet();
    for (const id of LOCK_IDS) {
      if (lockBtns[id]) lockBtns[id].setAttribute('aria-checked', locked(lock, id) ? 'true' : 'false');
    }
    const off = allLocked(lock);
    for (const b of takeBtns) b.disabled = off;
    if (allBtn) allBtn.disabled = off;
  }

  upd();
  return { upd, menu, one, all, flip };
}
