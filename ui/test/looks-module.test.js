import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const here = new URL('../shared/', import.meta.url);
const source = readFileSync(new URL('duskvane-looks.js', here), 'utf8');
const load = () => {
  const ctx = { console };
  vm.runInNewContext(source, ctx);
  return ctx;
};
const { DvnLooks, DvnLooksData } = load();
const tokensOf = (id) => Object.fromEntries(DvnLooks.tokens(DvnLooksData.looks.find((l) => l.id === id)));

test('to the nearest, ties to even, on the exact binary value', () => {
  assert.equal(DvnLooks.roundEven(0.55 * 0.35, 3), 0.193, '0.1925 is stored a little above the tie');
  assert.equal(DvnLooks.roundEven(6 + 14 * 0.75, 0), 16, '16.5 is exact: to even');
  assert.equal(DvnLooks.roundEven(17.5, 0), 18);
  assert.equal(DvnLooks.roundEven(0.125, 2), 0.12);
  assert.equal(DvnLooks.roundEven(18 * 0.55, 0), 10);
  assert.equal(DvnLooks.roundEven(0.999, 2), 1);
});

test('ten looks in order, version 1.2.0', () => {
  assert.equal(DvnLooksData.version, '1.2.0');
  assert.deepEqual(Array.from(DvnLooksData.looks, (l) => l.id), ['organic-flow', 'spatial', 'hardware', 'minimal-mono', 'dark-glass',
    'geometric-bold', 'holographic', 'console', 'abstract-art', 'velvet-glow']);
  for (const l of DvnLooksData.looks) assert.equal(l.knobBody.length, 2, l.id);
});

test('token values follow the formulas', () => {
  const of = tokensOf('organic-flow');
  assert.equal(of['--dvn-glow'], '0 0 11px rgba(46,104,219,0.193)');
  assert.equal(of['--dvn-radius-sm'], '10px');
  assert.equal(of['--dvn-surface'], 'rgba(255,255,255,0.769)');
  assert.equal(of['--dvn-blur'], '14px');
  assert.equal(of['--dvn-accent-soft'], 'rgba(46,104,219,0.16)');
  assert.equal(of['--dvn-panel-shadow'], '0 6px 17px rgba(60,70,110,0.16)');
  assert.equal(of['color-scheme'], 'light');
  assert.match(tokensOf('console')['--dvn-glow'], /^0 0 16px /);
  assert.equal(tokensOf('minimal-mono')['--dvn-glow'], 'none');
  assert.equal(tokensOf('spatial')['--dvn-accent-soft'], 'rgba(34,211,255,0.20)');
  assert.equal(tokensOf('spatial')['--dvn-knob-pointer'], '#E6EEFF', 'ring knobs point in the text colour');
});

test('the stylesheet is the one the module writes', () => {
  assert.equal(readFileSync(new URL('duskvane-looks.css', here), 'utf8'), DvnLooks.cssText(),
    'run: node ui/tools/write-looks-css.mjs');
});
