import { test } from 'node:test';
import assert from 'node:assert/strict';

import { fnv1aHex, djb2 } from '../src/gen/hash.js';
import {
  ideaId, coreId, baseIdea, edLovedKey, saveName, dayText, makeItem, lovedItemsFrom, addLoved,
  loadBrowserLoved, storeBrowserLoved, planLovedSync, SUFFIX,
} from '../src/panels/lovedItems.js';

const memoryStorage = (limit = Infinity) => {
  const m = new Map();
  return {
    getItem: (k) => (m.has(k) ? m.get(k) : null),
    setItem: (k, v) => {
      if (String(v).length > limit) throw new Error('QuotaExceededError');
      m.set(k, String(v));
    },
  };
};

test('hashes over 16-bit character codes', () => {
  assert.equal(fnv1aHex('foobar'), 'bf9cf968');
  assert.equal(fnv1aHex(''), '811c9dc5');
  assert.equal(ideaId({ n: 'Café · x' }), '2526d3f1');
  assert.deepEqual(['intro', 'verse', 'build', 'chorus', 'break'].map(djb2),
    [262757201, 277848586, 254695125, 4133913081, 254582602]);
});

test('core id ignores note edits and the voicing switch; the base idea only edits', () => {
  const g = { k: 'seq', s: 7 };
  const shown = { ...g, vl: 1, ed: { sig: 'x', del: [2] } };
  assert.equal(coreId(shown), ideaId(g));
  assert.deepEqual(baseIdea(shown), { ...g, vl: 1 });
  assert.notEqual(ideaId(shown), ideaId(g));
});

test('names, keys and days', () => {
  assert.equal(saveName('Glass Tide', 'arp'), 'Glass Tide - Arp');
  assert.equal(saveName('Glass Tide', 'rhythm'), 'Glass Tide - Chords');
  assert.equal(saveName('Glass Tide', 'mix'), 'Glass Tide - Arp+Chords');
  assert.equal(edLovedKey(undefined, 3), 'arp#3');
  assert.equal(edLovedKey('rhythm', 0), 'rhythm#0');
  assert.equal(dayText(new Date(Date.UTC(2026, 0, 5, 23, 59))), '2026-01-05');
});

test('items keep at most 8 chords and a deep copy of the genome', () => {
  const g = { k: 'seq', deep: { a: [1] } };
  const it = makeItem({ g, name: 'Glass', kind: 'weird', chords: 'C D E F G A B C D E'.split(' '), auto: true });
  g.deep.a.push(2);
  assert.equal(it.kind, 'arp');
  assert.equal(it.chords.length, 8);
  assert.deepEqual(it.g.deep.a, [1]);
  assert.equal(it.auto, 1);
  assert.equal(it.speed, 1);
  assert.equal(it.id, ideaId({ k: 'seq', deep: { a: [1] } }));
});

test('"loved" items without a text id or a genome are dropped; hearting twice keeps one', () => {
  const ok = { id: 'aaaaaaaa', g: {} };
  assert.deepEqual(lovedItemsFrom([ok, { id: 'b' }, { g: {} }, { id: 3, g: {} }, null, 'x']), [ok]);
  assert.deepEqual(lovedItemsFrom({ items: [] }), []);
  const list = addLoved([], ok);
  assert.equal(addLoved(list, { ...ok }).length, 1);
});

test('the browser keeps every item, and a full storage keeps what it had', () => {
  const store = memoryStorage();
  const items = Array.from({ length: 350 }, (_, i) => ({ id: i.toString(16).padStart(8, '0'), g: { i } }));
  assert.equal(storeBrowserLoved(store, items), true);
  assert.equal(loadBrowserLoved(store).length, 350);

  const small = memoryStorage(200);
  assert.equal(storeBrowserLoved(small, items.slice(0, 2)), true);
  assert.equal(storeBrowserLoved(small, items), false);
  assert.equal(loadBrowserLoved(small).length, 2);
  assert.deepEqual(loadBrowserLoved(memoryStorage()), []);
});

// One card through heart, edit, edit again, "Original notes", as the hearts run it.
test('a hearted card keeps one automatic copy of its edited version', () => {
  const g = { k: 'seq', s: 1 };
  const key = 'arp#0';
  let loved = [makeItem({ g, name: 'Glass' })];
  let edLoved = {};
  const run = (cardG, hearted = true) => {
    const plan = planLovedSync({ card: { key, g: cardG, hearted }, edLoved, loved });
    edLoved = plan.edLoved;
    loved = loved.filter((it) => !plan.remove.includes(it.id));
    if (plan.save) loved = addLoved(loved, makeItem({ g: cardG, name: 'Glass' + plan.save.suffix, auto: true }));
    return plan;
  };

  const edit1 = { ...g, ed: { sig: 's', del: [1] } };
  assert.equal(run(edit1).save.suffix, SUFFIX.edited);
  assert.deepEqual(loved.map((it) => it.n), ['Glass (edited)', 'Glass']);

  const edit2 = { ...g, ed: { sig: 's', del: [1, 2] } };
  const second = run(edit2);
  assert.equal(second.remove.length, 1, 'the first copy is replaced');
  assert.deepEqual(loved.map((it) => it.n), ['Glass (edited)', 'Glass']);
  assert.equal(loved[0].id, ideaId(edit2));

  const back = run(g);
  assert.deepEqual(back.remove, [ideaId(edit2)]);
  assert.equal(back.save, null);
  assert.deepEqual(loved.map((it) => it.n), ['Glass'], 'the user\'s own entry stays throughout');
  assert.deepEqual(edLoved, {});
});

test('an unhearted card\'s copy stays; another card showing a copy keeps it', () => {
  const g = { k: 'seq', s: 2 };
  const edited = { ...g, ed: { sig: 's', vel: { 3: 90 } } };
  const copy = makeItem({ g: edited, name: 'X (edited)', auto: true });
  const loved = [copy, makeItem({ g, name: 'X' })];
  const tracked = { 'arp#1': { core: coreId(g), id: copy.id } };

  const further = { ...g, ed: { sig: 's', vel: { 3: 40 } } };
  const kept = planLovedSync({ card: { key: 'arp#1', g: further, hearted: true }, edLoved: tracked, loved,
    otherCards: [edited] });
  assert.deepEqual(kept.remove, [], 'another card is exactly that version');

  const other = planLovedSync({ card: { key: 'arp#1', g: { k: 'other' }, hearted: false }, edLoved: tracked, loved });
  assert.deepEqual(other.remove, [], 'a new idea in the slot never touches the old card\'s copy');
  assert.deepEqual(other.edLoved, {});
});

test('the voicing switch on a hearted plain idea keeps a copy; old-format keys go', () => {
  const g = { k: 'seq', s: 3 };
  const loved = [makeItem({ g, name: 'V' })];
  const plan = planLovedSync({ card: { key: 'arp#2', g: { ...g, vl: 1 }, hearted: true },
    edLoved: { '1234abcd': { core: 'x', id: 'y' } }, loved });
  assert.equal(plan.save.suffix, SUFFIX.vlOn);
  assert.deepEqual(Object.keys(plan.edLoved), ['arp#2']);
});

test('a card hearted again, unchanged, takes its copy back', () => {
  const g = { k: 'seq', s: 4, ed: { sig: 's', del: [0] } };
  const copy = makeItem({ g, name: 'Y (edited)', auto: true });
  const plan = planLovedSync({ card: { key: 'arp#5', g, hearted: true }, edLoved: {}, loved: [copy] });
  assert.equal(plan.save, null);
  assert.deepEqual(plan.edLoved, { 'arp#5': { core: coreId(g), id: copy.id } });
});
