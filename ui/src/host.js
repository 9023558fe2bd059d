// Texts that name the music host. The editor's "init" tells the page which
// host runs it (empty when it cannot tell); the texts then name that host,
// or say "your host".

const MAX_NAME = 40;

/** The host's name as the page shows it: printable, short, '' when unknown. */
export function hostName(raw) {
  if (typeof raw !== 'string') return '';
  const name = raw.replace(/[\u0000-\u001f\u007f]/g, '').trim().slice(0, MAX_NAME);
  return /^unknown$/i.test(name) ? '' : name;
}

/**
 * A text written for Logic, naming `host` instead (a name from hostName),
 * or "your host" when it is unknown. The live source button is "Host MIDI"
 * then, and a sentence that starts with the host starts "Your host".
 */
export function hostText(text, host) {
  const h = hostName(host);
  return String(text)
    .replace(/\ba Logic track\b/g, h ? `a track in ${h}` : 'a track in your host')
    .replace(/\bLogic MIDI\b/g, h ? `${h} MIDI` : 'Host MIDI')
    .replace(/(^|[.!?:]\s+)Logic\b/g, (m, p) => p + (h || 'Your host'))
    .replace(/\bLogic\b/g, h || 'your host');
}
