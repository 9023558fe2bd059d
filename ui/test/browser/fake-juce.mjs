// A stand-in for the web view's backend object, installed before any page
// script runs (page.addInitScript). Like the real one it carries every value
// as JSON text in both directions. It also plays the host: it answers
// "ready" with "init" and then sends "tick" every 33 ms, and it keeps the
// page state of the last "sync" as the processor would.
//
// In the page, window.__fake holds the message log ({ dir, id, value, at }),
// send(type, fields) to deliver a "toUi" message, deliver(id, value) for any other event, answerInit() to deliver
// the "init" held back with `answerReady: false`, and stopTicks(). With
// `updateModule` it also stands in for the update module and logs its start.
// Like the editor it keeps the instrument settings and the fix tables the
// page sends ("sound", "volume", "listen", "everyBeat", "scFix", "scSpot",
// read as the processor reads them) and sends them in the next "init";
// "heard" travels in a tick only when it changed (setHeard, "scHeardClear").
// setTick(fields) changes what later ticks carry; proc is what it keeps.

/** Runs inside the page: the function is serialised by playwright. */
export function installFakeJuce(opts) {
  const log = [];
  const listeners = new Map();
  let nextHandle = 1;
  let ticker = null;
  let uiJson = opts.init && typeof opts.init.ui === 'string' ? opts.init.ui : '';
  const viaJson = (v) => JSON.parse(JSON.stringify(v === undefined ? null : v));

  function deliver(id, value) {
    const v = viaJson(value);
    log.push({ dir: 'toUi', id, value: v, at: performance.now() });
    const forId = listeners.get(id);
    if (!forId) return;
    for (const fn of Array.from(forId.values())) {
      try {
        fn(viaJson(v));
      } catch (e) {
        console.error(e);
      }
    }
  }

  const send = (type, fields) => deliver('toUi', { ...(fields || {}), type });

  // What the processor keeps: a restored project's values first, then what the page sends.
  const start = opts.init || {};
  const proc = {
    sound: 0, volume: 0.8, listen: 1, everyBeat: 0, scFix: '', scSpot: '', heard: '',
    ...Object.fromEntries(['sound', 'volume', 'listen', 'everyBeat', 'scFix', 'scSpot', 'heard']
      .filter((k) => k in start).map((k) => [k, start[k]])),
  };
  let heardChanged = false;
  let tickFields = { ...(opts.tick || {}) };

  // The processor's text forms: pairs of plain decimal numbers, ascending, in range.
  function fixTable(text, maxA, maxB, keep) {
    const table = new Map();
    for (const piece of String(text).split(',')) {
      const colon = piece.indexOf(':');
      if (colon < 0) continue;
      const a = piece.slice(0, colon);
      const b = piece.slice(colon + 1);
      if (!/^[0-9]+$/.test(a) || !/^[0-9]+$/.test(b) || a.length > maxA || b.length > maxB) continue;
      if (keep(Number(a), Number(b))) table.set(Number(a), Number(b));
    }
    return [...table.entries()].sort((x, y) => x[0] - y[0]).map(([a, b]) => `${a}:${b}`).join(',');
  }
  const clamp = (v, lo, hi, dflt) => {
    const n = Number(v);
    return Number.isFinite(n) ? Math.min(hi, Math.max(lo, n)) : dflt;
  };
  const COMMANDS = {
    sound: (v) => { proc.sound = Math.trunc(clamp(v.value, 0, 4, 0)); },
    volume: (v) => { proc.volume = clamp(v.value ?? 0.8, 0, 1.5, 0.8); },
    listen: (v) => { proc.listen = Math.trunc(Number(v.value ?? 1)) > 0 ? 1 : 0; },
    everyBeat: (v) => { proc.everyBeat = Math.trunc(Number(v.value ?? 0)) > 0 ? 1 : 0; },
    scFix: (v) => { proc.scFix = fixTable(v.value ?? '', Infinity, Infinity, (a, b) => a < 60 && b < 60 && a !== b); },
    scSpot: (v) => { proc.scSpot = fixTable(v.value ?? '', 5, 3, (a, b) => a < 1024 && b <= 60); },
    scHeardClear: () => {
      proc.heard = '';
      heardChanged = true;
    },
  };

  function initMessage() {
    return {
      ui: uiJson, version: '1.1.2', build: 'Mar  4 2026 09:41:07', w: 1240, h: 800, presets: '[]', last: '',
      lovedDir: '/home/test/Music/Duskvane/Tarovin/Loved', instrument: true, host: 'Ardour',
      ...start,
      ...proc,
      ...(uiJson ? { ui: uiJson } : {}),
    };
  }

  function tickMessage() {
    const m = {
      tick: -1, sig: '4/4', running: false, host: false, bpm: 120, bpmOk: true, slot: 0, pending: -1, key: 0, now: true,
      vl: 0, held: [], hb: -1,
      sc: { connected: false, signal: false, root: -1, qual: 0, conf: 0, keyRoot: -1, keyMinor: false, keyConf: 0, onsets: 0,
        groove: new Array(32).fill(0) },
      ...tickFields,
    };
    if (heardChanged) {
      m.heard = proc.heard;
      heardChanged = false;
    }
    return m;
  }

  const backend = {
    addEventListener(id, fn) {
      const key = String(id);
      if (!listeners.has(key)) listeners.set(key, new Map());
      const n = nextHandle++;
      listeners.get(key).set(n, fn);
      return [key, n];
    },
    removeEventListener(handle) {
      if (Array.isArray(handle) && listeners.has(handle[0])) listeners.get(handle[0]).delete(handle[1]);
    },
    emitEvent(id, value) {
      const v = viaJson(value);
      log.push({ dir: 'fromUi', id: String(id), value: v, at: performance.now() });
      if (id === 'dvnlook') {
        answerLook(v);
        return;
      }
      if (id !== 'fromUi' || !v || typeof v !== 'object') return;
      if (v.type === 'sync' && v.data && typeof v.data.ui === 'string') uiJson = v.data.ui;
      if (Object.prototype.hasOwnProperty.call(LOVED_COMMANDS, v.type)) setTimeout(() => LOVED_COMMANDS[v.type](v), 0);
      if (Object.prototype.hasOwnProperty.call(COMMANDS, v.type)) COMMANDS[v.type](v);
      // The editor answers on its message thread, after the page's script has returned.
      if (v.type === 'ready' && opts.answerReady !== false) setTimeout(answerInit, 0);
    },
  };

  // The editor's look files, kept as the native handler keeps them.
  const looks = { plugin: '', shared: '', sharedOn: false, ...(opts.looks || {}) };
  function answerLook(v) {
    if (!v || (v.type !== 'load' && v.type !== 'save')) return;
    if (v.type === 'save') {
      looks.plugin = typeof v.plugin === 'string' ? v.plugin : '';
      const carries = 'shared' in v || 'sharedOn' in v;
      if (carries && v.sharedChanged !== false) {
        looks.shared = typeof v.shared === 'string' ? v.shared : '';
        looks.sharedOn = v.sharedOn === true;
      }
    }
    setTimeout(() => deliver('dvnlook', { type: 'state', ...looks }), 0);
  }

  // The Loved folder as the editor keeps it: favourites known by the id inside their
  // JSON, replaced in place under their first name, listed newest first.
  const lovedStore = (opts.loved || []).map((it, k) => ({ file: `stored ${k}`, json: JSON.stringify(it), b64: '', at: k }));
  let lovedClock = lovedStore.length;
  const validId = (id) => typeof id === 'string' && /^[0-9a-f]{8}$/.test(id);
  const sendLoved = () => send('loved', {
    items: lovedStore.slice().sort((a, b) => b.at - a.at).map((f) => ({ ...JSON.parse(f.json), file: f.file })),
  });
  const LOVED_COMMANDS = {
    lovedSave(v) {
      const id = typeof v.id === 'string' ? v.id : '';
      let parsed = null;
      try {
        parsed = JSON.parse(typeof v.json === 'string' ? v.json : '');
      } catch {
        parsed = null;
      }
      if (!validId(id) || !parsed || typeof parsed !== 'object' || Array.isArray(parsed) || String(parsed.id) !== id) {
        send('toast', { text: "Couldn't save to the Loved folder." });
        return;
      }
      const old = lovedStore.find((f) => JSON.parse(f.json).id === id);
      const stem = `${String(v.name || '').trim() || 'Tarovin idea'} ${id.slice(0, 4)}`;
      if (old) Object.assign(old, { json: v.json, b64: v.b64 || old.b64, at: lovedClock++ });
      else lovedStore.push({ file: stem, json: v.json, b64: v.b64 || '', at: lovedClock++ });
    },
    lovedRemove(v) {
      const k = validId(v.id) ? lovedStore.findIndex((f) => JSON.parse(f.json).id === v.id) : -1;
      if (k >= 0) lovedStore.splice(k, 1);
      sendLoved();
    },
    lovedList: sendLoved,
    lovedOpen() {},
  };

  function answerInit() {
    send('init', initMessage());
    if (opts.ticks !== false && ticker === null) ticker = setInterval(() => send('tick', tickMessage()), 33);
  }

  Object.defineProperty(window, '__JUCE__', {
    value: Object.freeze({ backend: Object.freeze(backend), initialisationData: Object.freeze({}) }),
    writable: false,
    configurable: false,
  });
  if (opts.updateModule) {
    // Stands in for the shared update module, to see how the page starts it; the
    // real module, loaded later by the page, cannot replace the stand-in.
    const standIn = {
      init(o) {
        log.push({ dir: 'page', id: 'DuskvaneUpdate.init', value: viaJson(o), at: performance.now() });
      },
    };
    Object.defineProperty(window, 'DuskvaneUpdate', { get: () => standIn, set: () => {}, configurable: false });
  }
  window.__fake = {
    log,
    send,
    // Delivers any event to the page, as the editor's emitter does.
    deliver,
    // With answerReady: false, "init" waits for this call.
    answerInit,
    // The favourites the fake editor holds: { file, json, b64 }.
    loved: () => lovedStore.map((f) => ({ file: f.file, json: f.json, b64: f.b64 })),
    stopTicks() {
      clearInterval(ticker);
      ticker = null;
    },
    proc,
    setTick(fields) {
      tickFields = { ...tickFields, ...fields };
    },
    // The listener wrote the heard timeline: the next tick carries it.
    setHeard(text) {
      proc.heard = String(text);
      heardChanged = true;
    },
  };
}
