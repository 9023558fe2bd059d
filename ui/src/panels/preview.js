// The browser's own preview player: a small synthesizer with three sounds, a
// quiet pad of the chords, an echo and a reverb on the browser's audio graph,
// fed by a scheduler that plans 0.12 s ahead every 25 ms. Inside the plug-in
// the processor makes every sound and this module is not used.

import { planPass, previewTick, secPerTick, echoTime, noteFreq, padPitches } from '../gen/previewPlan.js';

const LOOK_AHEAD_S = 0.12;
const TIMER_MS = 25;
const START_DELAY_S = 0.06;

/**
 * ctx: { win, S, notes() → the playing card's notes, chordAt(bar) → chord or null,
 *        onChange() (playing started or stopped) }
 */
export function makePreview(ctx) {
  const { win, S } = ctx;
  let ac = null;
  let graph = null;
  let playing = false;
  let startTime = 0;
  let schedTick = 0;
  let timer = null;
  let spt = secPerTick(S.bpm);
  const voices = new Set();
  // Figures of the scheduler, readable as window.tarovinPreviewStats for benchmarks and support.
  const stats = { skipped: 0, passes: 0, passMs: [] };
  win.tarovinPreviewStats = stats;

  function impulse(seconds) {
    const len = Math.max(1, Math.floor(ac.sampleRate * seconds));
    const buf = ac.createBuffer(2, len, ac.sampleRate);
    for (let ch = 0; ch < 2; ch++) {
      const d = buf.getChannelData(ch);
      for (let i = 0; i < len; i++) d[i] = (Math.random() * 2 - 1) * (1 - i / len) ** 3;
    }
    return buf;
  }

  function makeGraph() {
    const bus = ac.createGain();
    const comp = ac.createDynamicsCompressor();
    comp.threshold.value = -14;
    comp.ratio.value = 3;
    const master = ac.createGain();
    master.gain.value = 0.8;
    bus.connect(comp);
    comp.connect(master);
    master.connect(ac.destination);

    const echoSend = ac.createGain();
    echoSend.gain.value = 0.2;
    const delay = ac.createDelay(2);
    delay.delayTime.value = echoTime(S.bpm);
    const tone = ac.createBiquadFilter();
    tone.type = 'lowpass';
    tone.frequency.value = 2600;
    const feedback = ac.createGain();
    feedback.gain.value = 0.3;
    bus.connect(echoSend);
    echoSend.connect(delay);
    delay.connect(tone);
    tone.connect(feedback);
    feedback.connect(delay);
    tone.connect(comp);

    const verbSend = ac.createGain();
    verbSend.gain.value = 0.22;
    const verb = ac.createConvolver();
    verb.buffer = impulse(2.4);
    bus.connect(verbSend);
    verbSend.connect(verb);
    verb.connect(comp);
    return { bus, delay };
  }

  function osc(type, freq, detune, level, into, start, end) {
    const o = ac.createOscillator();
    o.type = type;
    o.frequency.value = freq;
    o.detune.value = detune;
    const g = ac.createGain();
    g.gain.value = level;
    o.connect(g);
    g.connect(into);
    o.start(start);
    o.stop(end);
    return o;
  }

  /** One note of the preview synthesizer, in S.sound. */
  function voice(time, pitch, vel, seconds) {
    const f = noteFreq(pitch);
    const v = Math.min(1, Math.max(0, vel / 127));
    const filter = ac.createBiquadFilter();
    filter.type = 'lowpass';
    const gain = ac.createGain();
    filter.connect(gain);
    gain.connect(graph.bus);
    const g = gain.gain;
    g.setValueAtTime(0, time);
    let oscs;
    let end;
    if (S.sound === 'pluck') {
      const hold = time + Math.max(0.05, seconds);
      end = hold + 0.2;
      filter.Q.value = 5;
      filter.frequency.setValueAtTime(700 + 4200 * v * v, time);
      filter.frequency.exponentialRampToValueAtTime(380 + 0.6 * f, time + 0.22 + 0.1 * seconds);
      g.linearRampToValueAtTime(0.2 * v, time + 0.003);
      g.exponentialRampToValueAtTime(0.06 * v + 0.001, time + 0.28);
      g.setValueAtTime(0.06 * v + 0.001, Math.max(time + 0.28, hold));
      g.exponentialRampToValueAtTime(0.0001, Math.max(time + 0.28, hold) + 0.14);
      oscs = [
        osc('sawtooth', f, -7, 0.5, filter, time, end),
        osc('sawtooth', f, 7, 0.5, filter, time, end),
        osc('square', f / 2, 0, 0.18, filter, time, end),
      ];
    } else if (S.sound === 'glass') {
      end = time + 1.2 + 0.3 * seconds;
      filter.frequency.value = 7000;
      g.linearRampToValueAtTime(0.2 * v, time + 0.002);
      g.exponentialRampToValueAtTime(0.0001, time + 1.1 + 0.3 * seconds);
      const carrier = osc('sine', f, 0, 1, filter, time, end);
      const mod = ac.createOscillator();
      mod.type = 'sine';
      mod.frequency.value = 3.5 * f;
      const depth = ac.createGain();
      depth.gain.setValueAtTime(Math.max(1, 1.4 * f * v), time);
      depth.gain.exponentialRampToValueAtTime(0.05 * f + 1, time + 0.6);
      mod.connect(depth);
      depth.connect(carrier.frequency);
      mod.start(time);
      mod.stop(end);
      oscs = [carrier, mod, osc('sine', 2 * f, 3, 0.18, filter, time, end)];
    } else {
      const hold = time + Math.max(0.06, seconds);
      end = hold + 0.3;
      filter.Q.value = 0.7;
      filter.frequency.value = 1500 + 2200 * v;
      g.linearRampToValueAtTime(0.24 * v, time + 0.012);
      g.exponentialRampToValueAtTime(0.12 * v + 0.001, time + 0.3);
      g.setValueAtTime(0.12 * v + 0.001, Math.max(time + 0.3, hold));
      g.exponentialRampToValueAtTime(0.0001, Math.max(time + 0.3, hold) + 0.25);
      oscs = [osc('triangle', f, 0, 0.8, filter, time, end), osc('sine', 2 * f, -4, 0.15, filter, time, end)];
    }
    track(oscs, gain);
  }

  /** A quiet chord under the preview, one bar long. */
  function padChord(time, chord, seconds) {
    for (const pitch of padPitches(chord)) {
      const f = noteFreq(pitch);
      const filter = ac.createBiquadFilter();
      filter.type = 'lowpass';
      filter.frequency.value = 900;
      const gain = ac.createGain();
      filter.connect(gain);
      gain.connect(graph.bus);
      const g = gain.gain;
      const end = time + seconds + 0.4;
      g.setValueAtTime(0, time);
      g.linearRampToValueAtTime(0.035, time + 0.35);
      g.setValueAtTime(0.035, Math.max(time + 0.35, time + seconds - 0.1));
      g.linearRampToValueAtTime(0, end);
      track([osc('triangle', f, 0, 1, filter, time, end), osc('sine', 1.003 * f, 0, 1, filter, time, end)], gain);
    }
  }

  // A voice counts until its first oscillator ends, so Stop can silence it.
  function track(oscs, gain) {
    const v = { oscs, gain };
    voices.add(v);
    oscs[0].onended = () => voices.delete(v);
  }

  function pass() {
    const t0 = win.performance.now();
    const now = ac.currentTime;
    const endTick = (now + LOOK_AHEAD_S - startTime) / spt;
    let notes = [];
    try {
      notes = ctx.notes() || [];
    } catch {
      notes = [];
    }
    const plan = planPass({
      notes, schedTick, endTick, startTime, spt, now, pad: S.pad !== false, chordAt: ctx.chordAt,
    });
    for (const n of plan.voices) voice(n.time, n.pitch, n.vel, n.seconds);
    for (const p of plan.pads) padChord(p.time, p.chord, p.seconds);
    schedTick = plan.schedTick;
    stats.skipped += plan.skipped;
    stats.passes++;
    stats.passMs.push(win.performance.now() - t0);
    stats.latency = Number(ac.outputLatency || ac.baseLatency || 0);
    if (stats.passMs.length > 2000) stats.passMs.shift();
  }

  function start() {
    const AC = win.AudioContext || win.webkitAudioContext;
    if (!AC) return false;
    if (!ac) {
      ac = new AC();
      graph = makeGraph();
    }
    if (ac.state === 'suspended' && typeof ac.resume === 'function') ac.resume();
    if (playing) return true;
    spt = secPerTick(S.bpm);
    playing = true;
    startTime = ac.currentTime + START_DELAY_S;
    schedTick = 0;
    timer = win.setInterval(pass, TIMER_MS);
    pass();
    ctx.onChange();
    return true;
  }

  function stop() {
    if (!playing) return;
    playing = false;
    if (timer !== null) win.clearInterval(timer);
    timer = null;
    const now = ac.currentTime;
    for (const v of voices) {
      v.gain.gain.cancelScheduledValues(now);
      v.gain.gain.setTargetAtTime(0, now, 0.015);
      for (const o of v.oscs) {
        try {
          o.stop(now + 0.08);
        } catch {
          // Already stopped.
        }
      }
    }
    voices.clear();
    ctx.onChange();
  }

  /** A new tempo keeps the place in the music: the clock is re-anchored at the current tick. */
  function tempoChanged() {
    const next = secPerTick(S.bpm);
    if (ac && playing) {
      const now = ac.currentTime;
      const at = Math.max(0, (now - startTime) / spt);
      startTime = now - at * next;
      schedTick = Math.max(schedTick, at);
      graph.delay.delayTime.setTargetAtTime(echoTime(S.bpm), now, 0.05);
    }
    spt = next;
  }

  return {
    start,
    stop,
    toggle: () => (playing ? stop() : start()),
    tempoChanged,
    get playing() { return playing; },
    /** The play position for drawing, -1 when stopped. */
    curTick: () => (ac ? previewTick(playing, ac.currentTime, startTime, spt) : -1),
    stats,
    /** The audio output's latency in seconds, as the browser reports it (0 before the first Play). */
    latency: () => (ac ? Number(ac.outputLatency || ac.baseLatency || 0) : 0),
  };
}
