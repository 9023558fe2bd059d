// How the page comes up, and its side of the editor's messages. The page
// learns at load whether it runs inside the plug-in (the web view's backend
// object exists) or in a plain browser, builds itself, and inside the
// plug-in sends "ready" as its very last step. The editor answers with
// "init", which restores the page; from then on "tick" brings the play
// status. A browser page keeps its state in local storage instead.

import { newSeed } from './gen/rng.js';
import { genAll } from './gen/genAll.js';
import { makeRhythm } from './gen/rhythm.js';
import { makeMix } from './gen/mix.js';
import { songFit } from './gen/newIdea.js';
import { withFx } from './gen/fx.js';
import { judgeChordFor } from './gen/chordSources.js';
import { takeToCap } from './gen/capture.js';
import {
  defaultState, defaultStatus, stateJson, lastSettingsJson, FIRST_SEED, STORE_KEY, CARDS,
} from './state.js';
import { browserStart, hasCards, mendCards } from './stateMend.js';
import { settings, rSettings } from './settings.js';
import { findBackend, makeBridge } from './bridge.js';
import { makeSync } from './sync.js';
import { syncData } from './syncData.js';
import { cardPlay, chordCtx, packChords } from './cardPlay.js';
import { makeLiveCards } from './liveCards.js';
import { restoreState, shortBuild } from './restore.js';
import { applyTick, tickTempo } from './status.js';
import { applySkin, knownLook, pageLookId, sharedLooks } from './look.js';
import { makeShell } from './shell.js';
import { esc } from './esc.js';
import { makeLayout } from './panels/layout.js';
import { linkLooks } from './panels/looksLink.js';
import { makeDraw } from './panels/draw.js';
import { hostName } from './host.js';
import { makeSaving, DRAG_PX } from './panels/saving.js';
import { makeSongRows } from './panels/songRows.js';
import { secEd } from './gen/noteEdit.js';
import { invalidateSec } from './gen/secNotes.js';
import { makeChordsPanel } from './panels/chordsPanel.js';
import { makeKeyboard } from './panels/keyboard.js';
import { makeSideChain } from './panels/sideChain.js';
import { majorKeyMask } from './gen/keys.js';
import { makeLoved } from './panels/loved.js';
import { makeNoteEditing } from './panels/noteEditing.js';
import { makePreview } from './panels/preview.js';
import { makeChordIdeas } from './panels/chordIdeas.js';
import { chordFor } from './gen/chordSources.js';
import { BAR } from './gen/time.js';

const READY_TEXT = 'Hold a chord to hear the selected idea. With Logic stopped, press Play to audition it.';

function readStore(win) {
  try {
    return win.localStorage.getItem(STORE_KEY);
  } catch {
    return null;
  }
}

/** Local storage, or null where the browser has it switched off. */
function browserStorage(win) {
  try {
    return win.localStorage;
  } catch {
    return null;
  }
}

function writeStore(win, text) {
  try {
    win.localStorage.setItem(STORE_KEY, text);
  } catch {
    // Storage may be full or switched off; the page keeps working.
  }
}

/**
 * The update module, when the page has it: the version it gets is the first
 * word of the version label, still the page's own text because "init" has
 * not come yet. Its texts name the running host once "init" has told it
 * (`host` is asked each time).
 */
function startUpdates(win, doc, host) {
  const dvx = win.DuskvaneUpdate;
  if (!dvx || typeof dvx.init !== 'function') return;
  const label = doc.getElementById('ver');
  const version = (label ? label.textContent : '').trim().split(/\s+/)[0] || '';
  try {
    dvx.init({ logo: '#dvxLogo', name: 'Tarovin', version, checkButton: '#dvxCheck', host });
  } catch {
    // The page works without update checks.
  }
}

/** Boots the page in `win`; returns the page's parts for the later modules. */
export function boot(win = window) {
  const doc = win.document;
  const root = doc.documentElement;

  // 1. Page state and mode.
  const bridge = makeBridge(findBackend(win));
  const PLUGIN = bridge.plugin;
  root.classList.toggle('plugin', PLUGIN);
  const NB = defaultStatus();
  let INST = false;
  let lastOn = true;
  let playing = false;
  let takeGen = -1;
  let loved = null;
  const S = PLUGIN ? defaultState(true) : browserStart(readStore(win));
  const live = makeLiveCards({ S, NB, plugin: PLUGIN });

  const shell = makeShell(doc, win);
  let layout = null;
  // A message made before the panels exist (the first cards) waits for the message line.
  let early = null;
  const msg = (html) => {
    if (layout) layout.msg(html);
    else early = html;
  };

  // New arp ideas fit the density of the song heard on the side chain.
  const arpSettings = () => settings(S, { fit: () => songFit({ inst: INST, sc: NB.sc }) });
  const chordSettings = () => rSettings(S, { inst: INST, sc: NB.sc });
  const judgeChords = () => judgeChordFor(chordCtx(S));

  /** Fills the open cards with new ideas; a tab whose idea maker is missing keeps empty cards. */
  function fill(seed) {
    try {
      return genAll(seed, {
        S,
        settings: arpSettings,
        rSettings: chordSettings,
        judgeChordFor: judgeChords,
        makeRhythm,
        makeMix,
        addFx: withFx,
      });
    } catch (e) {
      msg(`<b>No new ideas on this tab yet.</b> ${esc(e && e.message ? e.message : e)}`);
      return null;
    }
  }

  if (!hasCards(S)) {
    S.slots = Array.from({ length: CARDS }, () => ({ g: null, locked: false }));
    fill(FIRST_SEED);
  } else S.slots = mendCards(S.slots);

  const applyLook = () => {
    S.skin = knownLook(S.skin, sharedLooks(win));
    applySkin(S, doc, win);
  };
  applyLook();
  if (win.matchMedia) {
    const dark = win.matchMedia('(prefers-color-scheme: dark)');
    if (dark && typeof dark.addEventListener === 'function') {
      dark.addEventListener('change', () => {
        if (S.skin === 'auto') applySkin(S, doc, win);
      });
    }
  }

  // The song sections row, made once the panels exist: a picked section plays in place of the selected card.
  let songRows = null;
  const viewNotes = (i) => (songRows ? songRows.viewNotes(i) : live.shown(i));

  // 2. Sync and saving.
  const sync = makeSync({
    plugin: PLUGIN,
    native: bridge.native,
    syncData: () => syncData(S, S.slots.map((_, i) => (songRows && songRows.syncCard(i)) || cardPlay(i, S)), stateJson(S)),
    lastText: () => lastSettingsJson(S, lastOn),
  });

  let draw = null;
  let noteEditing = null;
  let preview = null;
  let chordIdeas = null;
  function persist() {
    if (PLUGIN) sync.scheduleSync();
    else writeStore(win, stateJson(S));
    if (draw) draw.redrawSoon();
  }

  // 3. Cards and controls.
  const saving = makeSaving({
    doc, win, S, plugin: PLUGIN, native: bridge.native, toast: (t) => shell.toast(t), msg: (h) => msg(h),
    say: (t) => shell.say(t), notesOf: (i) => live.shown(i), settings: arpSettings,
    packChords: () => packChords(S, live),
  });
  const handlers = {
    onSelect(i) {
      layout.select(i);
    },
    onPlay(i, stop = true) {
      layout.playCard(i, stop);
    },
    onSave(i) {
      saving.saveMidi([i]);
    },
    onCard(card, i) {
      if (!PLUGIN) return;
      saving.attachDrag(card.querySelector('.drg'), i, DRAG_PX.cardButton);
      saving.attachDrag(card, i, DRAG_PX.card, (t) => !!t.closest('.hrt, .sv, .pl, .drg'));
    },
    onHeart(i) {
      const c = S.slots[i];
      if (!c || !c.g) return;
      S.slots[i] = { g: c.g, locked: !c.locked };
      if (loved) loved.hearted(i);
      buildSlots();
      if (layout) layout.heartChanged();
      persist();
    },
  };

  const bindClick = (id, fn) => {
    const b = doc.getElementById(id);
    if (b) b.addEventListener('click', fn);
  };
  bindClick('saveHearted', () => {
    const hearted = S.slots.map((c, i) => (c && c.locked ? i : -1)).filter((i) => i >= 0);
    if (!hearted.length) shell.toast('Heart at least one idea first.');
    else saving.saveMidi(hearted);
  });
  bindClick('rollSave', () => (songRows ? songRows.saveView() : saving.saveMidi([S.sel])));
  bindClick('testPack', () => saving.testPack());
  const rollDrag = doc.getElementById('rollDrag');
  const rollView = () => (songRows ? songRows.viewFile() : S.sel);
  if (rollDrag && PLUGIN) saving.attachDrag(rollDrag, rollView, DRAG_PX.rollButton);
  const rollCanvas = doc.getElementById('roll');
  // While notes are edited on the roll, a press there edits and never drags.
  if (rollCanvas && PLUGIN) saving.attachDrag(rollCanvas, rollView, DRAG_PX.roll, (t) => !!t.closest('.editing'));

  function buildSlots() {
    shell.buildSlots(S, handlers);
    shell.cardStates(S, NB);
    if (songRows) songRows.renderSec();
    if (draw) draw.drawAll();
  }

  layout = makeLayout({
    doc, win, S, NB, plugin: PLUGIN, shell, persist, native: bridge.native, fill, newSeed, applyLook,
    rebuild: () => buildSlots(), inst: () => INST, playing: () => playing,
    notesOf: (i) => live.shown(i), settings: arpSettings, rSettings: chordSettings, judgeChordFor: judgeChords,
    onStop: () => keyboard && keyboard.forget(),
    loveSync: (i) => {
      if (loved) loved.edLovedSync(i);
    },
    preview: () => preview,
    afterNewIdeas: () => chordIdeas && chordIdeas.fresh(),
    afterSelect: () => songRows && songRows.renderSec(),
  });
  if (early !== null) layout.msg(early);
  loved = makeLoved({
    doc, win, S, plugin: PLUGIN, native: bridge.native, toast: (t) => shell.toast(t), msg: layout.msg, persist,
    rebuild: () => layout.rebuild(), select: (i) => layout.select(i), setPage: (p) => layout.controls.setPage(p),
    undo: layout.undo, updUndo: () => layout.updUndo(), notesOf: (i) => live.shown(i), liveChord: () => live.chord(),
    saving, say: (t) => shell.say(t), storage: browserStorage(win),
  });
  draw = makeDraw({
    doc, win, S, NB, plugin: PLUGIN, persist,
    shown: (i) => viewNotes(i),
    liveChord: () => live.chord(),
    browserTick: () => (preview ? preview.curTick() : -1),
    pickedBox: () => (chordIdeas ? chordIdeas.pickIdx() : -1),
    pickedNote: () => (noteEditing ? noteEditing.picked() : -1),
    afterDrawAll: () => {
      if (noteEditing) noteEditing.upd();
      if (!chordIdeas) return;
      chordIdeas.render();
      chordIdeas.beat(PLUGIN && NB.bpmOk !== false ? NB.bpm : S.bpm);
    },
  });

  noteEditing = makeNoteEditing({
    doc, win, S, draw, undo: layout.undo, updUndo: () => layout.updUndo(), msg: layout.msg,
    toast: (t) => shell.toast(t), persist, rebuild: () => layout.rebuild(), host: () => layout.host,
    dropSection: (i) => invalidateSec(i),
    loveSync: (i) => {
      if (loved) loved.edLovedSync(i);
    },
  });
  win.dvnNoteEdit = noteEditing;

  songRows = makeSongRows({
    doc, win, S, NB, plugin: PLUGIN, persist, saving,
    redraw: () => draw.drawAll(),
    cardStates: () => shell.cardStates(S, NB),
    say: (t) => shell.say(t),
    cardNotes: (i) => live.shown(i),
    liveChord: () => live.chord(),
    liveState: () => live.state(),
    // The card's note edits carry into its sections.
    carry: () => (ev, g, sg) => secEd(ev, g, sg, S.speed),
    tempo: () => (PLUGIN && NB.bpmOk !== false ? NB.bpm : S.bpm),
  });

  // A browser page plays its ideas itself; inside the plug-in the processor does.
  preview = PLUGIN ? null : makePreview({
    win, S,
    // What plays is what the roll draws: the drawing's notes, kept until the next full redraw.
    notes: () => draw.notes(S.playing),
    chordAt: (bar) => chordFor(chordCtx(S, live.chord()), bar, bar * BAR),
    onChange: () => {
      playing = preview.playing;
      if (playing) live.restart();
      layout.updPlay();
      shell.cardStates(S, NB);
      draw.redrawSoon();
    },
  });

  // The chords panel and the keyboard.
  const redrawAll = () => draw.drawAll();
  let keyboard = null;
  const chords = makeChordsPanel({
    doc, win, S, NB, plugin: PLUGIN, inst: () => INST, persist, native: bridge.native, msg,
    toast: (t) => shell.toast(t), say: (t) => shell.say(t), redraw: redrawAll,
    keyMask: () => live.keyMask(),
    liveUse: () => keyboard && keyboard.showHeld(keyboard.liveUse()),
  });
  keyboard = makeKeyboard({
    doc, win, S, NB, plugin: PLUGIN, persist, native: bridge.native,
    toast: (t) => shell.toast(t), redraw: redrawAll,
    setSrc: (src) => chords.setSrc(src),
    showLive: (notes, chord) => chords.showLive(notes, chord),
    liveChord: () => live.chord(),
    // A browser page forms the held chord itself, in the chosen Key or the key it heard.
    formLive: (notes) => {
      NB.held = notes.slice();
      NB.key = S.keyOv >= 0 && S.keyOv <= 11 ? majorKeyMask(S.keyOv) : 0;
      live.onTick({ held: true });
      shell.heldChord(NB);
      return live.chord();
    },
    playing: () => playing,
    startPreview: () => preview && preview.start(),
    togglePreview: () => preview && preview.toggle(),
  });
  const sideChain = makeSideChain({
    doc, win, NB, inst: () => INST, native: bridge.native, msg,
    toast: (t) => shell.toast(t), say: (t) => shell.say(t),
  });

  // Chord ideas over the roll: Try plays at once (an audition in the plug-in while the host is stopped).
  chordIdeas = makeChordIdeas({
    doc, win, S, NB, msg, persist, redraw: redrawAll,
    play: () => {
      if (!PLUGIN) {
        if (preview) preview.start();
      } else if (!NB.running && !NB.audition && !NB.host) layout.audition(true);
    },
    geo: () => draw.ROLL_GEO,
  });
  win.dvnChordIdeas = chordIdeas;
  chordIdeas.render();

  // A shared look brought by "All plugins" before "init" would be overwritten
  // by the restored state: it is kept here and applied, and saved, at "init".
  let adopted = null;
  function dvnAdopt(id) {
    S.skin = id;
    if (!sync.booted) adopted = id;
    applyLook();
    layout.lookMenu.update();
    persist();
  }
  linkLooks({
    doc, win, S,
    pageLook: () => pageLookId(S, win),
    adopt: dvnAdopt,
    preview: () => applySkin(S, doc, win),
  });

  /** Every control from S. */
  function reboot() {
    applyLook();
    shell.tempoBox(S, PLUGIN);
    layout.reboot();
    chords.reboot();
    keyboard.reboot();
    buildSlots();
    shell.position(NB);
    shell.heldChord(NB);
  }

  const remember = doc.getElementById('rememberLast');
  if (remember) {
    remember.addEventListener('click', () => {
      lastOn = !lastOn;
      shell.remember(lastOn);
      sync.saveLast(true);
      shell.toast(lastOn ? 'A new Tarovin starts with the settings you use now.'
        : "A new Tarovin starts with Tarovin's own settings.");
    });
  }
  shell.bindSettings();
  if (PLUGIN) shell.releaseFocus();

  // 4. Messages from the editor.
  function onInit(m) {
    INST = !!m.instrument;
    root.classList.toggle('inst', INST);
    shell.instrument(INST);
    if (m.version !== undefined) {
      const build = m.build === undefined ? '' : String(m.build);
      shell.version(`${m.version} · ${shortBuild(build)}`, `${m.version}, built ${build}`);
    }
    layout.onInit(m);
    chords.onInit(m);
    sideChain.onInit(m);
    const r = restoreState(S, m, { booted: sync.booted, lastOn, fill, newSeed });
    if (adopted !== null) {
      S.skin = adopted;
      adopted = null;
    }
    lastOn = r.lastOn;
    shell.remember(lastOn);
    if (m.lovedDir !== undefined) loved.setDir(String(m.lovedDir));
    sync.boot();
    sync.forgetLastSync();
    reboot();
    sync.scheduleSync();
    bridge.native('lovedList');
    msg(esc(shell.say(READY_TEXT)));
  }

  function onTick(m) {
    const ch = applyTick(NB, m, win.performance.now(), playing);
    if (ch.sig && shell.signature(NB.sig)) {
      shell.toast(shell.say(`Logic is in ${NB.sig}. Tarovin counts 4 beats to a bar, so its bars and Bar sync won't line up with Logic's yet.`));
    }
    shell.tickTempo(S, tickTempo(NB, m.bpmOk));
    if (ch.endAudition) {
      NB.audition = false;
      bridge.native('audition', { on: false });
      layout.updPlay();
    }
    if (ch.running) {
      if (NB.running && !playing) live.restart();
      playing = NB.running;
      layout.updPlay();
    }
    // The keyboard forgets the chord when the host stops, as the processor does.
    if (ch.forgetKeys) keyboard.forget();
    sideChain.onTick(m, ch);
    if (live.onTick(ch)) draw.redrawSoon();
    if (ch.held) keyboard.showHeld(NB.held);
    if (ch.cards || ch.running) shell.cardStates(S, NB);
    if (ch.hb || ch.running) songRows.songHead();
    // While playing, the frame loop writes the position and the chord sounding.
    if (ch.held && !NB.running) shell.heldChord(NB);
    if (!NB.running) shell.position(NB);
  }

  function onCapture(m) {
    const take = takeToCap(m);
    if (!take.segs.length) return;
    S.take = take;
    chords.showTake();
    if (take.done && take.gen !== takeGen) {
      takeGen = take.gen;
      persist();
      if (S.src === 'live') {
        // The toast names the Captured button only while the page shows one.
        const cap = doc.getElementById('srcCap2') || doc.getElementById('srcCap');
        const shown = cap && cap.getClientRects().length > 0;
        shell.toast(`Captured ${take.segs.map((s) => s.name).join(' · ')}.${shown ? ' Click Captured to write ideas over these chords.' : ''}`);
      }
    }
  }

  const HANDLERS = {
    init: onInit,
    tick: onTick,
    capture: onCapture,
    toast: (m) => shell.toast(m.text),
    loved: (m) => loved.setItems(m.items),
    resized: (m) => layout.resized(m),
  };

  // The host "init" names, for the update module's texts ('' until then).
  let runningHost = '';
  function onToUi(m) {
    if (!m || typeof m !== 'object') return;
    if (m.type === 'init') runningHost = hostName(m.host);
    const handler = Object.prototype.hasOwnProperty.call(HANDLERS, m.type) ? HANDLERS[m.type] : null;
    if (handler) handler(m);
  }

  // 5. Leaving: a pending sync and the last settings go out at once.
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'hidden') sync.flushSync();
  });
  win.addEventListener('pagehide', () => sync.flushSync());

  // 6. Boot steps proper.
  reboot();
  if (PLUGIN) startUpdates(win, doc, () => runningHost);
  if (PLUGIN) {
    bridge.listen('toUi', onToUi);
    // Last: the editor answers "ready" with "init".
    bridge.native('ready');
  }

  return {
    S, NB, sync, persist, shell, bridge, reboot, layout, saving,
    /** Card i's notes as they sound now (over the live chord in the live voicing, else over the chord source). */
    cardNotes: (i) => live.shown(i),
    get INST() { return INST; },
    loved,
  };
}
