// The window's panels put together: the controls, the transport, the look
// menu, the sizes, the message line and hover help, the Guide, the idea
// pill, New ideas and Undo. boot() makes it once and calls its hooks.

import { esc } from '../esc.js';
import { hostName } from '../host.js';
import { makeUndo, snapshot, restore } from '../undo.js';
import { makeControls } from './controls.js';
import { makeTransport } from './transport.js';
import { makeLookMenu } from './lookMenu.js';
import { makeSizes } from './sizes.js';
import { makeHelp } from './help.js';
import { makeGuide } from './guide.js';
import { makeIdeaPill } from './ideaPill.js';
import { bindSelectionRule } from './selection.js';
import { playerOf } from '../gen/players.js';
import { whyText } from './why.js';
import { makeActions } from './actions.js';
import { makePresets } from './presets.js';

export { whyText };

/** What New ideas made, for the message line. */
export function newIdeasText(S, n, result) {
  const player = playerOf(S.rStyle) && S.rStyle;
  const what = S.page === 'rhythm' ? `${player} chord rhythms`
    : S.page === 'mix' ? `${S.char} arps with ${player} chords` : `${S.char} ideas`;
  const tries = Number(result && result.tries) || 0;
  const pool = result && result.pool !== undefined ? Number(result.pool) : tries;
  return `<b>${n} new ${esc(what)}</b>: the strongest of ${pool} good ones, chosen from ${tries} tries.${esc(whyText(result))} Hearted cards stayed.`;
}

/**
 * env: { doc, win, S, NB, plugin, shell, persist(), native(type, fields), fill(seed), newSeed(),
 *        rebuild() (cards rebuilt, states and everything redrawn), inst(),
 *        loveSync(i) (card i's Loved copy brought in step after a change) }
 */
export function makeLayout(env) {
  const { doc, win, S, NB } = env;
  const $ = (id) => doc.getElementById(id);
  let host = '';
  const undo = makeUndo();
  const help = makeHelp({ doc, win, host: () => host });
  const msg = help.msg;
  const toast = (t) => env.shell.toast(t);

  function updUndo() {
    const b = $('undo');
    if (b) b.disabled = undo.size === 0;
  }

  const pill = makeIdeaPill({ doc, S, select: (i) => select(i) });
  let actions = null;
  function rebuild() {
    env.rebuild();
    pill.update();
    if (actions) actions.updVl();
  }

  const controls = makeControls({
    doc, win, S, plugin: env.plugin, persist: env.persist, msg, toast, native: env.native, undo,
    fill: () => env.fill(env.newSeed()), rebuild, updUndo, inst: env.inst, loveSync: env.loveSync,
  });
  const transport = makeTransport({
    doc, S, NB, plugin: env.plugin, persist: env.persist, shell: env.shell, native: env.native, toast,
    heldNow: () => NB.held.length > 0,
    onStop: env.onStop,
    preview: env.preview || (() => null),
    playing: env.playing,
  });
  const looks = makeLookMenu({ doc, win, S, persist: env.persist, applyLook: env.applyLook });
  const sizes = makeSizes({ doc, win, S, plugin: env.plugin, native: env.native, persist: env.persist });
  const guide = makeGuide({ doc, host: () => host, addTips: help.addTips });
  bindSelectionRule(doc, win);

  function select(i) {
    // Another card's sections are not this one's: the picked section goes.
    if (i !== S.sel) S.secK = '';
    S.sel = i;
    if (env.playing()) S.playing = i;
    env.shell.cardStates(S, NB);
    controls.updMix();
    pill.update();
    if (actions) actions.updVl();
    if (env.afterSelect) env.afterSelect();
    env.persist();
  }

  /**
   * A card's play button: the playing card stops when the page plays it
   * (unless `stop` is false: Enter only starts); any other card becomes the
   * selected and playing card, and playing starts when stopped.
   */
  function playCard(i, stop = true) {
    const on = env.playing() || NB.audition;
    if (on && S.playing === i) {
      if (stop && env.plugin) transport.pluginStop();
      else if (stop && env.preview && env.preview()) env.preview().stop();
      return;
    }
    S.playing = i;
    select(i);
    if (!on && env.plugin) transport.setAudition(true);
    else if (!on && env.preview && env.preview()) env.preview().start();
  }

  actions = makeActions({
    doc, S, undo, updUndo, msg, toast, rebuild, persist: env.persist, select, playing: env.playing,
    notesOf: env.notesOf, settings: env.settings, rSettings: env.rSettings, judgeChordFor: env.judgeChordFor,
    loveSync: env.loveSync,
  });

  const presets = makePresets({
    doc, win, S, plugin: env.plugin, native: env.native, persist: env.persist, msg, toast, undo, updUndo,
    fill: env.fill, newSeed: env.newSeed, rebuild, controls: () => controls.reboot(), playing: env.playing,
  });

  const newBtn = $('newIdeas');
  if (newBtn) {
    newBtn.addEventListener('click', () => {
      const open = S.slots.filter((c) => !c || !c.locked).length;
      if (!open) {
        toast('Every card is hearted. Unheart one to make room.');
        return;
      }
      undo.push(snapshot(S));
      const result = env.fill(env.newSeed());
      if (!result) {
        undo.pop();
        return;
      }
      updUndo();
      rebuild();
      env.persist();
      msg(newIdeasText(S, Math.min(open, result.gs.length), result));
      if (env.afterNewIdeas) env.afterNewIdeas();
    });
  }
  const undoBtn = $('undo');
  if (undoBtn) {
    undoBtn.addEventListener('click', () => {
      const entry = undo.pop();
      updUndo();
      if (!entry) return;
      restore(S, entry);
      // Every card that is hearted or had a copy in Loved brings that copy in step.
      if (env.loveSync) {
        const tracked = S.edLoved && typeof S.edLoved === 'object' ? S.edLoved : {};
        S.slots.forEach((c, i) => {
          if ((c && c.locked) || tracked[`${S.page || 'arp'}#${i}`]) env.loveSync(i);
        });
      }
      rebuild();
      controls.updMix();
      env.persist();
      msg('<b>Undone.</b> The cards are back as they were.');
    });
  }

  return {
    msg,
    updUndo,
    rebuild,
    lookMenu: looks,
    toast,
    select,
    playCard,
    undo,
    actions,
    /** Every control from S. */
    reboot() {
      controls.reboot();
      looks.update();
      sizes.applyW();
      transport.updPlay();
      updUndo();
      pill.update();
      actions.updVl();
      presets.buildStyles();
    },
    onInit(m) {
      presets.loadMy(m.presets);
      host = hostName(m.host);
      env.shell.setHost(host);
      if (env.inst()) controls.instSound(m.sound, m.volume);
      if (m.version !== undefined) guide.setVersion(`${m.version}, built ${m.build === undefined ? '' : m.build}`);
      undo.clear();
      help.addTips();
    },
    heartChanged() {
      pill.update();
    },
    updPlay: transport.updPlay,
    audition: transport.setAudition,
    resized: sizes.resized,
    get host() {
      return host;
    },
    controls,
    presets,
    sizes,
    guide,
  };
}
