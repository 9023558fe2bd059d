// Cards leave the page as Standard MIDI Files made from exactly the notes
// that play. In the plug-in the bytes go to the editor as Base64 ("saveMidi",
// "saveMany", "drag"), which saves them through its file chooser or drags
// them into the host and answers with toasts; in a browser the page downloads
// them itself, several files as one zip archive.

import { b64 } from '../gen/base64.js';
import { midiFile } from '../gen/midiFile.js';
import { zipBytes } from '../gen/zip.js';
import { cardFileName, cardTrackName, heartedZipName, zipNameFor, blindZipName, testFileName } from '../gen/fileNames.js';
import { makeGenome } from '../gen/newIdea.js';
import { newSeed } from '../gen/rng.js';
import { cardMeta } from '../gen/rollMath.js';
import { answerKey, packChars, shuffle } from '../gen/blindTest.js';

export const NOTHING_TO_SAVE = 'Nothing to save. Add chords first.';
export const NOTHING_TO_DRAG = 'Nothing to drag yet. Add chords first.';
/** A click on a dragged element within this time after the drag is not a click. */
export const DRAG_CLICK_MS = 600;
const REVOKE_MS = 4000;

/** Drag thresholds in CSS pixels, by where the press lands. */
export const DRAG_PX = Object.freeze({
  cardButton: 3, card: 7, roll: 6, rollButton: 3, section: 6, songButton: 3, songPart: 6, lovedOriginal: 4,
});

/** The bar a capture on the host's clock started at, for the file name; 0 otherwise. */
export function captureBar(S) {
  const cap = S.src === 'cap' && S.cap && typeof S.cap === 'object' ? S.cap : null;
  return cap && cap.host && Number(cap.startBar) > 1 ? Number(cap.startBar) : 0;
}

/**
 * ctx: { doc, win, S, plugin, native(type, fields), toast(text), msg(html), say(text) (names the host),
 *        notesOf(i) (card i's notes as they play), settings() (the arp settings),
 *        packChords() ({ names, realize(g) } over the chords in use, or null), now() (milliseconds) }
 */
export function makeSaving(ctx) {
  const { doc, win, S } = ctx;
  const now = ctx.now || (() => win.performance.now());

  /** Card i as a file record { name, data, count }. */
  function ideaFile(i) {
    const slot = S.slots[i];
    const g = slot && slot.g && typeof slot.g === 'object' ? slot.g : null;
    const notes = g ? ctx.notesOf(i) : [];
    const count = Array.isArray(notes) ? notes.length : 0;
    return {
      name: cardFileName(i, g, S.bpm, captureBar(S)),
      data: count ? midiFile(notes, S.bpm, cardTrackName(g)) : new Uint8Array(0),
      count,
    };
  }

  function download(name, bytes) {
    const type = /\.mid$/i.test(name) ? 'audio/midi' : 'application/zip';
    try {
      const url = win.URL.createObjectURL(new win.Blob([bytes], { type }));
      const a = doc.createElement('a');
      a.href = url;
      a.download = name;
      a.style.display = 'none';
      doc.body.append(a);
      a.click();
      a.remove();
      win.setTimeout(() => win.URL.revokeObjectURL(url), REVOKE_MS);
      ctx.toast('Downloaded');
    } catch {
      ctx.toast('Your browser blocked the download.');
    }
  }

  /** Hands the files on: to the editor in the plug-in, as a download in a browser. */
  function saveFiles(files, zipName) {
    const list = files.filter((f) => f && f.count > 0);
    if (!list.length) {
      ctx.toast(NOTHING_TO_SAVE);
      return;
    }
    if (ctx.plugin) {
      if (list.length === 1) ctx.native('saveMidi', { name: list[0].name, b64: b64(list[0].data) });
      else {
        ctx.native('saveMany', {
          folder: String(zipName).replace(/\.zip$/i, ''),
          files: list.map((f) => ({ name: f.name, b64: b64(f.data) })),
        });
      }
      return;
    }
    if (list.length === 1) download(list[0].name, list[0].data);
    else download(zipName, zipBytes(list.map((f) => ({ name: f.name, data: f.data }))));
  }

  /** Saves the cards with notes among `indices`: one as its .mid, several as the hearted set. */
  function saveMidi(indices) {
    const files = indices.map(ideaFile).filter((f) => f.count > 0);
    if (!files.length) {
      ctx.toast(NOTHING_TO_SAVE);
      return;
    }
    saveFiles(files, files.length === 1 ? zipNameFor(files[0].name) : heartedZipName(files.length));
  }

  /**
   * A drag out of `el` into the host: the first move farther than
   * `threshold` px with the primary button held sends one "drag". `source`
   * gives a card number or a file record; presses on `skip` elements start nothing.
   */
  function attachDrag(el, source, threshold, skip = () => false) {
    el.addEventListener('pointerdown', (e) => {
      if (e.button !== 0 || skip(e.target)) return;
      press = { el, source, threshold, x: e.clientX, y: e.clientY, sent: false };
    });
  }

  // One press at a time, followed over the whole page: the pointer may leave the element before it has moved far enough.
  let press = null;
  doc.addEventListener('pointermove', (e) => {
    if (!press || press.sent || (e.buttons & 1) === 0) return;
    if (Math.hypot(e.clientX - press.x, e.clientY - press.y) <= press.threshold) return;
    press.sent = true;
    press.el.dataset.dragAt = String(now());
    const what = typeof press.source === 'function' ? press.source() : press.source;
    const file = typeof what === 'number' ? ideaFile(what) : what;
    if (!file || !(file.count > 0)) {
      ctx.toast(NOTHING_TO_DRAG);
      return;
    }
    ctx.native('drag', { name: file.name, b64: b64(file.data) });
  });
  doc.addEventListener('pointerup', (e) => {
    if (e.button === 0) press = null;
  });

  /** True when a click on `el` comes right after a drag from it (and so is no click). */
  const justDragged = (el) => el.dataset.dragAt !== undefined && now() - Number(el.dataset.dragAt) < DRAG_CLICK_MS;

  /** Ten new arp ideas, two per Character, shuffled, with the answer key, as one set of files. */
  function testPack() {
    const chords = ctx.packChords();
    if (!chords) {
      ctx.toast('Add chords first.');
      return;
    }
    const st = ctx.settings();
    const made = packChars().map((char) => {
      const g = makeGenome({ ...st, char, seq: true }, newSeed());
      const notes = chords.realize(g);
      return { g, notes, feel: cardMeta(g, notes).feel };
    });
    const tests = shuffle(made);
    const files = tests.map((t, k) => ({
      name: testFileName(k + 1),
      data: midiFile(t.notes, S.bpm, `Test ${k + 1}`),
      count: t.notes.length,
    }));
    const key = answerKey({
      tests, chords: chords.names, bpm: S.bpm, energy: S.energy, human: S.human, surprise: S.surprise,
    });
    files.push({ name: 'Answer_key.txt', data: new TextEncoder().encode(key), count: 1 });
    saveFiles(files, blindZipName(S.bpm));
    ctx.msg(ctx.say('<b>Blind test pack:</b> 10 ideas, 2 per Character, shuffled. Load them on one synth in Logic, rate them, then open the answer key.'));
  }

  return { ideaFile, saveFiles, saveMidi, attachDrag, justDragged, testPack };
}
