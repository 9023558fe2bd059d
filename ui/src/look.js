// Choosing the look at start and whenever it changes: the root element's
// look attribute and the "still" class, with "auto" following the system's
// light or dark setting.

/** The page's own looks (the Theme menu's entries that are not shared looks). */
export const OWN_LOOKS = Object.freeze([
  'clean', 'clean-dark', 'aurora', 'aurora-still', 'studio', 'night', 'ember', 'nexus', 'sv-night', 'sv-ember', 'day',
  'duskvane', 'duskvane-light', 'future', 'titanium', 'sampler', 'chrome', 'whitelab', 'emerald', 'brutalist',
  'vaporwave', 'tape', 'contrast', 'auto',
]);

/** The shared looks module, when the page has it. */
export function sharedLooks(win) {
  const m = win && win.DvnLooks;
  return m && typeof m === 'object' ? m : null;
}

const isShared = (looks, id) => {
  if (!looks || typeof looks.look !== 'function' || typeof id !== 'string' || id === '') return false;
  try {
    return !!looks.look(id);
  } catch {
    return false;
  }
};

/** A look id the Theme menu offers, else "night". */
export function knownLook(id, looks = null) {
  return OWN_LOOKS.includes(id) || isShared(looks, id) ? id : 'night';
}

/** What a look id sets on the root: { skin attribute, still, shared }. */
export function resolveLook(id, dark, looks = null) {
  if (isShared(looks, id)) return { skin: 'dvn', still: false, shared: true, id };
  if (id === 'auto') return { skin: dark ? 'aurora' : 'nexus', still: false, shared: false, id: dark ? 'aurora' : 'nexus' };
  if (id === 'aurora-still') return { skin: 'aurora', still: true, shared: false, id };
  return { skin: id, still: false, shared: false, id };
}

const prefersDark = (win) => !!(win && win.matchMedia && win.matchMedia('(prefers-color-scheme: dark)').matches);

/** The look id the page shows for S.skin now ("auto" resolved). */
export function pageLookId(S, win) {
  return resolveLook(S.skin, prefersDark(win), sharedLooks(win)).id;
}

/**
 * Applies S.skin to the document and asks the shared looks module, when
 * present, to preview it. Returns the resolved look.
 */
export function applySkin(S, doc, win) {
  const looks = sharedLooks(win);
  const look = resolveLook(S.skin, prefersDark(win), looks);
  const root = doc.documentElement;
  root.setAttribute('data-skin', look.skin);
  root.classList.toggle('still', look.still);
  if (looks && typeof looks.preview === 'function') {
    try {
      looks.preview(look.id);
    } catch {
      // A failing looks module leaves the page's own look in place.
    }
  }
  return look;
}
