// The Loved panel and the hearts' side of it: a hearted card is kept in Loved
// with the MIDI as it sounded, a hearted card that changes keeps one automatic
// copy of its latest version, and the panel lists every loved idea to put back
// on a card, to save or drag as its Original MIDI, or to remove. In the plug-in
// the editor's Loved folder holds the items; in a browser local storage does.

import { esc } from '../esc.js';
import { charLabel, CARDS, PAGES } from '../state.js';
import { snapshot, setAfter } from '../undo.js';
import { b64, fromB64 } from '../gen/base64.js';
import { midiFile } from '../gen/midiFile.js';
import { clone, mod } from '../gen/math.js';
import { parseChord, INVALID } from '../gen/chords.js';
import { annotateKey } from '../gen/keys.js';
import { clampRange } from '../gen/realize.js';
import { cardEv, invalidateCard } from '../gen/cardNotes.js';
import { applyEd } from '../gen/noteEdit.js';
import { REF_PROG, judgeChordFor } from '../gen/chordSources.js';
import { cardTrackName, dashed, zipNameFor } from '../gen/fileNames.js';
import { realizeCard, chordCtx } from '../cardPlay.js';
import { shortDir } from '../restore.js';
import { DRAG_PX } from './saving.js';
import {
  ideaId, hasEdits, edLovedKey, saveName, makeItem, lovedItemsFrom, addLoved, planLovedSync,
  loadBrowserLoved, storeBrowserLoved,
} from './lovedItems.js';

export const EMPTY_TEXT = "Nothing here yet. Heart an idea on a card and it's saved here, for every project.";
export const FULL_TEXT = 'This browser is out of room for Loved ideas.';
export const NO_NOTES = 'This idea has no saved notes.';
export const ALL_HEARTED = 'Every card is hearted. Unheart one to make room.';
export const DEFAULT_DIR = 'Music/Duskvane/Tarovin/Loved';
/** A decoded Original shorter than this is a file without notes. */
const MIN_MIDI_BYTES = 30;

const KIND_WORD = { arp: 'Arp', rhythm: 'Chord rhythm', mix: 'Arp + Chords' };
const SPEED_WORD = { 0.5: 'half speed', 1: 'normal speed', 2: 'double speed' };
const speedWord = (s) => SPEED_WORD[s] || `${s}× speed`;

/** The label of an idea: its kind and Character, style or player. */
export function lovedLabel(g) {
  const kind = g && (g.kind === 'rhythm' || g.kind === 'mix') ? g.kind : 'arp';
  return `${KIND_WORD[kind]} · ${charLabel(g)}`;
}

const kindOf = (g) => (g && (g.kind === 'rhythm' || g.kind === 'mix') ? g.kind : 'arp');

/** The parsed chords of a list of names, with the key's passing notes. */
function chordsOf(names) {
  const list = (Array.isArray(names) ? names : []).map((t) => parseChord(String(t ?? '')));
  return annotateKey(list.filter((c) => c && c !== INVALID));
}

/** A genome's notes at a speed over chords (bar b takes chord b mod their count). */
export function notesOver(g, speed, chordFor) {
  const ev = cardEv(g, { speed, applyEd: (events, idea) => applyEd(events, idea, speed) });
  return realizeCard(ev, chordFor, clampRange(g && g.range));
}

/**
 * An item's Original as a file record { name, data, count }: its stored MIDI,
 * or, for items kept before the MIDI was, the idea played over its chords.
 */
export function lovedFile(item, currentBpm = 120) {
  const bpm = Number.isFinite(Number(item && item.bpm)) && Number(item.bpm) > 0 ? Number(item.bpm) : currentBpm;
  const name = `Tarovin_Loved_${dashed(item && item.n ? item.n : '') || 'idea'}_${Math.round(bpm)}bpm.mid`;
  if (item && typeof item.mid === 'string' && item.mid !== '') {
    try {
      const data = fromB64(item.mid);
      return { name, data, count: data.length > MIN_MIDI_BYTES ? 1 : 0 };
    } catch {
      // A damaged stored file: the notes are made again from the idea below.
    }
  }
  const chords = chordsOf(item && Array.isArray(item.chords) && item.chords.length ? item.chords : REF_PROG);
  if (!item || !item.g || !chords.length) return { name, data: new Uint8Array(0), count: 0 };
  const notes = notesOver(item.g, Number(item.speed) || 1, (bar) => chords[mod(Math.trunc(bar) || 0, chords.length)]);
  return {
    name,
    data: notes.length ? midiFile(notes, bpm, `Tarovin ${item.n || ''}`.trim()) : new Uint8Array(0),
    count: notes.length,
  };
}

/**
 * ctx: { doc, win, S, plugin, native(type, fields), toast(text), msg(html), persist(), rebuild(),
 *        select(i), setPage(tab), undo, updUndo(), notesOf(i) (card i's notes as they play),
 *        liveChord() (the held chord or null), saving, storage (local storage, browser) }
 */
export function makeLoved(ctx) {
  const { doc, S } = ctx;
  const $ = (id) => doc.getElementById(id);
  let LOVED = ctx.plugin ? [] : loadBrowserLoved(ctx.storage);
  let dir = '';

  function store() {
    if (ctx.plugin) return;
    if (!storeBrowserLoved(ctx.storage, LOVED)) ctx.toast(FULL_TEXT);
  }

  /** The chord names in use, at most 8. */
  function chordNames() {
    let names = [];
    if (S.src === 'live') {
      const c = ctx.liveChord();
      if (c && c.name) names = [c.name];
    } else if (S.src === 'cap') {
      const segs = S.cap && Array.isArray(S.cap.segs) ? S.cap.segs : [];
      names = segs.map((s) => s && s.name).filter(Boolean);
    } else names = (Array.isArray(S.prog) ? S.prog : []).filter((t) => chordsOf([t]).length);
    return names.slice(0, 8).map(String);
  }

  /** Saves card i to Loved unless its idea is there; true when it was added. */
  function loveIdea(i, options = {}) {
    const slot = S.slots[i];
    const g = slot && slot.g && typeof slot.g === 'object' ? slot.g : null;
    if (!g) return false;
    const id = ideaId(g);
    if (LOVED.some((it) => it.id === id)) return false;
    let notes = ctx.notesOf(i) || [];
    let chords = chordNames();
    if (!notes.length) {
      // No chords yet: the idea as it is judged, over the reference chords.
      notes = notesOver(g, S.speed, judgeChordFor(chordCtx(S, ctx.liveChord())));
      chords = [...REF_PROG];
    }
    const name = `${g.name ? String(g.name) : 'Idea'}${options.suffix || ''}`;
    const mid = notes.length ? b64(midiFile(notes, S.bpm, cardTrackName(g))) : '';
    const item = makeItem({
      g, name, kind: kindOf(g), label: lovedLabel(g), speed: S.speed, bpm: S.bpm, chords, mid, auto: !!options.auto,
    });
    LOVED = addLoved(LOVED, item);
    store();
    if (ctx.plugin) ctx.native('lovedSave', { id: item.id, name: saveName(name, item.kind), json: JSON.stringify(item), b64: mid });
    if (!options.quiet) ctx.toast(`Saved “${name}” to Loved.`);
    draw();
    return true;
  }

  /** The genomes of every card but slot i of the open tab, over all tabs. */
  function otherCards(i) {
    const out = [];
    S.slots.forEach((c, j) => {
      if (j !== i && c && c.g) out.push(c.g);
    });
    const data = S.pagesData && typeof S.pagesData === 'object' ? S.pagesData : {};
    for (const p of PAGES) {
      if (p === S.page || !data[p] || !Array.isArray(data[p].slots)) continue;
      for (const c of data[p].slots) if (c && c.g) out.push(c.g);
    }
    return out;
  }

  function dropItem(id) {
    const had = LOVED.length;
    LOVED = LOVED.filter((it) => it.id !== id);
    if (LOVED.length === had) return;
    if (ctx.plugin) ctx.native('lovedRemove', { id });
  }

  /** Keeps card i's automatic copy in step with the card. */
  function edLovedSync(i) {
    const slot = S.slots[i];
    if (!slot || !slot.g) {
      draw();
      return;
    }
    const plan = planLovedSync({
      card: { key: edLovedKey(S.page, i), g: slot.g, hearted: !!slot.locked },
      edLoved: S.edLoved,
      loved: LOVED,
      otherCards: otherCards(i),
    });
    S.edLoved = plan.edLoved;
    for (const id of plan.remove) dropItem(id);
    if (plan.remove.length) store();
    if (plan.save) loveIdea(i, { suffix: plan.save.suffix, auto: true, quiet: true });
    draw();
  }

  /** An unhearted card stops tracking its copy; the copy stays in Loved. */
  function lovedLetGo(i) {
    if (S.edLoved && typeof S.edLoved === 'object') delete S.edLoved[edLovedKey(S.page, i)];
  }

  /** The heart of card i was just flipped. */
  function hearted(i) {
    const slot = S.slots[i];
    if (!slot || !slot.g) return;
    if (slot.locked) {
      if (!hasEdits(slot.g)) loveIdea(i);
      edLovedSync(i);
    } else lovedLetGo(i);
  }

  function useLoved(item) {
    const tab = kindOf(item.g);
    if (S.page !== tab && typeof ctx.setPage === 'function') ctx.setPage(tab);
    let t = S.slots[S.sel] && !S.slots[S.sel].locked ? S.sel : -1;
    if (t < 0) t = S.slots.findIndex((c) => !c || !c.locked);
    if (t < 0 || t >= CARDS) {
      ctx.toast(ALL_HEARTED);
      return;
    }
    const entry = snapshot(S);
    ctx.undo.push(entry);
    S.slots[t] = { g: clone(item.g), locked: true };
    invalidateCard(t);
    setAfter(entry, S);
    ctx.updUndo();
    edLovedSync(t);
    ctx.rebuild();
    ctx.select(t);
    close();
    const speed = Number(item.speed) || 1;
    let speedNote = '';
    if (speed !== S.speed) {
      speedNote = ` It was made at ${speedWord(speed)}; Speed is ${speedWord(S.speed)} now`;
      if (hasEdits(item.g)) speedNote += `: its note edits play at ${speedWord(speed)}`;
      speedNote += '.';
    }
    ctx.msg(`<b>${esc(item.n || 'Idea')}</b> is back on card ${t + 1}, hearted, playing your current chords `
      + `(Original in Loved has the notes as you saved them).${esc(speedNote)} Undo puts the old card back.`);
    ctx.persist();
  }

  function removeItem(item) {
    dropItem(item.id);
    store();
    draw();
    const name = item.n || 'Idea';
    ctx.toast(ctx.plugin ? `Removed “${name}” from Loved (it's in the Trash).` : `Removed “${name}” from Loved.`);
  }

  function original(item, btn) {
    if (ctx.saving.justDragged(btn)) return;
    const file = lovedFile(item, S.bpm);
    if (!(file.count > 0)) {
      ctx.toast(NO_NOTES);
      return;
    }
    ctx.saving.saveFiles([file], zipNameFor(file.name));
  }

  const button = (text, title, fn) => {
    const b = doc.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.title = title;
    b.addEventListener('click', fn);
    return b;
  };

  function row(item) {
    const r = doc.createElement('div');
    r.className = 'lovedRow';
    r.setAttribute('role', 'listitem');
    const what = doc.createElement('span');
    what.className = 'lovedWhat';
    const name = doc.createElement('b');
    name.textContent = item.n ? String(item.n) : 'Idea';
    const line = doc.createElement('small');
    const chords = Array.isArray(item.chords) ? item.chords.map(String).join(' ') : '';
    line.textContent = [String(item.label ?? ''), chords, String(item.date ?? '')].filter(Boolean).join(' · ');
    what.append(name, line);
    const withChords = chords ? ` (${chords})` : '';
    const use = button('Use', 'Put it on a card: the same pattern, playing your current chords', () => useLoved(item));
    const orig = button(ctx.plugin ? 'Drag Original' : 'Original', (ctx.plugin
      ? 'Drag onto a Logic track, or click to save the MIDI exactly as it played when you hearted it'
      : 'Save the MIDI exactly as it played when you hearted it') + withChords, () => original(item, orig));
    if (ctx.plugin) orig.title = ctx.say(orig.title);
    if (ctx.plugin) ctx.saving.attachDrag(orig, () => lovedFile(item, S.bpm), DRAG_PX.lovedOriginal);
    const rm = button('Remove', 'Remove from Loved (to the Trash)', () => removeItem(item));
    r.append(what, use, orig, rm);
    return r;
  }

  const dlg = () => $('lovedDlg');
  const isOpen = () => !!(dlg() && dlg().open);

  /** The count on the button and, while open, the list. */
  function draw() {
    const n = $('lovedN');
    if (n) n.textContent = LOVED.length ? String(LOVED.length) : '';
    if (!isOpen()) return;
    const list = $('lovedList');
    if (!list) return;
    const kind = $('lovedKind') ? $('lovedKind').value : 'all';
    const shown = LOVED.filter((it) => kind === 'all' || it.kind === kind);
    if (!shown.length) {
      const p = doc.createElement('p');
      p.className = 'lovedEmpty';
      p.textContent = EMPTY_TEXT;
      list.replaceChildren(p);
    } else list.replaceChildren(...shown.map(row));
  }

  function showLoved() {
    const d = dlg();
    if (!d) return;
    if (typeof d.showModal === 'function' && !d.open) d.showModal();
    draw();
    if (ctx.plugin) ctx.native('lovedList');
  }

  function close() {
    const d = dlg();
    if (d && d.open) d.close();
  }

  /** The folder line from "init", the home folder as "~/". */
  function setDir(path) {
    dir = path ? shortDir(path) : '';
    const shown = dir || DEFAULT_DIR;
    const line = $('lovedDir');
    if (line) line.textContent = shown;
    const open = $('lovedOpen');
    if (open) open.title = `Open the Loved folder in your file manager (${shown})`;
  }

  /** A "loved" message: the stored items replace the list. */
  function setItems(items) {
    LOVED = lovedItemsFrom(items);
    draw();
  }

  const on = (id, type, fn) => {
    const el = $(id);
    if (el) el.addEventListener(type, fn);
  };
  on('lovedBtn', 'click', showLoved);
  on('lovedClose', 'click', close);
  on('lovedKind', 'change', draw);
  on('lovedOpen', 'click', () => {
    if (ctx.plugin) ctx.native('lovedOpen');
  });
  on('lovedHearted', 'click', () => {
    const list = S.slots.map((c, i) => (c && c.locked ? i : -1)).filter((i) => i >= 0);
    if (!list.length) ctx.toast('Heart at least one idea first.');
    else ctx.saving.saveMidi(list);
  });
  // A click on the backdrop lands on the dialog itself, outside its box.
  on('lovedDlg', 'click', (e) => {
    const d = dlg();
    if (e.target !== d) return;
    const r = d.getBoundingClientRect();
    if (e.clientX < r.left || e.clientX > r.right || e.clientY < r.top || e.clientY > r.bottom) close();
  });
  draw();

  return {
    loveIdea, edLovedSync, lovedLetGo, hearted, useLoved, showLoved, close, setDir, setItems, draw,
    lovedFile: (item) => lovedFile(item, S.bpm),
    get items() {
      return LOVED;
    },
    get dir() {
      return dir;
    },
  };
}
