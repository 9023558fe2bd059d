// The page's entry point. Until the full page shell arrives this is a small
// working page: it shows the product, the ideas on the eight cards and every
// status message the editor sends, and completes the start-up handshake.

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

function boot() {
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
