// The Chord ideas band over the roll: one offer at a time for a picked
// progression box, tried in place ("Try", "Back"), kept ("Use") with its own
// undo and redo; a click on a chord in the roll's chord lane picks it and
// tries a suggestion at once. Also the cards' fade-in after New ideas and the
// beat length the playing card pulses with.

import { cands, nextOffer, beatSeconds, LEVEL_NAMES } from '../gen/chordIdeas.js';
import { rng } from '../gen/rng.js';
import { PRESETS } from '../gen/chordTables.js';
import { BAR } from '../gen/time.js';
import { esc } from '../esc.js';

/**
 * ctx: { doc, win, S, NB, msg(html), persist(), redraw(), play() (starts playback when it
 *        is not running), geo() → the roll's ROLL_GEO }
 */
export function makeChordIdeas(ctx) {
  const { doc, win, S } = ctx;
  const $ = (id) => doc.getElementById(id);
  const r = rng(((Date.now() ^ 0x51ab) >>> 0));
  const history = new Map();
  let pick = 0;
  let trying = null;
  const undoC = [];
  const redoC = [];

  const on = () => S.ci !== false;
  const level = () => (Number.isInteger(S.ciLvl) && S.ciLvl >= 0 && S.ciLvl <= 2 ? S.ciLvl : 1);
  const prog = () => {
    if (!Array.isArray(S.prog) || S.prog.length !== 4) S.prog = [...PRESETS[0].chords];
    return S.prog.map((t) => String(t ?? ''));
  };
  const applies = () => on() && S.src === 'prog';

  /** The four chords as the offers are made from: the tried box holds its own chord. */
  function baseChords() {
    const p = prog();
    if (trying) p[trying.i] = trying.old;
    return p;
  }
  const keyOfBox = (i) => `${i}:${baseChords()[i]}`;
  function entry(i) {
    const k = keyOfBox(i);
    if (!history.has(k)) history.set(k, { list: [], pos: -1 });
    return history.get(k);
  }

  function another(i) {
    const e = entry(i);
    const o = nextOffer(cands(baseChords(), i), e.list, level(), r);
    if (!o) return null;
    e.list.push(o);
    e.pos = e.list.length - 1;
    return o;
  }

  /** The offer shown for the picked box, drawing one first when none was shown. */
  function offers() {
    if (baseChords().some((t) => t.trim() === '')) return null;
    const e = entry(pick);
    if (e.pos < 0) return another(pick);
    return e.list[e.pos] || null;
  }

  function setBox(i, text) {
    S.prog[i] = text;
    const box = $(`ch${i}`);
    if (box) box.value = text;
  }

  function changed() {
    ctx.redraw();
    ctx.persist();
    render();
  }

  function tryOffer(o) {
    if (!o) return;
    const i = pick;
    if (!trying || trying.i !== i) trying = { i, old: prog()[i], key: keyOfBox(i), why: o.why };
    trying.why = o.why;
    setBox(i, o.to);
    changed();
    ctx.play();
    ctx.msg(`<b>Trying ${esc(o.to)}</b> in place of ${esc(trying.old)} (${esc(o.why)}). Use keeps it, Back puts ${esc(trying.old)} back.`);
  }

  /** Ends a try; `restore` puts the box's own chord back. */
  function endTry(restore = false) {
    if (!trying) return;
    const t = trying;
    trying = null;
    if (restore) {
      setBox(t.i, t.old);
      changed();
    } else render();
  }

  function back() {
    if (!trying) return;
    const old = trying.old;
    endTry(true);
    ctx.msg(`<b>${esc(old)}</b> is back.`);
  }

  function use() {
    if (!trying) return;
    const t = trying;
    const now = prog()[t.i];
    trying = null;
    undoC.push({ i: t.i, old: t.old, now });
    redoC.length = 0;
    S.preset = -1;
    const menu = $('preset');
    if (menu) menu.value = '-1';
    changed();
    ctx.msg(`<b>${esc(now)}</b> is now your chord for bars ${t.i + 1} and ${t.i + 5}. ↶ puts ${esc(t.old)} back.`);
  }

  /** The example whose four chords the boxes now hold, else "Custom progression". */
  function matchPreset() {
    const p = prog().join('|');
    const at = PRESETS.findIndex((x) => x.chords.join('|') === p);
    S.preset = at;
    const menu = $('preset');
    if (menu) menu.value = String(at);
  }

  function undo() {
    endTry(true);
    const c = undoC.pop();
    if (!c) return;
    if (prog()[c.i] !== c.now) {
      undoC.length = 0;
      redoC.length = 0;
      render();
      ctx.msg(`Chord ${c.i + 1} was changed by hand since, so there is nothing to undo.`);
      return;
    }
    setBox(c.i, c.old);
    redoC.push(c);
    matchPreset();
    changed();
    ctx.msg(`<b>${esc(c.old)}</b> is back. ↷ brings ${esc(c.now)} again.`);
  }

  function redo() {
    endTry(true);
    const c = redoC.pop();
    if (!c) return;
    if (prog()[c.i] !== c.old) {
      redoC.length = 0;
      render();
      ctx.msg(`Chord ${c.i + 1} was changed by hand since, so there is nothing to redo.`);
      return;
    }
    setBox(c.i, c.now);
    undoC.push(c);
    matchPreset();
    changed();
    ctx.msg(`<b>${esc(c.now)}</b> again.`);
  }

  function move(by) {
    const e = entry(pick);
    const to = e.pos + by;
    if (to < 0 || to >= e.list.length) return;
    e.pos = to;
    if (trying) tryOffer(e.list[e.pos]);
    else render();
  }

  function pickBox(i) {
    if (i === pick) return;
    endTry(true);
    pick = i;
    render();
  }

  // ---- the band -----------------------------------------------------------------------

  const el = (tag, cls, text) => {
    const n = doc.createElement(tag);
    if (cls) n.className = cls;
    if (text !== undefined) n.textContent = text;
    return n;
  };
  const button = (text, title, fn, disabled = false) => {
    const b = el('button', '', text);
    b.type = 'button';
    if (title) b.title = title;
    b.disabled = disabled;
    b.addEventListener('click', fn);
    return b;
  };

  function render() {
    const band = $('ciBand');
    const aCi = $('aCi');
    if (aCi) aCi.setAttribute('aria-pressed', on() ? 'true' : 'false');
    if (!band) return;
    band.hidden = !applies();
    if (band.hidden) return;
    band.replaceChildren();
    band.append(el('span', 'ciT', 'Chord ideas'));
    const p = prog();
    for (let j = 0; j < 4; j++) {
      const own = trying && trying.i === j ? trying.old : p[j];
      const b = button(String(j + 1), `Suggestions for bar ${j + 1} (and ${j + 5}): ${own}`, () => pickBox(j));
      b.setAttribute('aria-pressed', j === pick ? 'true' : 'false');
      band.append(b);
    }
    const o = offers();
    if (!o && !trying) band.append(el('span', 'ciNone', 'none for this chord'));
    else {
      const chip = el('span', `ciChip lv${(trying ? entry(pick).list[entry(pick).pos] || o : o).lvl}`);
      const from = el('s', '', trying ? trying.old : p[pick]);
      const to = trying ? p[pick] : o.to;
      const why = el('i', '', trying ? trying.why : o.why);
      chip.append(from, doc.createTextNode(` → ${to} `), why);
      if (trying) {
        chip.title = `Bars ${pick + 1} and ${pick + 5} play ${to} while you try it`;
        band.append(chip, button('Use', '', use), button('Back', `Put ${trying.old} back`, back));
      } else {
        chip.title = `Bar ${pick + 1}: ${p[pick]} becomes ${o.to} (${o.why}). Try plays it; your chord stays until you press Use`;
        band.append(chip, button('Try', '', () => tryOffer(o)));
      }
      const e = entry(pick);
      band.append(
        button('‹', 'The suggestion before', () => move(-1), e.pos <= 0),
        button('Another', 'Another suggestion for this chord', () => {
          const next = another(pick);
          if (next) tryOffer(next);
        }),
        button('›', 'The next suggestion already seen', () => move(1), e.pos >= e.list.length - 1),
      );
    }
    band.append(button(LEVEL_NAMES[level()], 'How adventurous the suggestions are: Mild, Colourful or Bold', () => {
      S.ciLvl = (level() + 1) % 3;
      ctx.persist();
      render();
    }));
    const u = undoC[undoC.length - 1];
    const d = redoC[redoC.length - 1];
    band.append(
      button('↶', u ? `Undo: put ${u.old} back` : 'Nothing to undo', undo, !u),
      button('↷', d ? `Redo: ${d.now} again` : 'Nothing to redo', redo, !d),
    );
  }

  // ---- the page around it ----------------------------------------------------------------

  const aCi = $('aCi');
  if (aCi) {
    aCi.addEventListener('click', () => {
      endTry(true);
      S.ci = !on();
      ctx.persist();
      render();
    });
  }
  // A chord typed into a box wins over the try.
  const progBox = $('prog');
  if (progBox) progBox.addEventListener('input', () => {
    if (trying) {
      trying = null;
      render();
    }
  });

  // The chord lane: a hand over it while Chord ideas applies; a click picks the bar's chord.
  const roll = $('roll');
  const laneBar = (e) => {
    const g = ctx.geo();
    const rect = roll.getBoundingClientRect();
    const x = (e.clientX - rect.left) * g.d;
    const y = (e.clientY - rect.top) * g.d;
    if (y > g.lane || x < g.gutter || g.width <= 0) return -1;
    return Math.floor((g.start + ((x - g.gutter) / g.width) * g.len) / BAR);
  };
  if (roll) {
    roll.addEventListener('pointermove', (e) => {
      roll.style.cursor = on() && laneBar(e) >= 0 ? 'pointer' : '';
    });
    roll.addEventListener('click', (e) => {
      const bar = laneBar(e);
      if (bar < 0 || bar > 7) return;
      if (S.src !== 'prog') {
        ctx.msg('<b>Chord ideas</b> work on Progression chords. Pick Progression to change a chord.');
        return;
      }
      if (!on()) S.ci = true;
      const i = bar % 4;
      if (i !== pick) pickBox(i);
      const next = trying ? another(i) : offers();
      if (next) tryOffer(next);
      else render();
    });
  }

  return {
    render,
    offers,
    cands: (chords, i) => cands(chords, i),
    pickIdx: () => (applies() ? pick : -1),
    endTry: () => endTry(false),
    state: () => ({ pick, trying: trying ? { ...trying } : null, undo: undoC.length, redo: redoC.length }),
    /** After New ideas: the open cards fade in one after another. */
    fresh() {
      const cards = $('slots') ? Array.from($('slots').children) : [];
      cards.forEach((c, i) => {
        if (S.slots[i] && S.slots[i].locked) return;
        c.style.setProperty('--n', String(i));
        c.classList.add('fresh');
        win.setTimeout(() => c.classList.remove('fresh'), 900);
      });
    },
    /** The beat length the playing card pulses with. */
    beat(bpm) {
      doc.documentElement.style.setProperty('--beat', beatSeconds(bpm));
    },
  };
}
