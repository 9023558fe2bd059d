// The page's entry point. Until the full page shell arrives this is a small
// working page: it shows the product, the ideas on the eight cards and every
// status message the editor sends, and completes the start-up handshake.

import { makeSeq, render, CHAR_NAMES, CHAR, rng, newSeed } from './gen/index.js';

const $ = (id) => document.getElementById(id);
const MAX_LOG = 200;

function logLine(text) {
  const log = $('log');
  const line = document.createElement('div');
  line.textContent = text;
  log.prepend(line);
  while (log.childNodes.length > MAX_LOG) log.removeChild(log.lastChild);
}

function excerpt(msg) {
  let text;
  try {
    text = JSON.stringify(msg);
  } catch {
    text = String(msg);
  }
  return text && text.length > 120 ? `${text.slice(0, 117)}...` : text;
}

function onToUi(msg) {
  if (!msg || typeof msg !== 'object') return;
  const type = typeof msg.type === 'string' ? msg.type : String(msg.type ?? '');
  logLine(`${type}  ${excerpt(msg)}`);
}

// Eight ideas from one fill seed, one per card, the Characters in turn.
function showCards() {
  const fill = newSeed();
  const r = rng(fill);
  const cards = $('cards');
  cards.textContent = '';
  for (let i = 0; i < 8; i++) {
    const char = CHAR_NAMES[i % CHAR_NAMES.length];
    const g = makeSeq({ char, energy: 0.35 + 0.4 * r(), human: 0.6, surprise: 0.4, range: 2, rate: 'auto' }, newSeed(r));
    const events = render(g);
    const card = document.createElement('div');
    card.className = 'card';
    const name = document.createElement('b');
    name.textContent = g.name;
    const info = document.createElement('span');
    info.textContent = `${char} · ${g.shape} · ${events.length} notes`;
    info.title = CHAR[char].desc;
    card.append(name, info);
    cards.append(card);
  }
}

function boot() {
  showCards();
  const backend = typeof window !== 'undefined' && window.__JUCE__ && window.__JUCE__.backend;
  if (backend) {
    document.documentElement.classList.add('plugin');
    $('where').textContent = 'Running inside the plug-in. Messages from the editor:';
    backend.addEventListener('toUi', onToUi);
    // "ready" goes last: the editor answers it with "init".
    backend.emitEvent('fromUi', { type: 'ready' });
  } else {
    $('where').textContent = 'Running in a browser, outside the plug-in.';
  }
}

boot();
