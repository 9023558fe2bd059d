// The keyboard panel and live input: an on-screen keyboard of 37 keys, the
// computer's letter keys and, in a browser, a MIDI keyboard. In the plug-in
// the page only reports the keys it holds ("uiChord") and the processor
// decides what sounds; in a browser the page keeps the held chord itself.

export const LOW = 48;
export const HIGH = 84;
/** Semitones above the computer keys' C, by key. */
export const LETTERS = Object.freeze({ a: 0, w: 1, s: 2, e: 3, d: 4, f: 5, t: 6, g: 7, y: 8, h: 9, u: 10, j: 11, k: 12 });
const BLACK = new Set([1, 3, 6, 8, 10]);
const WHITES = 22;

export const clampOct = (o) => Math.min(2, Math.max(-1, Math.trunc(Number(o)) || 0));

/** Each key's place: { note, black, left, width } in percent of the keyboard's width. */
export function keyGeometry() {
  const w = 100 / WHITES;
  const keys = [];
  let white = -1;
  for (let n = LOW; n <= HIGH; n++) {
    if (BLACK.has(n % 12)) keys.push({ note: n, black: true, left: (white + 1) * w - 0.31 * w, width: 0.62 * w });
    else {
      white++;
      keys.push({ note: n, black: false, left: white * w, width: w });
    }
  }
  return keys;
}

/** A key's letter for the octave offset, or ''. */
export function letterOf(note, oct) {
  const d = note - (60 + 12 * oct);
  return Object.keys(LETTERS).find((l) => LETTERS[l] === d) || '';
}

const NOTE = 'Click keys to build a chord, or hold computer keys (letters shown on the keys). Playing keys switches to Live keys.';

/**
 * env: { doc, win, S, NB, plugin, persist(), native(type, fields), toast(text), redraw(),
 *        setSrc(src), showLive(notes, chord) (the Chords panel's held line),
 *        formLive(notes) (browser: forms the chord in the page's key memory; returns it),
 *        liveChord() (plug-in: the chord the processor holds), playing(), and when the browser
 *        has a preview player startPreview() and togglePreview() }
 */
export function makeKeyboard(env) {
  const { doc, win, S, NB } = env;
  const $ = (id) => doc.getElementById(id);
  const mod = $('keysMod');
  const held = new Set();
  const clicked = new Set();
  // The note each held letter started, so an octave change in between still releases it.
  const byLetter = new Map();
  let latched = [];
  let shown = '';

  if (mod) {
    mod.innerHTML = `
<header><h2>Keyboard</h2>
  <button id="latch" type="button" aria-pressed="false" title="Keep the last chord sounding after you let go of the keys">Latch</button>
  <button id="octDn" type="button" title="Computer keys an octave down (Z)">Oct −</button><span id="octv" class="hint"></span><button id="octUp" type="button" title="Computer keys an octave up (X)">Oct +</button>
  <button id="clearKeys" type="button" title="Let go of every held and latched note, so the arp stops">Clear</button>
  <button id="midiBtn" type="button" class="browser-only" title="Take chords from a MIDI keyboard plugged into this computer">MIDI keyboard</button>
</header>
<div id="keysIn" role="group" aria-label="Keys"></div>
<p class="note">${NOTE}</p>`;
    mod.removeAttribute('data-later');
  }

  const keysIn = $('keysIn');
  const keyEls = new Map();
  if (keysIn) {
    for (const k of keyGeometry()) {
      const el = doc.createElement('div');
      el.className = k.black ? 'key blk' : 'key wht';
      el.dataset.note = String(k.note);
      el.style.left = `${k.left}%`;
      el.style.width = `${k.width}%`;
      const lab = doc.createElement('span');
      lab.className = 'klab';
      el.append(lab);
      el.addEventListener('pointerdown', (e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        if (clicked.has(k.note)) clicked.delete(k.note);
        else clicked.add(k.note);
        keysChanged(true);
      });
      keyEls.set(k.note, el);
      keysIn.append(el);
    }
  }

  function keyLabels() {
    const oct = clampOct(S.kbOct);
    for (const [note, el] of keyEls) {
      const letter = letterOf(note, oct).toUpperCase();
      const c = note % 12 === 0 ? `C${Math.floor(note / 12) - 1}` : '';
      el.firstChild.textContent = [letter, c].filter(Boolean).join(' ');
    }
    const octv = $('octv');
    if (octv) octv.textContent = `A = C${4 + oct}`;
  }

  function setOct(o) {
    S.kbOct = clampOct(o);
    keyLabels();
    env.persist();
  }

  const now = () => [...new Set([...held, ...clicked])].sort((a, b) => a - b);

  /** The chord in use: what is held, or with Latch on and nothing held the latched chord. */
  function liveUse() {
    if (env.plugin) return NB.held.slice();
    const n = now();
    if (n.length) return n;
    return S.latch ? latched.slice() : [];
  }

  function showHeld(notes) {
    const on = new Set(notes);
    for (const [note, el] of keyEls) el.classList.toggle('down', on.has(note));
    const chord = env.plugin ? env.liveChord() : env.formLive(notes);
    env.showLive(notes, chord);
    const key = chord ? `${chord.name}|${chord.tones}|${chord.passPcs || ''}` : '';
    if (key !== shown) {
      shown = key;
      if (S.src === 'live') env.redraw();
    }
  }

  function keysChanged(pressed) {
    const n = now();
    if (env.plugin) {
      env.native('uiChord', { notes: n });
      if (pressed && S.src !== 'live') env.setSrc('live');
      return;
    }
    // Only a press latches: letting go of a chord one key at a time must not latch its last key.
    if (pressed && n.length) latched = n;
    showHeld(liveUse());
    if (pressed) {
      if (S.src !== 'live') env.setSrc('live');
      if (env.startPreview && !env.playing()) env.startPreview();
    }
  }

  function press(note) {
    if (held.size === 0) clicked.clear();
    held.add(note);
    keysChanged(true);
  }
  function release(note) {
    if (!held.delete(note)) return;
    keysChanged(false);
  }

  // ---- computer keys ------------------------------------------------------------------------

  const typing = (el) => !!(el && typeof el.closest === 'function' && el.closest('input, select, textarea, [contenteditable=""], [contenteditable="true"]'));
  const onControl = (el) => !!(el && typeof el.closest === 'function' && el.closest('button, input[type="range"], [role="slider"], .slot'));

  doc.addEventListener('keydown', (e) => {
    if (e.metaKey || e.ctrlKey || e.altKey || typing(e.target) || typing(doc.activeElement)) return;
    if (e.key === ' ') {
      // In the plug-in Space is the host's transport.
      if (env.plugin || onControl(doc.activeElement)) return;
      if (!env.togglePreview) return;
      e.preventDefault();
      env.togglePreview();
      return;
    }
    const k = String(e.key || '').toLowerCase();
    if (k !== 'z' && k !== 'x' && !Object.prototype.hasOwnProperty.call(LETTERS, k)) return;
    e.preventDefault();
    if (e.repeat || byLetter.has(k)) return;
    if (k === 'z' || k === 'x') {
      setOct(clampOct(S.kbOct) + (k === 'z' ? -1 : 1));
      return;
    }
    const note = 60 + LETTERS[k] + 12 * clampOct(S.kbOct);
    byLetter.set(k, note);
    press(note);
  });
  doc.addEventListener('keyup', (e) => {
    const k = String(e.key || '').toLowerCase();
    if (!byLetter.has(k)) return;
    const note = byLetter.get(k);
    byLetter.delete(k);
    // Another letter may still hold the same note after an octave change.
    if ([...byLetter.values()].includes(note)) return;
    release(note);
  });

  /** Keys whose release the page will never see (focus gone) are let go. */
  function letGo() {
    byLetter.clear();
    if (!held.size) return;
    held.clear();
    keysChanged(false);
  }
  win.addEventListener('blur', letGo);
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'hidden') letGo();
  });

  // ---- buttons ------------------------------------------------------------------------------

  const on = (id, fn) => {
    const el = $(id);
    if (el) el.addEventListener('click', fn);
  };
  const showLatch = () => {
    const b = $('latch');
    if (b) b.setAttribute('aria-pressed', S.latch ? 'true' : 'false');
  };
  on('latch', () => {
    S.latch = !S.latch;
    showLatch();
    keysChanged(false);
    env.persist();
  });
  on('octDn', () => setOct(clampOct(S.kbOct) - 1));
  on('octUp', () => setOct(clampOct(S.kbOct) + 1));
  on('clearKeys', () => {
    clicked.clear();
    held.clear();
    byLetter.clear();
    latched = [];
    env.native('clearChord');
    keysChanged(false);
  });

  // ---- MIDI keyboard (browser) --------------------------------------------------------------

  const REFUSED = "This view doesn't allow MIDI keyboards. Use the on-screen or computer keys.";
  function onMidi(ev) {
    const d = ev && ev.data;
    if (!d || d.length < 3) return;
    const status = d[0] & 0xf0;
    const note = d[1] & 0x7f;
    if (status === 0x90 && d[2] > 0) {
      if (!held.has(note)) press(note);
    } else if (status === 0x80 || status === 0x90) release(note);
  }
  on('midiBtn', async () => {
    const nav = win.navigator;
    if (!nav || typeof nav.requestMIDIAccess !== 'function') {
      env.toast(REFUSED);
      return;
    }
    let access;
    try {
      access = await nav.requestMIDIAccess();
    } catch {
      env.toast(REFUSED);
      return;
    }
    const inputs = access && access.inputs ? [...access.inputs.values()] : [];
    if (!inputs.length) {
      env.toast('No MIDI keyboard found. Plug one in and try again.');
      return;
    }
    for (const input of inputs) input.onmidimessage = onMidi;
    env.toast(`Listening to ${inputs.length} MIDI input${inputs.length === 1 ? '' : 's'}.`);
  });

  // ---- fold ---------------------------------------------------------------------------------

  let toggle = $('kbToggle');
  if (!toggle) {
    toggle = doc.createElement('button');
    toggle.id = 'kbToggle';
    toggle.type = 'button';
    toggle.textContent = 'Keyboard';
    toggle.title = 'Show or hide the keyboard';
    const roll = $('rollMod');
    if (roll) roll.append(toggle);
  }
  function applyKb() {
    if (typeof S.kbOpen !== 'boolean') S.kbOpen = !env.plugin || win.innerHeight >= 900;
    if (mod) mod.hidden = !S.kbOpen;
    toggle.setAttribute('aria-pressed', S.kbOpen ? 'true' : 'false');
    win.requestAnimationFrame(() => env.redraw());
  }
  toggle.addEventListener('click', () => {
    S.kbOpen = !S.kbOpen;
    applyKb();
    env.persist();
  });

  return {
    keysChanged, liveUse, showHeld, keyLabels, setOct, applyKb,
    /** The keyboard forgets the chord as the processor does (host stop, Stop). */
    forget() {
      clicked.clear();
      held.clear();
      byLetter.clear();
      for (const el of keyEls.values()) el.classList.remove('down');
    },
    reboot() {
      S.kbOct = clampOct(S.kbOct);
      showLatch();
      keyLabels();
      applyKb();
    },
    get held() { return [...held]; },
    get clicked() { return [...clicked]; },
  };
}
