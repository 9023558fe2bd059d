// The Theme menu and the "All plugins" switch of the shared looks.

import { OWN_LOOKS, sharedLooks } from '../look.js';

const GROUPS = Object.freeze([
  ['Clean (0.27)', [['clean', 'Clean'], ['clean-dark', 'Clean Dark']]],
  ['Tarovin', [['aurora', 'Aurora'], ['aurora-still', 'Aurora (still)'], ['studio', 'Studio'],
    ['night', 'Night EQ (before 0.21)'], ['ember', 'Ember'], ['nexus', 'Nexus Light']]],
  ['Sonavell looks', [['sv-night', 'Night'], ['sv-ember', 'Ember'], ['day', 'Day'], ['duskvane', 'Duskvane'],
    ['duskvane-light', 'Duskvane Light'], ['future', 'Future'], ['titanium', 'Titanium Studio'], ['sampler', '90s Sampler'],
    ['chrome', 'Liquid Chrome'], ['whitelab', 'White Lab'], ['emerald', 'Midnight Emerald'], ['brutalist', 'Neo-Brutalist'],
    ['vaporwave', 'Vaporwave'], ['tape', 'Tape Studio'], ['contrast', 'High Contrast']]],
  ['', [['auto', 'Match the system']]],
]);

export const SHARED_LOOKS = Object.freeze([
  ['organic-flow', 'Organic Flow'], ['spatial', '3D Spatial'], ['hardware', 'Modern Hardware'], ['minimal-mono', 'Minimal Mono'],
  ['dark-glass', 'Dark Glass'], ['geometric-bold', 'Geometric Bold'], ['holographic', 'Holographic'],
  ['console', 'Vertical Console'], ['abstract-art', 'Abstract Art'], ['velvet-glow', 'Velvet Glow'],
]);

/** The page's own looks with their menu names, for the shared looks module. */
export function ownLookList() {
  const out = [];
  for (const [, rows] of GROUPS) for (const [id, name] of rows) if (OWN_LOOKS.includes(id)) out.push({ id, name });
  return out;
}

/** ctx: { doc, win, S, persist(), applyLook() } */
export function makeLookMenu(ctx) {
  const { doc, win, S } = ctx;
  const menu = doc.getElementById('skin');
  const all = doc.getElementById('dvnAll');
  const looks = sharedLooks(win);

  if (menu) {
    menu.textContent = '';
    const add = (parent, [value, label]) => {
      const o = doc.createElement('option');
      o.value = value;
      o.textContent = label;
      parent.append(o);
    };
    for (const [group, rows] of GROUPS) {
      const parent = group ? doc.createElement('optgroup') : menu;
      if (group) {
        parent.label = group;
        menu.append(parent);
      }
      for (const row of rows) if (OWN_LOOKS.includes(row[0])) add(parent, row);
    }
    if (looks) {
      const g = doc.createElement('optgroup');
      g.label = 'Duskvane looks';
      for (const row of SHARED_LOOKS) {
        let known = false;
        try {
          known = typeof looks.look === 'function' && !!looks.look(row[0]);
        } catch {
          known = false;
        }
        if (known) add(g, row);
      }
      if (g.children.length) menu.append(g);
    }
    menu.addEventListener('change', () => {
      S.skin = menu.value;
      if (looks && typeof looks.apply === 'function') {
        try {
          looks.apply(S.skin);
        } catch {
          // The page's own look still applies.
        }
      }
      ctx.applyLook();
      update();
      ctx.persist();
    });
  }
  if (all && looks) {
    all.closest('label').hidden = false;
    all.addEventListener('change', () => {
      let ok = false;
      try {
        ok = typeof looks.setAllPlugins === 'function' && looks.setAllPlugins(all.checked) !== false;
      } catch {
        ok = false;
      }
      if (!ok) all.checked = false;
    });
  }

  function update() {
    if (menu) menu.value = S.skin;
    if (all && looks) all.disabled = !doc.documentElement.hasAttribute('data-dvn-look');
  }
  return { update };
}
