// The transport in the header: the tempo box with its nudges (a browser
// sets its own tempo; the plug-in follows the host's) and the Play button,
// which in the plug-in auditions the selected idea while the host is
// stopped and otherwise stops.

export const TEMPO_DEFAULT = 122;

/** A typed tempo: rounded and clamped to 60..180, 122 when it is no number. */
export function tempoValue(v) {
  const t = typeof v === 'string' ? v.trim() : v;
  if (t === '' || t === null || t === undefined || typeof t === 'boolean') return TEMPO_DEFAULT;
  const n = Math.floor(Number(t) + 0.5);
  return Number.isFinite(n) ? Math.min(180, Math.max(60, n)) : TEMPO_DEFAULT;
}

/** The Play button's look: { pressed, label }. */
export function playLook(NB, plugin, playing) {
  const pressed = plugin ? !!(NB.audition || NB.running) : !!playing;
  const label = plugin && NB.host ? 'Synced' : pressed ? 'Stop' : 'Play';
  return { pressed, label };
}

/**
 * ctx: { doc, S, NB, plugin, persist(), shell, native(type, fields), toast(text), heldNow(),
 *        onStop() (the page's keys let go, as the processor does), preview() → the browser's
 *        preview player or null, playing() }
 */
export function makeTransport(ctx) {
  const { doc, S, NB } = ctx;
  const $ = (id) => doc.getElementById(id);

  const box = $('bpm');
  if (box) {
    box.setAttribute('role', 'spinbutton');
    box.setAttribute('aria-valuemin', '60');
    box.setAttribute('aria-valuemax', '180');
  }
  function setBpm(v) {
    S.bpm = tempoValue(v);
    const player = ctx.preview ? ctx.preview() : null;
    if (player) player.tempoChanged();
    ctx.shell.tempoBox(S, ctx.plugin);
    if (box) box.setAttribute('aria-valuenow', String(S.bpm));
    ctx.persist();
  }
  if (box && !ctx.plugin) {
    box.addEventListener('change', () => setBpm(box.value));
    box.addEventListener('keydown', (e) => {
      if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
        e.preventDefault();
        setBpm(S.bpm + (e.key === 'ArrowUp' ? 1 : -1));
      } else if (e.key === 'Enter') box.blur();
    });
  }
  for (const [id, step] of [['bpmUp', 1], ['bpmDn', -1]]) {
    const b = $(id);
    if (b) b.addEventListener('click', () => setBpm(S.bpm + step));
  }

  const play = $('play');

  function updPlay() {
    if (!play) return;
    const look = playLook(NB, ctx.plugin, ctx.playing ? ctx.playing() : false);
    play.setAttribute('aria-pressed', look.pressed ? 'true' : 'false');
    const t = $('playTxt');
    if (t) t.textContent = look.label;
    play.setAttribute('aria-label', look.label);
  }

  function setAudition(on) {
    NB.audition = !!on;
    ctx.native('audition', { on: NB.audition });
    updPlay();
    if (on && !NB.host && S.src === 'live' && !ctx.heldNow()) {
      ctx.toast('Hold a chord on your keyboard, or switch to Progression, to hear the idea.');
    }
  }

  function pluginStop() {
    NB.audition = false;
    ctx.native('stop');
    NB.held = [];
    if (ctx.onStop) ctx.onStop();
    ctx.shell.heldChord(NB);
    updPlay();
  }

  if (play && ctx.plugin) {
    play.addEventListener('click', () => {
      // While the host plays, the processor follows it: Play reads "Synced" and does nothing.
      if (NB.host) return;
      if (NB.running || NB.audition) pluginStop();
      else setAudition(true);
    });
  }
  if (play && !ctx.plugin) {
    play.addEventListener('click', () => {
      const player = ctx.preview ? ctx.preview() : null;
      if (player) player.toggle();
    });
  }

  return { setBpm, updPlay, setAudition, pluginStop };
}
