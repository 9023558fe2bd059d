// The page's end of the editor's event channels. Inside the plug-in the web
// view gives the page a backend object before any page script runs; in a
// plain browser there is none, and commands go nowhere.

/** The web view's backend object, or null outside the plug-in. */
export function findBackend(win = typeof window === 'undefined' ? undefined : window) {
  const juce = win && win.__JUCE__;
  const backend = juce && juce.backend;
  return backend && typeof backend.emitEvent === 'function' ? backend : null;
}

/**
 * A bridge over a backend (or over none):
 *   native(type, fields)  sends one command on "fromUi"; failures are ignored
 *   listen(event, fn)     calls fn with every value of a native event
 */
export function makeBridge(backend) {
  function native(type, fields) {
    if (!backend) return;
    try {
      backend.emitEvent('fromUi', { ...(fields || {}), type: String(type) });
    } catch {
      // The editor may be going away; the page carries on.
    }
  }
  function listen(event, fn) {
    if (!backend || typeof backend.addEventListener !== 'function') return null;
    try {
      return backend.addEventListener(event, fn);
    } catch {
      return null;
    }
  }
  return { plugin: !!backend, native, listen };
}
