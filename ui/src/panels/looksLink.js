// The page's registration with the shared looks module. The module remembers
// the user's look per plug-in and, with "All plugins", one look for every
// plug-in of the maker; the page keeps its own look in its state and adopts
// the shared one only when "All plugins" brings it.

import { sharedLooks } from '../look.js';
import { ownLookList } from './lookMenu.js';

/**
 * ctx: { doc, win, S, pageLook() → the id the page shows, adopt(id), preview() }
 * Returns null without the module, else { allOn() }.
 */
export function linkLooks(ctx) {
  const { doc, win, S } = ctx;
  const looks = sharedLooks(win);
  if (!looks || typeof looks.init !== 'function') return null;

  // The module's own picker stays hidden: its "All plugins" box is where the
  // module shows whether the shared look is on.
  const picker = doc.createElement('div');
  picker.id = 'dvnPicker';
  picker.hidden = true;
  doc.body.append(picker);

  const allOn = () => {
    const box = picker.querySelector('.dvn-all input');
    return !!(box && box.checked);
  };
  const isShared = (id) => {
    try {
      return typeof looks.look === 'function' && !!looks.look(id);
    } catch {
      return false;
    }
  };

  let ready = false;
  let held = null;
  function report(id) {
    const all = doc.getElementById('dvnAll');
    if (all) all.checked = allOn() && isShared(id);
    if (id === ctx.pageLook()) return;
    if (allOn() && isShared(id)) ctx.adopt(id);
    else ctx.preview();
  }

  try {
    looks.init({
      plugin: 'Tarovin',
      own: ownLookList(),
      defaultId: S.skin,
      knobs: false,
      picker,
      onApply(id) {
        // The first report comes from inside init, before the picker exists.
        if (ready) report(id);
        else held = id;
      },
    });
  } catch {
    return null;
  }
  ready = true;
  if (held !== null) {
    const id = held;
    held = null;
    report(id);
  }
  return { allOn };
}
