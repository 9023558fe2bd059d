// The song sections row under the roll's tools and the "Your song" row under
// it: pick a section to hear, see and drag it; lay out a song from parts of
// chosen lengths; drag or save the whole song, one part or one section. The
// files are made from the notes that play: the section cache's notes over
// the chords in use.

import { esc } from '../esc.js';
import { SECS, SONG_REST, SONG_TPL, songLayout, songLenTxt, songName } from '../gen/song.js';
import { midiFile } from '../gen/midiFile.js';
import { songMidi } from '../gen/songFile.js';
import {
  secFileName, secTrackName, songFileName, songPartFileName, songTrackName, songZipName, zipNameFor,
} from '../gen/fileNames.js';
import {
  NARROW_PX, nextLen, stepLen, withLen, nextPart, removePart, addPart, addRest, tplNext, tplButton,
  chipView, songHow, dragSongTip, secHint, songHeadPos, partAt, startBar,
} from '../gen/songRow.js';
import { secPlay } from '../secPlay.js';
import { DRAG_PX } from './saving.js';

const SEC_TIP = (s) => `${s.label}: ${s.desc}. Click to hear it and see it in the roll`;
const SEC_DRAG_TIP = '; hold and drag onto a Logic track for its 8-bar region';

/**
 * ctx: { doc, win, S, NB, plugin, persist(), redraw() (everything drawn again),
 *        cardStates() (the cards' playing and selected marks), saving (makeSaving),
 *        say(text) (names the host), cardNotes(i) (card i's notes as they sound),
 *        liveChord(), liveState() (the held chord and its voicing), carry (the
 *        note editor's carry-over of a card's edits onto a section, or null),
 *        tempo() (the tempo the song's length is timed at) }
 */
export function makeSongRows(ctx) {
  const { doc, win, S, NB } = ctx;
  const $ = (id) => doc.getElementById(id);
  const say = (t) => (typeof ctx.say === 'function' ? ctx.say(t) : t);
  const carry = () => (typeof ctx.carry === 'function' ? ctx.carry() : null);

  const cardOf = (i) => {
    const c = S.slots[i];
    return c && c.g && typeof c.g === 'object' ? c.g : null;
  };
  const picked = () => (SECS.some((s) => s.id === S.secK) ? S.secK : '');
  const layout = () => songLayout(S.songOn, S.song);
  const start = () => (Number.isInteger(S.songStart) ? S.songStart : 1);
  const narrow = () => (Number(win.innerWidth) || 0) < NARROW_PX;

  /** A section is picked on a present selected card and the row is open. */
  const secOn = () => !!S.secOn && picked() !== '' && !!cardOf(S.sel);

  /** Card i's section as it plays now, or null. */
  const secOf = (i, key) => (cardOf(i) ? secPlay(i, key, S, ctx.liveChord(), ctx.liveState(), carry()) : null);

  /** What card i plays and the roll shows: the picked section for the selected card, else the card. */
  function viewNotes(i) {
    if (i === S.sel && secOn()) {
      const sec = secOf(i, S.secK);
      if (sec) return sec.shown;
    }
    return ctx.cardNotes(i);
  }

  /** The "sync" entry of card i when it plays its picked section, else null (the card plays itself). */
  function syncCard(i) {
    if (i !== S.sel || !secOn()) return null;
    const sec = secPlay(i, S.secK, S, null, null, carry());
    return sec ? { g: sec.g, ev: sec.ev, notes: sec.notes } : null;
  }

  const labelOf = (key) => songName(key);

  /** Card i's section `key` as a file record. */
  function secFile(i, key) {
    const g = cardOf(i);
    const sec = g ? secOf(i, key) : null;
    const notes = sec ? sec.shown : [];
    const name = secFileName(i, g, labelOf(key), S.bpm);
    return { name, data: notes.length ? midiFile(notes, S.bpm, secTrackName(g, labelOf(key))) : new Uint8Array(0), count: notes.length };
  }

  /** Card i's song (or only its part `part`) as one file whose track ends at the song's length. */
  function songFile(i, part) {
    const g = cardOf(i);
    const all = layout();
    const parts = part === undefined ? all : all[part] ? [all[part]] : [];
    const name = part === undefined || !parts.length ? songFileName(i, g, S.bpm)
      : songPartFileName(i, g, labelOf(parts[0][0]), songLenTxt(parts[0][1], true), S.bpm);
    if (!g || !parts.some((p) => p[0] !== SONG_REST)) return { name, data: new Uint8Array(0), count: 0 };
    const notes = {};
    const notesOf = (key) => {
      if (!notes[key]) {
        const sec = secOf(i, key);
        notes[key] = sec ? sec.shown : [];
      }
      return notes[key];
    };
    const made = songMidi(parts, notesOf, S.bpm, songTrackName(g));
    return { name, data: made.data, count: made.count };
  }

  /** The file "Save MIDI" and "Drag MIDI" give: the picked section's, else the selected card's (a number). */
  const viewFile = () => (secOn() ? secFile(S.sel, S.secK) : S.sel);

  /** "Save MIDI" under the roll: the picked section or the selected card. */
  function saveView() {
    if (!secOn()) {
      ctx.saving.saveMidi([S.sel]);
      return;
    }
    const f = secFile(S.sel, S.secK);
    ctx.saving.saveFiles([f], zipNameFor(f.name));
  }

  /** "Save song": the song and its five sections in one archive. */
  function saveSong() {
    const i = S.sel;
    const files = [songFile(i), ...SECS.map((s) => secFile(i, s.id))];
    ctx.saving.saveFiles(files, songZipName(i, cardOf(i)));
  }

  // ---- the sections row ----------------------------------------------------------------

  const bar = $('secBar');
  const songBar = $('songBar');
  const secBtn = $('aSec');

  function buildSecBar() {
    if (!bar) return;
    bar.removeAttribute('data-later');
    const idea = '<button type="button" data-sec="" title="The card itself">Idea</button>';
    const secs = SECS.map((s) => `<button type="button" data-sec="${esc(s.id)}">${esc(s.label)}</button>`).join('');
    bar.innerHTML = `<span class="secBtns" role="group" aria-label="Song sections">${idea}${secs}</span>`
      + '<span id="secHint" class="hint"></span>'
      + '<span class="secEnd"><button id="songOn" type="button" aria-pressed="false" title="Lay out your own song from these parts">Your song</button>'
      + '<button id="secSong" class="plugin-only" type="button">⠿ Drag song</button>'
      + '<button id="secSave" class="browser-only" type="button" title="Save the song and its five sections as MIDI files, in one archive">Save song</button></span>';
    for (const b of bar.querySelectorAll('[data-sec]')) {
      const key = b.dataset.sec;
      b.addEventListener('click', () => {
        if (ctx.saving.justDragged(b)) return;
        pickSec(key);
      });
      if (key && ctx.plugin) ctx.saving.attachDrag(b, () => secFile(S.sel, key), DRAG_PX.section);
    }
    $('songOn').addEventListener('click', () => setSong(!S.songOn));
    const drag = $('secSong');
    if (drag && ctx.plugin) ctx.saving.attachDrag(drag, () => songFile(S.sel), DRAG_PX.songButton);
    const save = $('secSave');
    if (save) save.addEventListener('click', saveSong);
  }

  function tips() {
    if (!bar) return;
    for (const b of bar.querySelectorAll('[data-sec]')) {
      const s = SECS.find((x) => x.id === b.dataset.sec);
      if (s) b.title = say(SEC_TIP(s) + (ctx.plugin ? SEC_DRAG_TIP : ''));
    }
  }

  function renderSec() {
    if (secBtn) secBtn.setAttribute('aria-pressed', S.secOn ? 'true' : 'false');
    if (!bar) return;
    bar.hidden = !S.secOn;
    tips();
    const key = picked();
    for (const b of bar.querySelectorAll('[data-sec]')) b.setAttribute('aria-pressed', b.dataset.sec === key ? 'true' : 'false');
    const hint = $('secHint');
    if (hint) hint.textContent = secHint(key, !!S.songOn, layout());
    const on = $('songOn');
    if (on) on.setAttribute('aria-pressed', S.songOn ? 'true' : 'false');
    const drag = $('secSong');
    if (drag) drag.title = say(dragSongTip(layout(), start()));
    renderSongBar();
  }

  function pickSec(key) {
    S.secK = SECS.some((s) => s.id === key) ? key : '';
    // Picking a section is to hear it: the selected card plays.
    if (S.secK) S.playing = S.sel;
    renderSec();
    ctx.cardStates();
    ctx.redraw();
    ctx.persist();
  }

  function setSec(on) {
    S.secOn = !!on;
    if (!S.secOn) S.secK = '';
    renderSec();
    ctx.cardStates();
    ctx.redraw();
    ctx.persist();
  }

  function setSong(on) {
    S.songOn = !!on;
    if (!S.songOn) S.songPa = false;
    renderSec();
    ctx.persist();
  }

  // ---- the "Your song" row -------------------------------------------------------------

  let focusPart = -1;
  function setLayout(next, keepFocus = -1) {
    if (!next) return;
    S.song = next;
    focusPart = keepFocus;
    renderSec();
    ctx.persist();
  }

  function buildSongBar() {
    if (!songBar) return;
    songBar.removeAttribute('data-later');
    songBar.innerHTML = '<div id="songChips" role="group" aria-label="Your song"><span id="songMark" hidden></span></div>'
      + '<span class="songTools"><button id="songAdd" type="button" title="Add a part at the end">+ Part</button>'
      + '<button id="songRest" type="button" title="Add a one-bar rest at the end: a pause, a break, a drop">+ Rest</button>'
      + '<button id="songTpl" type="button">Layout</button>'
      + '<label class="songStartL">Starts at bar <input id="songStart" type="number" min="1" max="999" step="1" inputmode="numeric"></label>'
      + '<button id="songPa" type="button" aria-pressed="false" hidden>Play along</button></span>'
      + '<span id="songHow" class="hint"></span>';
    $('songAdd').addEventListener('click', () => setLayout(addPart(layout())));
    $('songRest').addEventListener('click', () => setLayout(addRest(layout())));
    $('songTpl').addEventListener('click', () => setLayout(SONG_TPL[tplNext(layout()).id].map((p) => [p[0], p[1]])));
    const box = $('songStart');
    box.addEventListener('change', () => {
      S.songStart = startBar(box.value);
      box.value = String(S.songStart);
      renderSec();
      ctx.persist();
    });
    $('songPa').addEventListener('click', () => {
      S.songPa = !S.songPa;
      renderSec();
      ctx.persist();
    });
  }

  function chip(parts, k) {
    const [id, n] = parts[k];
    const v = chipView(parts, k, start(), narrow(), !!ctx.plugin);
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = `songPart${id === SONG_REST ? ' rest' : ''}`;
    b.dataset.part = String(k);
    b.dataset.id = id;
    b.style.flexGrow = String(n);
    b.title = say(v.tip);
    const t = doc.createElement('span');
    t.className = 'spT';
    t.textContent = v.text;
    b.append(t);
    if (v.pos) {
      const p = doc.createElement('span');
      p.className = 'spP';
      p.textContent = v.pos;
      b.append(p);
    }
    b.addEventListener('click', (e) => {
      if (ctx.saving.justDragged(b)) return;
      if (e.shiftKey) setLayout(nextPart(layout(), k), k);
      else setLayout(withLen(layout(), k, nextLen), k);
    });
    b.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      setLayout(removePart(layout(), k));
    });
    b.addEventListener('keydown', (e) => {
      if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
        e.preventDefault();
        setLayout(withLen(layout(), k, (l) => stepLen(l, e.key === 'ArrowUp' ? 1 : -1, e.shiftKey)), k);
      } else if (e.key === 'Delete' || e.key === 'Backspace') {
        e.preventDefault();
        const now = layout();
        if (now.length > 1) setLayout(removePart(now, k), Math.min(k, now.length - 2));
      }
    });
    b.addEventListener('wheel', (e) => {
      if (!e.deltaY) return;
      e.preventDefault();
      setLayout(withLen(layout(), k, (l) => stepLen(l, e.deltaY < 0 ? 1 : -1, e.shiftKey)), k);
    }, { passive: false });
    if (ctx.plugin && id !== SONG_REST) ctx.saving.attachDrag(b, () => songFile(S.sel, k), DRAG_PX.songPart);
    return b;
  }

  function renderSongBar() {
    if (!songBar) return;
    songBar.hidden = !(S.secOn && S.songOn);
    if (songBar.hidden) return;
    const parts = layout();
    const chips = $('songChips');
    const mark = $('songMark');
    const hadFocus = focusPart >= 0 ? focusPart : [...chips.querySelectorAll('.songPart')].indexOf(doc.activeElement);
    for (const old of chips.querySelectorAll('.songPart')) old.remove();
    parts.forEach((_, k) => chips.insertBefore(chip(parts, k), mark));
    if (hadFocus >= 0) {
      const f = chips.querySelector(`.songPart[data-part="${Math.min(hadFocus, parts.length - 1)}"]`);
      if (f) f.focus();
    }
    focusPart = -1;
    const add = $('songAdd');
    add.textContent = narrow() ? '+' : '+ Part';
    add.disabled = !addPart(parts);
    $('songRest').disabled = !addRest(parts);
    const tpl = tplButton(parts, narrow());
    const tb = $('songTpl');
    tb.textContent = tpl.label;
    tb.title = tpl.tip;
    const box = $('songStart');
    if (doc.activeElement !== box) box.value = String(start());
    box.title = say(`The bar of your song in Logic where this one starts: drop Drag song there (now bar ${start()})`);
    const pa = $('songPa');
    pa.setAttribute('aria-pressed', S.songPa ? 'true' : 'false');
    $('songHow').textContent = say(songHow(parts, start(), ctx.tempo(), !!S.songPa));
    songHead();
  }

  /** The song's play head in the row, from the half bar the host plays. */
  function songHead() {
    if (!songBar || songBar.hidden) return;
    const parts = layout();
    const total = parts.reduce((s, p) => s + p[1], 0);
    const pos = songHeadPos(NB.hb, start(), total, !!NB.running);
    const mark = $('songMark');
    const now = partAt(parts, pos);
    for (const c of songBar.querySelectorAll('.songPart')) c.classList.toggle('now', Number(c.dataset.part) === now);
    if (!mark) return;
    mark.hidden = pos < 0;
    if (pos >= 0) mark.style.left = `${((pos / total) * 100).toFixed(3)}%`;
  }

  buildSecBar();
  buildSongBar();
  if (secBtn) secBtn.addEventListener('click', () => setSec(!S.secOn));
  // A narrow window gives the chips their short forms.
  win.addEventListener('resize', () => {
    if (S.secOn) renderSongBar();
  });

  return {
    secOn, viewNotes, syncCard, secFile, songFile, viewFile, saveView, saveSong,
    renderSec, renderSongBar, songHead, pickSec, setSec, setSong,
  };
}
