// When the page tells the processor: the "sync" message (60 ms after a
// change, only once booted, never twice with the same data) and the
// "lastSettings" command (1500 ms later, or at once when asked).
//
// Until the first "init" has restored the page nothing goes out, so a
// window that is still loading never overwrites the cards the processor
// plays.

export const SYNC_DELAY_MS = 60;
export const LAST_DELAY_MS = 1500;

/**
 * opts: {
 *   plugin         true inside the plug-in (outside, nothing is ever sent)
 *   native(type, fields)
 *   syncData()     the "sync" message data as it stands now
 *   lastText()     the last-settings text as it stands now
 *   setTimer(fn, ms), clearTimer(id)   the page's timers
 * }
 */
export function makeSync(opts) {
  const setTimer = opts.setTimer || ((fn, ms) => setTimeout(fn, ms));
  const clearTimer = opts.clearTimer || ((id) => clearTimeout(id));
  let booted = !opts.plugin;
  let syncTimer = null;
  let lastTimer = null;
  let lastSync = null;
  let lastSent = null;

  function doSync() {
    const text = JSON.stringify(opts.syncData());
    if (text === lastSync) return false;
    lastSync = text;
    opts.native('sync', { data: JSON.parse(text) });
    return true;
  }

  function sendLast() {
    const json = opts.lastText();
    if (json === lastSent) return;
    lastSent = json;
    opts.native('lastSettings', { json });
  }

  function saveLast(now) {
    if (!opts.plugin || !booted) return;
    if (lastTimer !== null) {
      clearTimer(lastTimer);
      lastTimer = null;
    }
    if (now) sendLast();
    else {
      lastTimer = setTimer(() => {
        lastTimer = null;
        sendLast();
      }, LAST_DELAY_MS);
    }
  }

  function scheduleSync() {
    if (!opts.plugin || !booted || syncTimer !== null) return;
    syncTimer = setTimer(() => {
      syncTimer = null;
      try {
        doSync();
      } finally {
        saveLast(false);
      }
    }, SYNC_DELAY_MS);
  }

  function flushSync() {
    // Last settings still waiting go out too: the window may be closing.
    if (syncTimer === null) {
      if (lastTimer !== null) saveLast(true);
      return;
    }
    clearTimer(syncTimer);
    syncTimer = null;
    doSync();
    saveLast(true);
  }

  return {
    scheduleSync,
    flushSync,
    doSync,
    saveLast,
    /** The first "init" has restored the page: changes are synced from now on. */
    boot() {
      booted = true;
    },
    get booted() {
      return booted;
    },
    /** At every "init": the next sync goes out even when it equals the last one. */
    forgetLastSync() {
      lastSync = null;
    },
    get pending() {
      return syncTimer !== null;
    },
  };
}
