// The Guide: how to use Tarovin, then every control with its help, read
// from the page itself so it never goes out of date. Everything in it is
// built from text nodes: tips carry idea names from projects and files.

import { controlName } from './help.js';
import { hostText } from '../host.js';

/** Steps and paragraphs: [mode, heading, text]; mode '' all, 'p' plug-in, 'b' browser, 'i' instrument. */
const STEPS = Object.freeze([
  ['p', 'Play', 'Play chords on your keyboard or from a region on this track: Tarovin follows the MIDI coming in. With Logic stopped, Play auditions the selected idea.'],
  ['b', 'Play', 'Type a progression into the four chord boxes, or switch to Live keys and hold a chord on the keyboard below.'],
  ['', 'Discover', 'Pick a Character (or a chord player), shape it with the knobs, press New ideas and click cards to hear them.'],
  ['', 'Keep', 'Heart the ideas you like: New ideas never replaces a hearted card. Shape them, then save them as MIDI.'],
  ['', 'Voicing', 'Voice leading moves each chord to the nearest notes instead of jumping, and lets 7th and 9th chords play their colour notes.'],
  ['', '4 takes and Intent Lock', 'Takes play the selected arp idea four other ways. Lock what must stay (harmony, groove, accents, voicing, range) and the takes change the rest.'],
  ['', 'Arp + Chords', 'An arp and a chord rhythm made for each other and played together; the balance sets which one leads.'],
  ['', 'Song sections', 'Turn one idea into an intro, a verse, a chorus and more, and lay them out as your song.'],
  ['', 'FX', 'Stutters, echo throws, fills and ghost notes, on new ideas or on the selected one.'],
  ['', 'Use it', 'Drag a card onto a track of your song, or save it as a MIDI file.'],
]);

const NOTES = Object.freeze([
  ['', 'Follow', 'Step 1 says where the chords come from: the MIDI coming in, a typed progression or the chords you captured.'],
  ['', 'Tempo and Latch', 'In a browser you set the tempo yourself; in Logic Tarovin follows the song\'s tempo. Latch keeps the last chord playing after you let go.'],
  ['', 'Captured', 'Tarovin remembers the chords you play; use them as the progression to write ideas over exactly those chords.'],
  ['p', 'Bar sync, Undo and Stop', 'With Bar sync on, a newly picked card starts at the next bar line so it stays in time with the song. Undo brings the cards back as they were; Stop silences everything until you play again.'],
  ['p', 'Latch and Chord thru', 'Latch holds the chord after you let go of the keys. Chord thru also plays the chord you hold, at its own level, under the arp.'],
  ['', 'Chord rhythm', 'The Chord rhythm tab chops your chords into grooves: seven players from house stabs to lo-fi keys, shaped by Density, Human, Syncopation and Length.'],
  ['i', 'Sound and Side Chain', 'The instrument plays its own sound (five to choose from, with its volume) and can hear the chords in audio sent to its side chain.'],
  ['', 'Key', 'Auto finds the key from your chords; pick one to keep every added note in it.'],
  ['', 'Presets', 'A preset sets Character, knobs, Range, Feel and Speed in one go. Save your own to have them in every project.'],
  ['', 'Music style', 'Each tab has its music styles: a style picks the player and sets the controls for that kind of music.'],
  ['', 'Loved', 'Every hearted idea is kept in Loved, across projects, to use again.'],
  ['p', 'Saving', 'The cards are saved with the project. Drag a card onto a track, or save it as a MIDI file.'],
  ['', 'Player', 'Player feel bends the next ideas the way a human player would: gravity, timing, no flams, breathing and moves.'],
  ['', 'Feel', 'Feel picks the note grid of new ideas: straight, dotted, triplet, shuffled or mixed; Auto lets the Character choose.'],
  ['', 'What an arp idea is', 'An idea is a pattern of steps over 8 bars that plays whatever chord you hold, so one idea fits every progression.'],
  ['', 'How New ideas chooses', 'New ideas makes many tries, skips the muddy, repetitive and awkward ones and keeps the strongest that differ from each other. Calm-Busy keeps the calmest or the busiest of several tries.'],
  ['', 'Knobs', 'Knobs shape only the next ideas: the cards you have stay as they are until you press New ideas.'],
]);

const TAIL = Object.freeze([
  ['', 'Editing notes', 'Click in the roll to select notes of the selected idea; move, lengthen or delete them. An edited card is hearted, so it stays.'],
  ['i', 'Chord timeline', 'The chord timeline shows every chord heard on the side chain, by bar, and lets you fix a wrong one for the whole song or one spot.'],
  ['p', 'Four beats to a bar', 'Tarovin is made for 4/4: in other time signatures its bars and Bar sync do not line up with the song.'],
]);

/** The Guide's list sections: name and the part of the page they read. */
export const SECTIONS = Object.freeze([
  ['Top bar', '.top'],
  ['Music styles list', '#side'],
  ['Chords', '#chordsMod'],
  ['Arp: Character and controls', '#charMod'],
  ['Chord rhythm controls', '#rhyMod'],
  ['Arp + Chords controls', '#mixMod'],
  ['Ideas', '.actions, #ideasMod'],
  ['Selected idea', '#rollMod'],
  ['Keyboard', '#keysMod'],
  ['Loved', '#lovedDlg'],
  ['Save as preset', '#saveDlg'],
  ['Chord timeline', '#tlDlg'],
]);

const CONTROL = 'button, select, input:not([type="hidden"]), textarea, [role="slider"], [role="switch"], [title]';

/** ctx: { doc, host(), addTips() } */
export function makeGuide(ctx) {
  const { doc } = ctx;
  const root = doc.documentElement;
  const $ = (id) => doc.getElementById(id);
  const dlg = $('help');
  const body = $('guideBody');
  const find = $('guideFind');
  const el = (tag, text, cls) => {
    const n = doc.createElement(tag);
    if (text !== undefined) n.textContent = text;
    if (cls) n.className = cls;
    return n;
  };
  const modeOk = (m) => m === '' || (m === 'p' && root.classList.contains('plugin'))
    || (m === 'b' && !root.classList.contains('plugin')) || (m === 'i' && root.classList.contains('inst'));

  /** Hidden by the setting (edition and mode), or not built yet. */
  function offHere(n) {
    if (n.closest('[data-later]')) return true;
    const plugin = root.classList.contains('plugin');
    if (!plugin && n.closest('.plugin-only')) return true;
    if (plugin && n.closest('.browser-only')) return true;
    if (!root.classList.contains('inst') && n.closest('.inst-only')) return true;
    return false;
  }

  function rowsOf(section) {
    const rows = [];
    const seen = new Set();
    for (const box of doc.querySelectorAll(section)) {
      if (offHere(box)) continue;
      const firstCard = box.querySelector('#slots > .slot');
      const list = [box, ...box.querySelectorAll(CONTROL)];
      for (const n of list) {
        if (n.tagName === 'OPTION' || n.tagName === 'OPTGROUP' || n.id === 'msg' || offHere(n)) continue;
        const card = n.closest('#slots > .slot');
        if (card) {
          if (card !== firstCard || n === card || !n.matches('button, select, input')) continue;
        }
        let tip = '';
        for (let t = n; t && t !== box.parentElement; t = t.parentElement) {
          if (t.getAttribute('title')) {
            tip = t.getAttribute('title');
            break;
          }
        }
        const name = controlName(n) || '·';
        if (!tip && name === '·') continue;
        const key = `${name}\u0000${tip}`;
        if (seen.has(key)) continue;
        seen.add(key);
        rows.push([name, tip]);
      }
    }
    return rows;
  }

  const list = el('div', undefined, 'list');

  /** Fills the list with the rows that match `query`; returns how many are shown. */
  function fillGuide(query = '') {
    const q = String(query).trim().toLowerCase();
    if (dlg) dlg.classList.toggle('finding', q !== '');
    list.replaceChildren();
    let shown = 0;
    for (const [title, sel] of SECTIONS) {
      const rows = rowsOf(sel).filter(([n, t]) => !q || n.toLowerCase().includes(q) || t.toLowerCase().includes(q));
      if (!rows.length) continue;
      list.append(el('h3', title));
      const table = el('table');
      for (const [n, t] of rows) {
        const tr = el('tr');
        tr.append(el('td', n), el('td', t));
        table.append(tr);
      }
      list.append(table);
      shown += rows.length;
    }
    if (!shown) list.append(el('p', 'No control matches. Try another word.', 'none'));
    return shown;
  }

  let every = null;
  function buildFixed() {
    const host = ctx.host();
    const say = (t) => hostText(t, host);
    body.replaceChildren();
    const fixed = el('div', undefined, 'fixed');
    fixed.append(el('h2', 'How to use Tarovin'));
    const ol = el('ol');
    for (const [m, h, t] of STEPS) {
      if (!modeOk(m)) continue;
      const li = el('li');
      li.append(el('b', h), doc.createTextNode(` ${say(t)}`));
      ol.append(li);
    }
    fixed.append(ol);
    for (const [m, h, t] of NOTES) {
      if (!modeOk(m)) continue;
      const p = el('p');
      p.append(el('b', `${h}. `), doc.createTextNode(say(t)));
      fixed.append(p);
    }
    every = el('h2', 'Every control');
    const intro = el('div', undefined, 'fixed');
    if (modeOk('p')) {
      intro.append(el('p', 'The music-styles list on the left picks a style for the open tab; the idea bar in the top bar names the selected card, and its arrows select the previous or next one.'));
    }
    intro.append(el('p', 'Hover over anything in Tarovin to see this help in the line under the knobs.'));
    const tail = el('div', undefined, 'fixed');
    for (const [m, h, t] of TAIL) {
      if (!modeOk(m)) continue;
      const p = el('p');
      p.append(el('b', `${h}. `), doc.createTextNode(say(t)));
      tail.append(p);
    }
    if (modeOk('p')) {
      const v = el('p', '', 'ver');
      v.id = 'helpVer';
      v.textContent = version;
      tail.append(v);
    }
    body.append(fixed, every, intro, list, tail);
  }

  let version = '';
  function setVersion(text) {
    version = String(text);
    const v = $('helpVer');
    if (v) v.textContent = version;
  }

  function open() {
    if (!dlg || !body) return;
    ctx.addTips();
    buildFixed();
    if (find) find.value = '';
    fillGuide('');
    if (typeof dlg.showModal === 'function' && !dlg.open) dlg.showModal();
    else dlg.setAttribute('open', '');
  }
  function close() {
    if (dlg && dlg.open) dlg.close();
  }

  const btn = $('helpBtn');
  if (btn) btn.addEventListener('click', open);
  const closeBtn = $('helpClose');
  if (closeBtn) closeBtn.addEventListener('click', close);
  if (dlg) dlg.addEventListener('click', (e) => {
    if (e.target === dlg) close();
  });
  if (find) find.addEventListener('input', () => fillGuide(find.value));
  const jump = $('guideJump');
  if (jump) jump.addEventListener('click', () => every && every.scrollIntoView({ block: 'start' }));

  return { open, close, fillGuide, setVersion };
}
