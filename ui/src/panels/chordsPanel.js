// Step 1 of the window, "Follow": where the chords come from (the live input,
// the side chain, a typed or captured progression), the four chord boxes, the
// captured chips, the Heard line, the Key menu and Chord thru. Every name that
// comes from a take or a box reaches the page as text only.

import { PRESETS, NAMES } from '../gen/chordTables.js';
import { parseChord } from '../gen/chords.js';
import { majorKeyMask } from '../gen/keys.js';
import { BAR, PPQ } from '../gen/time.js';

const MAJOR_NAMES = ['C', 'C♯ / D♭', 'D', 'E♭', 'E', 'F', 'F♯ / G♭', 'G', 'A♭', 'A', 'B♭', 'B'];
const MINOR_NAMES = ['A', 'B♭', 'B', 'C', 'C♯', 'D', 'D♯', 'E', 'F', 'F♯', 'G', 'G♯'];

/** "<major> major / <relative minor> minor" for the major key on tonic k. */
export const keyName = (k) => `${MAJOR_NAMES[k]} major / ${MINOR_NAMES[k]} minor`;

/** A captured chord's place as "<bar>.<beat>". */
export function chipPlace(t) {
  const n = Math.max(0, Math.floor(Number(t) || 0));
  return `${Math.floor(n / BAR) + 1}.${Math.floor((n % BAR) / PPQ) + 1}`;
}

const plural = (n) => (n > 1 ? 's' : '');

/** A note number as a name with its octave (C4 = 60). */
export const noteName = (n) => `${NAMES[n % 12]}${Math.floor(n / 12) - 1}`;

/** True when a box's text is a chord; an empty box is no error. */
export function boxOk(text) {
  const t = String(text ?? '').trim();
  if (t === '') return true;
  const c = parseChord(t);
  return !!c && !c.invalid;
}

/** The "Hearing …" text for a key mask: '' for an empty one. */
export function hearingText(mask) {
  if (!mask) return '';
  for (let k = 0; k < 12; k++) if (majorKeyMask(k) === mask) return `Hearing ${keyName(k)}`;
  return 'Hearing only the notes every possible key shares, until more chords come in';
}

const RLIVE = "Playing live, Tarovin can't know your next chord until you play it, so pushes repeat the chord you hold. "
  + 'For pushes that already play the next chord, use a typed or captured progression.';

const MARKUP = `
<div class="follow" role="group" aria-label="Follow">
  <button id="srcLive" type="button" aria-pressed="false">Live keys</button><button id="srcSc" type="button" class="inst-only" aria-pressed="false" title="Follow the chords heard on the side chain">Side Chain</button><button id="srcProg" type="button" aria-pressed="false" title="Follow a typed or captured progression">Progression</button>
  <input id="scOn" type="checkbox" hidden>
</div>
<div id="progBox" class="srcBox" hidden>
  <div class="progTop">
    <select id="preset" aria-label="Start from a progression"></select>
    <span class="pair" role="group" aria-label="Progression"><button id="srcTyped2" type="button" aria-pressed="true" title="Use the chords typed in the boxes">Typed</button><button id="srcCap2" type="button" aria-pressed="false" title="Use the chords captured from what you played">Captured</button></span>
  </div>
  <div id="prog" class="cboxes"></div>
  <p class="note">One chord per bar, looped over 8 bars. Try Am7, Fmaj9, C/E, Dsus4, Bbm6. Leave boxes empty for fewer chords.</p>
</div>
<div id="liveBox" class="srcBox" hidden>
  <div class="liveRow"><b id="liveName">—</b> <span id="liveNotes" class="hint"></span></div>
  <div id="takeLine" class="plugin-only" hidden></div>
  <div id="scLine" class="inst-only" hidden></div>
</div>
<div id="capBox" class="srcBox" hidden>
  <span class="pair plugin-only" role="group" aria-label="Progression"><button id="srcTyped" type="button" aria-pressed="false" title="Use the chords typed in the boxes">Typed</button><button id="srcCap" type="button" aria-pressed="true" title="Use the chords captured from what you played">Captured</button></span>
  <div id="capChips"></div>
  <p id="capInfo" class="hint"></p>
  <p class="note">Ideas play over these chords with the exact changes you played. Drop a dragged idea on the bar shown above so it lines up.</p>
</div>
<div class="keyRow">
  <label id="keyChip">Key <select id="keyOv"></select></label> <span id="keyNow" class="hint"></span>
</div>
<div class="thruRow plugin-only">
  <label class="switch" title="Also send the chord you hold to the output"><input type="checkbox" id="thru" role="switch"> <span>Chord thru</span></label>
  <input id="thruLvl" type="range" min="10" max="100" step="5" value="70" aria-label="Chord thru level" title="How loud the chord passes through" hidden>
</div>`;

/**
 * env: { doc, win, S, NB, plugin, inst(), persist(), native(type, fields), toast(text), msg(html),
 *        redraw() (notes rendered again, everything redrawn), keyMask() (the browser's heard key),
 *        say(text) (names the running host), liveUse() (redraws the held chord) }
 */
export function makeChordsPanel(env) {
  const { doc, S, NB } = env;
  const $ = (id) => doc.getElementById(id);
  const body = $('chordsBody');
  if (!body) return null;
  body.innerHTML = MARKUP;
  body.removeAttribute('data-later');
  let listen = false;

  const scOnNow = () => env.inst() && listen;
  const press = (id, on) => {
    const b = $(id);
    if (b) b.setAttribute('aria-pressed', on ? 'true' : 'false');
  };
  const show = (id, on) => {
    const el = $(id);
    if (el) el.hidden = !on;
  };

  // ---- sources ----------------------------------------------------------------------------

  const hasCap = () => !!(S.cap && Array.isArray(S.cap.segs) && S.cap.segs.length);

  function showFollow() {
    const live = S.src === 'live';
    const sc = scOnNow();
    press('srcLive', live && !sc);
    press('srcSc', live && sc);
    press('srcProg', !live);
    for (const id of ['srcTyped', 'srcTyped2']) press(id, S.src !== 'cap');
    for (const id of ['srcCap', 'srcCap2']) press(id, S.src === 'cap');
    show('scLine', live && sc);
    const beat = $('scBeat');
    if (beat) beat.hidden = !(live && sc);
    const scOn = $('scOn');
    if (scOn) scOn.checked = sc;
    showHint();
  }

  function setSrc(src) {
    let s = src === 'live' || src === 'prog' || src === 'cap' ? src : 'live';
    if (s === 'cap' && !hasCap()) s = env.plugin ? 'live' : 'prog';
    S.src = s;
    showFollow();
    show('progBox', s === 'prog');
    show('liveBox', s === 'live');
    show('capBox', s === 'cap');
    const rlive = $('rlive');
    if (rlive) {
      rlive.textContent = RLIVE;
      rlive.hidden = s !== 'live';
      rlive.removeAttribute('data-later');
    }
    showCap();
    showKeyNow();
    env.redraw();
    env.persist();
  }

  function setListen(on) {
    listen = on;
    if (env.inst()) env.native('listen', { value: on ? 1 : 0 });
  }

  function useCaptured() {
    const take = S.take;
    if (take && Array.isArray(take.segs) && take.segs.length && JSON.stringify(take) !== JSON.stringify(S.cap)) {
      S.cap = JSON.parse(JSON.stringify(take));
    }
    if (!S.cap) {
      env.toast(env.say('Nothing captured yet. Follow Logic MIDI, play your chord region (or play chords) with Logic running, then click Captured.'));
      return;
    }
    setSrc('cap');
    const n = Array.isArray(S.cap.segs) ? S.cap.segs.length : 0;
    const m = Number(S.cap.bars) || 0;
    env.msg(`<b>Captured ${n} chord${plural(n)}</b> over ${m} bar${plural(m)}. Press New ideas for ideas made for them.`);
  }

  const on = (id, fn) => {
    const el = $(id);
    if (el) el.addEventListener('click', fn);
  };
  on('srcLive', () => {
    if (scOnNow()) setListen(false);
    setSrc('live');
  });
  on('srcSc', () => {
    setListen(true);
    setSrc('live');
  });
  on('srcProg', () => setSrc(S.src === 'cap' ? 'cap' : 'prog'));
  for (const id of ['srcTyped', 'srcTyped2']) on(id, () => setSrc('prog'));
  for (const id of ['srcCap', 'srcCap2']) on(id, useCaptured);

  function liveLabel() {
    const live = $('srcLive');
    if (!live) return;
    live.textContent = env.plugin ? env.say('Logic MIDI') : 'Live keys';
    live.title = env.plugin ? 'Follow the MIDI coming in: the chord you hold or a chord region on the track'
      : 'Follow the chord you hold on the keyboard below';
  }
  liveLabel();

  // ---- captured chips and the Heard line --------------------------------------------------

  function showCap() {
    const chips = $('capChips');
    const info = $('capInfo');
    if (!chips || !info) return;
    chips.textContent = '';
    const cap = S.cap;
    const segs = cap && Array.isArray(cap.segs) ? cap.segs : [];
    for (const seg of segs) {
      const chip = doc.createElement('span');
      chip.className = 'chip';
      const at = doc.createElement('i');
      at.textContent = chipPlace(seg.t);
      chip.append(at, ` ${String(seg.name ?? '')}`);
      chips.append(chip);
    }
    if (!cap) {
      info.textContent = '';
      return;
    }
    const bars = Number(cap.bars) || 0;
    const how = cap.host ? `played from bar ${cap.startBar}: drop ideas on bar ${cap.startBar}` : "played on Tarovin's own clock";
    info.textContent = `${bars} bar${plural(bars)}, repeating · ${how}`;
  }

  /** The Heard line's content with `fold` oldest chords folded, `bar` the bar note, `short` the short prefix. */
  function heardContent(el, take, recording, fold, bar, short) {
    el.textContent = '';
    if (recording) {
      const dot = doc.createElement('span');
      dot.className = 'recDot';
      dot.setAttribute('aria-hidden', 'true');
      el.append(dot);
    }
    el.append(recording ? 'Hearing ' : 'Heard ');
    const names = take.segs.map((s) => String(s.name ?? ''));
    const b = doc.createElement('b');
    const prefix = fold > 0 ? (short ? `+${fold} · ` : `+${fold} earlier · `) : '';
    b.textContent = prefix + names.slice(fold).join(' · ');
    el.append(b);
    if (take.host && bar) el.append(` from bar ${take.startBar}`);
    if (!recording) {
      const use = doc.createElement('button');
      use.type = 'button';
      use.className = 'useCap';
      use.textContent = 'Use as Captured';
      use.title = `Use these chords as Captured${take.host ? `, played from bar ${take.startBar}: drop ideas on bar ${take.startBar}` : ''}`;
      use.addEventListener('click', useCaptured);
      el.append(' ', use);
    }
  }

  function showTake() {
    const el = $('takeLine');
    const box = $('liveBox');
    const take = S.take;
    const has = !!(take && Array.isArray(take.segs) && take.segs.length);
    if (box) box.classList.toggle('hastake', has);
    if (!el) return;
    el.hidden = !has;
    if (!has) {
      el.textContent = '';
      return;
    }
    const recording = take.done === false;
    const over = () => el.scrollWidth > el.clientWidth + 1;
    const n = take.segs.length;
    let fold = 0;
    let bar = true;
    let short = false;
    heardContent(el, take, recording, fold, bar, short);
    if (!env.plugin) return;
    while (over() && fold < n - 1) heardContent(el, take, recording, ++fold, bar, short);
    if (over() && take.host) heardContent(el, take, recording, fold, (bar = false), short);
    if (over() && fold > 0) heardContent(el, take, recording, fold, bar, (short = true));
  }

  // ---- held notes ---------------------------------------------------------------------------

  let heldNotes = [];
  function showHint() {
    const el = $('liveNotes');
    if (!el) return;
    if (heldNotes.length) {
      el.textContent = heldNotes.map(noteName).join('  ');
      return;
    }
    const hasTake = !!(S.take && Array.isArray(S.take.segs) && S.take.segs.length);
    if (!env.plugin) el.textContent = 'Hold a chord on the keyboard below, or use computer keys A–K.';
    else if (S.src === 'live' && scOnNow()) el.textContent = 'Listening to the Side Chain.';
    else if (hasTake) el.textContent = 'Hold a chord, or keys A–K.';
    else el.textContent = 'Silent until MIDI comes in.';
  }

  /** The held chord's name and notes. */
  function showLive(notes, chord) {
    heldNotes = Array.isArray(notes) ? notes.slice().sort((a, b) => a - b) : [];
    const name = $('liveName');
    if (name) name.textContent = chord && chord.name ? chord.name : '—';
    showHint();
    showKeyNow();
  }

  // ---- chord boxes and the example menu ------------------------------------------------------

  function buildChords() {
    const wrap = $('prog');
    if (!wrap) return;
    wrap.textContent = '';
    if (!Array.isArray(S.prog)) S.prog = [...PRESETS[0].chords];
    S.prog.forEach((text, i) => {
      const label = doc.createElement('label');
      label.className = 'cbwrap';
      const cap = doc.createElement('span');
      cap.className = 'cbcap';
      cap.textContent = `BAR ${i + 1} · ${i + 5}`;
      const box = doc.createElement('input');
      box.type = 'text';
      box.id = `ch${i}`;
      box.className = 'cbox';
      box.placeholder = '—';
      box.spellcheck = false;
      box.autocomplete = 'off';
      box.value = String(text ?? '');
      box.title = `Chord for bars ${i + 1} and ${i + 5}: type a chord, for example Am7, F/C or G6. Plays in Progression mode, or when nothing comes in`;
      box.classList.toggle('bad', !boxOk(box.value));
      box.addEventListener('input', () => {
        S.prog[i] = box.value;
        box.classList.toggle('bad', !boxOk(box.value));
        S.preset = -1;
        const menu = $('preset');
        if (menu) menu.value = '-1';
        env.redraw();
        env.persist();
      });
      label.append(cap, box);
      wrap.append(label);
    });
  }

  const preset = $('preset');
  if (preset) {
    PRESETS.forEach((p, i) => preset.add(new env.win.Option(p.label, String(i))));
    preset.add(new env.win.Option('Custom progression', '-1'));
    preset.addEventListener('change', () => {
      const v = Number(preset.value);
      if (!(v >= 0 && v < PRESETS.length)) return;
      const ideas = env.win.dvnChordIdeas;
      if (ideas && typeof ideas.endTry === 'function') ideas.endTry();
      S.preset = v;
      S.prog = [...PRESETS[v].chords];
      buildChords();
      env.redraw();
      env.persist();
    });
  }

  // ---- key ----------------------------------------------------------------------------------

  function showKeyNow() {
    const el = $('keyNow');
    const chip = $('keyChip');
    const auto = !(S.keyOv >= 0);
    const mask = auto && S.src === 'live' ? (env.plugin ? NB.key : env.keyMask()) : 0;
    const text = hearingText(mask);
    if (el) el.textContent = text;
    const menu = $('keyOv');
    if (menu) menu.title = `${text ? `${text}. ` : ''}The key passing notes stay in: Auto hears it from your chords`;
    if (chip) chip.title = menu ? menu.title : '';
  }

  const keyMenu = $('keyOv');
  if (keyMenu) {
    keyMenu.add(new env.win.Option('Auto (from your chords)', '-1'));
    for (let k = 0; k < 12; k++) keyMenu.add(new env.win.Option(keyName(k), String(k)));
    keyMenu.addEventListener('change', () => {
      const v = Math.trunc(Number(keyMenu.value));
      S.keyOv = v >= 0 && v <= 11 ? v : -1;
      if (S.src === 'live') env.liveUse();
      env.redraw();
      showKeyNow();
      env.persist();
      env.toast(S.keyOv < 0 ? 'Key: Auto. Tarovin hears the key from your chords.'
        : `Key: ${keyName(S.keyOv)}. Passing notes stay in this key.`);
    });
  }

  // ---- chord thru ---------------------------------------------------------------------------

  const thru = $('thru');
  const lvl = $('thruLvl');
  function showThru() {
    if (thru) thru.checked = !!S.thru;
    if (lvl) {
      lvl.hidden = !S.thru;
      lvl.value = String(Math.round((S.thruLvl ?? 1) * 100));
    }
  }
  if (thru) {
    thru.addEventListener('change', () => {
      S.thru = thru.checked;
      showThru();
      env.persist();
    });
  }
  if (lvl) {
    lvl.addEventListener('input', () => {
      S.thruLvl = Number(lvl.value) / 100;
      env.persist();
    });
  }

  return {
    setSrc, showFollow, showCap, showTake, buildChords, showKeyNow, showLive,
    LN_HINT: showHint,
    /** Every control from S. */
    reboot() {
      if (keyMenu) keyMenu.value = String(S.keyOv >= 0 && S.keyOv <= 11 ? S.keyOv : -1);
      if (preset) preset.value = String(S.preset >= 0 && S.preset < PRESETS.length ? S.preset : -1);
      showThru();
      buildChords();
      setSrc(S.src);
      showTake();
    },
    onInit(m) {
      listen = m.listen === true || Number(m.listen) > 0;
      liveLabel();
      showFollow();
    },
    scOnNow,
  };
}
