#pragma once

// The script the helper injects at document start, before any page script runs. It
// gives the page `window.__JUCE__.backend`: addEventListener (returns a handle),
// removeEventListener, emitEvent (page -> native) and emitByBackend (native -> page,
// called by the helper with the event id and the value's JSON text as two string
// literals). Values travel as JSON text both ways.

namespace webview::helper
{
constexpr const char* bootstrapScript = R"JS((function () {
  'use strict';
  if (window.__JUCE__ || !window.webkit || !window.webkit.messageHandlers || !window.webkit.messageHandlers.tarovin)
    return;
  var channel = window.webkit.messageHandlers.tarovin;
  var listeners = new Map();
  var nextHandle = 1;
  var backend = {
    addEventListener: function (id, fn) {
      var key = String(id);
      var forId = listeners.get(key);
      if (!forId) { forId = new Map(); listeners.set(key, forId); }
      var n = nextHandle++;
      forId.set(n, fn);
      return [key, n];
    },
    removeEventListener: function (handle) {
      if (!Array.isArray(handle)) return;
      var forId = listeners.get(String(handle[0]));
      if (forId) forId.delete(handle[1]);
    },
    emitEvent: function (id, value) {
      channel.postMessage(JSON.stringify({ id: String(id), value: value === undefined ? null : value }));
    },
    emitByBackend: function (id, json) {
      var forId = listeners.get(id);
      if (!forId || forId.size === 0) return;
      var value;
      try { value = JSON.parse(json); } catch (e) { return; }
      Array.from(forId.values()).forEach(function (fn) {
        try { fn(value); } catch (e) { console.error(e); }
      });
    }
  };
  Object.defineProperty(window, '__JUCE__', {
    value: Object.freeze({ backend: Object.freeze(backend), initialisationData: Object.freeze({}) }),
    writable: false,
    configurable: false
  });
})();)JS";
} // namespace webview::helper
