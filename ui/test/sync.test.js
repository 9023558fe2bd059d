import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeSync, SYNC_DELAY_MS, LAST_DELAY_MS } from '../src/sync.js';

/** A sync over a hand-driven clock; `state` is what the page would send. */
function rig(plugin = true) {
  let now = 0;
  let next = 1;
  const timers = new Map();
  const sent = [];
  const state = { data: { sel: 0 }, last: '{"v":1,"on":true,"s":{}}' };
  const sync = makeSync({
    plugin,
    native: (type, fields) => sent.push({ type, ...fields, at: now }),
    syncData: () => state.data,
    lastText: () => state.last,
    setTimer: (fn, ms) => {
      const id = next++;
      timers.set(id, { fn, at: now + ms });
      return id;
    },
    clearTimer: (id) => timers.delete(id),
  });
  function advance(ms) {
    const end = now + ms;
    for (;;) {
      const due = [...timers.entries()].filter(([, t]) => t.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
      if (!due) break;
      timers.delete(due[0]);
      now = due[1].at;
      due[1].fn();
    }
    now = end;
  }
  return { sync, sent, state, advance, types: () => sent.map((m) => m.type) };
}

test('nothing is sent before the first "init", and never outside the plug-in', () => {
  const r = rig();
  r.sync.scheduleSync();
  r.sync.saveLast(true);
  r.sync.flushSync();
  r.advance(5000);
  assert.deepEqual(r.sent, []);

  const b = rig(false);
  assert.equal(b.sync.booted, true, 'a browser page is booted from the start');
  b.sync.scheduleSync();
  b.sync.saveLast(true);
  b.advance(5000);
  assert.deepEqual(b.sent, []);
});

test('changes within 60 ms send one "sync", then the last settings 1500 ms later', () => {
  const r = rig();
  r.sync.boot();
  r.sync.scheduleSync();
  r.advance(30);
  r.state.data = { sel: 1 };
  r.sync.scheduleSync();
  r.advance(SYNC_DELAY_MS);
  assert.deepEqual(r.types(), ['sync']);
  assert.equal(r.sent[0].at, SYNC_DELAY_MS);
  assert.deepEqual(r.sent[0].data, { sel: 1 });
  r.advance(LAST_DELAY_MS);
  assert.deepEqual(r.types(), ['sync', 'lastSettings']);
  assert.equal(r.sent[1].at, SYNC_DELAY_MS + LAST_DELAY_MS);
});

test('the same data and the same last settings are not sent twice, until "init" forgets the sync', () => {
  const r = rig();
  r.sync.boot();
  r.sync.scheduleSync();
  r.advance(2000);
  r.sync.scheduleSync();
  r.advance(2000);
  assert.deepEqual(r.types(), ['sync', 'lastSettings']);
  r.sync.forgetLastSync();
  r.sync.scheduleSync();
  r.advance(2000);
  assert.deepEqual(r.types(), ['sync', 'lastSettings', 'sync']);
});

test('flushing sends the pending sync and the last settings at once, and the timer is gone', () => {
  const r = rig();
  r.sync.boot();
  r.sync.scheduleSync();
  r.advance(10);
  r.sync.flushSync();
  assert.deepEqual(r.sent.map((m) => [m.type, m.at]), [['sync', 10], ['lastSettings', 10]]);
  r.advance(5000);
  assert.equal(r.sent.length, 2);
  r.sync.flushSync();
  assert.equal(r.sent.length, 2, 'nothing pending, nothing flushed');
});

test('a later change of the last settings replaces the one still waiting', () => {
  const r = rig();
  r.sync.boot();
  r.sync.scheduleSync();
  r.advance(100);
  r.state.last = '{"v":1,"on":false,"s":{}}';
  r.sync.saveLast(true);
  r.advance(5000);
  assert.deepEqual(r.sent.filter((m) => m.type === 'lastSettings').map((m) => JSON.parse(m.json).on), [false]);
});

test('flushing with only the last settings waiting sends them at once', () => {
  const r = rig();
  r.sync.boot();
  r.sync.scheduleSync();
  r.advance(SYNC_DELAY_MS + 100);
  assert.deepEqual(r.types(), ['sync']);
  r.sync.flushSync();
  assert.deepEqual(r.sent.map((m) => [m.type, m.at]), [['sync', SYNC_DELAY_MS], ['lastSettings', SYNC_DELAY_MS + 100]]);
  r.advance(5000);
  assert.equal(r.sent.length, 2);
});
