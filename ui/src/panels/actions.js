// The shaping actions on the selected idea: More like this, Simplify, Keep
// rhythm, Keep notes, Surprise me, the Mutate & FX menu with Build, and the
// Voicing switch. Each result goes on the next open card (More like this and
// Build fill several); every action takes an Undo snapshot first, unless it
// finds no card to put its result on, and says what it did in the message line.

import { esc } from '../esc.js';
import { CARDS } from '../state.js';
import { snapshot, setAfter } from '../undo.js';
import { newSeed } from '../gen/rng.js';
import { vLike, vSimplify, vKeepRhythm, vKeepNotes, vSurprise, vFx } from '../gen/variations.js';
import { withFx } from '../gen/fx.js';
import { selectIdeas, SIM_MAX_REL } from '../gen/select.js';
import { invalidateCard } from '../gen/cardNotes.js';
import { whyText } from './why.js';
import { makeTakesPanel } from './takes.js';

export const NO_TARGET = 'No open card for the result. Unheart one to make room.';
export const NO_OPEN = 'No open cards. Unheart one to make room.';
export const HOOK_NOTE = ' This is a hook card from before 0.9.0: it still plays as it was, but shaping it makes arp patterns in its Character and feel.';

/** The Mutate & FX menu: action, label, tip, the verb of its message. */
export const FX_ITEMS = Object.freeze([
  ['mutate', 'Mutate', 'A few notes change: dropped, stuttered, a chord tone or octave away', 'a mutation of'],
  ['lift', 'Lift', 'Busier, accents an octave up in bars 5-6', 'a lift of'],
  ['fill', 'Fill', 'A riser (or drop) roll on the last beat into bar 1', 'a fill version of'],
  ['breakdown', 'Breakdown', 'Only the strong hits, held, with echo throws', 'a breakdown of'],
  ['stutter', 'Stutter', 'Short notes repeat 2-3 times', 'stutters on'],
  ['echo', 'Echo throws', 'Phrase endings repeat, quieter each time', 'echo throws on'],
  ['ghost', 'Ghost notes', 'Soft repeats in the gaps', 'ghost notes in'],
  ['clean', 'Clean', 'The same idea with no effects', 'a clean version of'],
]);
const BUILD = Object.freeze([['lift', 'lifts it'], ['fill', 'ends on a riser'], ['breakdown', 'is the breakdown']]);

const isOpen = (slot) => !slot || !slot.locked;

/** The open cards after `from`, going round, never `from` itself. */
export function openAfter(slots, from) {
  const out = [];
  for (let k = 1; k < CARDS; k++) {
    const j = (from + k) % CARDS;
    if (isOpen(slots[j])) out.push(j);
  }
  return out;
}

/** The first open card after `from`, going round; -1 when there is none. */
export function nextOpen(slots, from) {
  const list = openAfter(slots, from);
  return list.length ? list[0] : -1;
}

const ideaOf = (slot) => (slot && slot.g && typeof slot.g === 'object' ? slot.g : null);
const isHook = (g) => !!(g && (g.hook || (g.kind === 'mix' && g.a && g.a.hook)));
const hookNote = (g) => (isHook(g) ? HOOK_NOTE : '');
const nameOf = (g) => esc(g && g.name ? String(g.name) : 'this idea');
const perBar = (n) => Math.round((Number(n) || 0) / 8);

/** Voicing works on arp and Arp + Chords ideas that are not hook cards. */
export const canVoice = (g) => !!g && g.kind !== 'rhythm' && !isHook(g);

/**
 * ctx: { doc, S, undo, updUndo(), msg(html), toast(text), rebuild(), persist(),
 *        select(i), playing(), notesOf(i) (the card's notes as they play),
 *        settings(), rSettings(), judgeChordFor(), loveSync(i) (hearted cards keep their Loved copy in step) }
 */
export function makeActions(ctx) {
  const { doc, S } = ctx;
  const $ = (id) => doc.getElementById(id);
  const selected = () => ideaOf(S.slots[S.sel]);

  function changed() {
    ctx.updUndo();
    ctx.rebuild();
    ctx.persist();
  }

  /** Puts a made idea on card j, not hearted. */
  function put(j, g) {
    S.slots[j] = { g, locked: false };
    invalidateCard(j);
  }

  /** Shapes the selected idea into the next open card; `note` (markup) ends the message. */
  function single(make, verb, note = '') {
    const g = selected();
    if (!g) return false;
    const j = nextOpen(S.slots, S.sel);
    if (j < 0) {
      ctx.toast(NO_TARGET);
      return false;
    }
    let made;
    try {
      made = make(g);
    } catch (e) {
      ctx.msg(`<b>That didn't work on this card.</b> ${esc(e && e.message ? e.message : e)}`);
      return false;
    }
    const before = ctx.notesOf(S.sel).length;
    ctx.undo.push(snapshot(S));
    put(j, made);
    S.sel = j;
    if (ctx.playing()) S.playing = j;
    changed();
    const after = ctx.notesOf(j).length;
    ctx.msg(`<b>Card ${j + 1}:</b> ${esc(verb)} “${nameOf(g)}” · ${perBar(before)} → ${perBar(after)} notes per bar. Now selected.${hookNote(g)}${note}`);
    return true;
  }

  function surprise(g) {
    const seed = newSeed();
    const rhythm = g.kind === 'rhythm';
    const made = vSurprise(g, rhythm ? ctx.rSettings() : ctx.settings(), seed, ctx.rSettings());
    if (made && made.kind === 'mix') return made;
    return withFx(made, rhythm ? S.rFx : S.fx, seed);
  }

  function moreLike() {
    const g = selected();
    if (!g) return;
    const open = [];
    const keep = [g];
    S.slots.forEach((slot, i) => {
      if (i === S.sel) return;
      if (isOpen(slot)) open.push(i);
      else if (ideaOf(slot)) keep.push(slot.g);
    });
    if (!open.length) {
      ctx.toast(NO_OPEN);
      return;
    }
    let result;
    try {
      result = selectIdeas(() => vLike(g, newSeed()), open.length, keep, ctx.judgeChordFor(), SIM_MAX_REL);
    } catch (e) {
      ctx.msg(`<b>No relatives of this card.</b> ${esc(e && e.message ? e.message : e)}`);
      return;
    }
    ctx.undo.push(snapshot(S));
    result.gs.forEach((made, k) => put(open[k], made));
    changed();
    ctx.msg(`<b>${result.gs.length} relatives of “${nameOf(g)}”</b> on the open cards. Same character, fresh details.${esc(whyText(result))}${hookNote(g)}`);
  }

  function build() {
    const g = selected();
    if (!g) return;
    const targets = openAfter(S.slots, S.sel).slice(0, BUILD.length);
    if (!targets.length) {
      ctx.toast(NO_OPEN);
      return;
    }
    const made = targets.map((_, k) => vFx(g, BUILD[k][0], newSeed()));
    ctx.undo.push(snapshot(S));
    targets.forEach((j, k) => put(j, made[k]));
    changed();
    const parts = targets.map((j, k) => `card ${j + 1} ${BUILD[k][1]}`);
    ctx.msg(`<b>Built from “${nameOf(g)}”:</b> ${parts.join(', ')}.${hookNote(g)}`);
  }

  function voicing() {
    const i = S.sel;
    const slot = S.slots[i];
    const g = ideaOf(slot);
    if (!canVoice(g)) return;
    const entry = ctx.undo.push(snapshot(S));
    const copy = { ...g };
    const on = !g.vl;
    if (on) copy.vl = 1;
    else delete copy.vl;
    S.slots[i] = { g: copy, locked: !!slot.locked };
    invalidateCard(i);
    if (ctx.loveSync) ctx.loveSync(i);
    setAfter(entry, S);
    changed();
    ctx.msg(on
      ? `<b>Voicing on</b> for “${nameOf(g)}”: 7th and 9th chords play their colour notes. Same rhythm, accents and steps.`
      : `<b>Voicing off</b> for “${nameOf(g)}”: plain triads, as before 0.23.`);
  }

  /** The Voicing switch follows the selected card. */
  let takes = null;
  function updVl() {
    if (takes) takes.upd();
    const b = $('aVl');
    if (!b) return;
    const g = selected();
    b.disabled = !canVoice(g);
    b.setAttribute('aria-pressed', g && g.vl ? 'true' : 'false');
  }

  const bind = (id, fn) => {
    const b = $(id);
    if (b) b.addEventListener('click', fn);
  };
  bind('aLike', moreLike);
  bind('aSimp', () => single((g) => vSimplify(g), 'simpler version of'));
  bind('aRhy', () => single((g) => vKeepRhythm(g, newSeed()), 'new note order over the exact rhythm of'));
  bind('aNotes', () => single((g) => vKeepNotes(g, newSeed()), 'new rhythm under the note order of'));
  bind('aSurp', () => single(surprise, 'a radical departure from'));
  bind('aVl', voicing);
  const fxMenu = makeMenu(doc, $('aFx'), $('fxPop'));
  takes = makeTakesPanel({
    doc, S, ctx, single, put, selected, changed, nameOf, makeMenu, others: [fxMenu],
    openAfter: (from) => openAfter(S.slots, from),
  });
  const pop = $('fxPop');
  if (pop) {
    pop.textContent = '';
    for (const [what, label, tip, verb] of FX_ITEMS) {
      const b = doc.createElement('button');
      b.type = 'button';
      b.dataset.fx = what;
      b.textContent = label;
      b.title = tip;
      b.setAttribute('role', 'menuitem');
      b.addEventListener('click', () => {
        fxMenu.close(false);
        single((g) => vFx(g, what, newSeed()), verb);
      });
      pop.append(b);
    }
    const b = doc.createElement('button');
    b.type = 'button';
    b.dataset.fx = 'build';
    b.textContent = 'Build lift, fill and breakdown';
    b.title = 'Three versions on the open cards';
    b.setAttribute('role', 'menuitem');
    b.addEventListener('click', () => {
      fxMenu.close(false);
      build();
    });
    pop.append(b);
  }

  return { put, single, nextOpen: (from) => nextOpen(S.slots, from), updVl, moreLike, build, voicing, fxMenu, takes };
}

/**
 * A button's popup menu: a click opens it with the focus on its first item;
 * a press outside, Escape (focus back to the button) and a choice close it;
 * Up and Down move the focus round the enabled items.
 */
export function makeMenu(doc, btn, pop) {
  const items = () => (pop ? Array.from(pop.querySelectorAll('button')).filter((b) => !b.disabled) : []);
  const isOpen = () => !!pop && !pop.hidden;
  const others = new Set();
  function show(on, focusBack) {
    if (!pop || !btn) return;
    pop.hidden = !on;
    btn.setAttribute('aria-expanded', on ? 'true' : 'false');
    if (on) {
      for (const o of others) o.close(false);
      const first = items()[0];
      if (first) first.focus();
    } else if (focusBack) btn.focus();
  }
  const menu = {
    open: () => show(true),
    close: (focusBack) => show(false, focusBack),
    get isOpen() {
      return isOpen();
    },
    /** Opening this menu closes the other one, and the other way round. */
    pair(other) {
      others.add(other);
    },
  };
  if (!btn || !pop) return menu;
  btn.setAttribute('aria-haspopup', 'true');
  btn.setAttribute('aria-expanded', 'false');
  btn.addEventListener('click', () => show(!isOpen()));
  doc.addEventListener('pointerdown', (e) => {
    if (isOpen() && !pop.contains(e.target) && !btn.contains(e.target)) show(false);
  });
  pop.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      show(false, true);
      return;
    }
    if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
    e.preventDefault();
    const list = items();
    if (!list.length) return;
    const at = list.indexOf(doc.activeElement);
    const step = e.key === 'ArrowDown' ? 1 : -1;
    list[(at + step + list.length) % list.length].focus();
  });
  return menu;
}
