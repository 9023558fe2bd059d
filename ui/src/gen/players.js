// The seven chord-rhythm players: the Character each plays like (its colour
// and FX row), its habits and its bar templates, one letter a step.

const player = (char, voicing, len, push, lay, desc, t, tt) =>
  Object.freeze({ char, voicing, len, push, lay, desc, t: Object.freeze(t), tt: Object.freeze(tt) });

/** Players by name, in button order. */
export const RSTYLE = Object.freeze({
  Stabs: player('Pulse', 'close', 0.25, 0.6, 0,
    'House and garage stabs: short off-beat chords with pushes into the next bar.',
    ['..x...x...x...x.', '..x...x...x..x.x', '..x..x....x..x..', 'x..x..x...x..x..', '..xx..x...xx..x.', 'X..x..x..x..x.x.',
      '..x...x.x...x..x'],
    ['..x..x..x..x', '..x..x..x.x.', '..x...x..x.x', 'x....x..x..x']),
  Comp: player('Flow', 'split', 0.6, 0.35, 4,
    'Pop and soul piano comping: bass on the strong beats, chords that answer in between.',
    ['B---..x-b...x-..', 'B-----x-B---x---', 'b..x..x.b..x..x.', 'B---x---b-x-x---', 'B--x--x-..x-x---', 'b.x.x.x.b.x.x.x.',
      'b.f.x.x.b.f.x.x.', 'B...x...x...x...', 'B.x.x.x.b.x.x.x.', 'B...x.x.f...x.x.', 'b...x...f...x...', 'b.f.o.x.....x.x.'],
    ['B-...x-.b..x', 'B--..xb--..x', 'B-.x-.b-.x-.', 'b..x.xb..x.x']),
  Gate: player('Wild', 'close', 0.45, 0.1, 0,
    'Trance and EDM gates: steady 16ths and 8ths with accents that pump.',
    ['XxxxXxxxXxxxXxxx', 'X.xxX.xxX.xxX.xx', 'x.xxx.xxx.xxx.x.', 'X.x.X.x.X.x.X.x.', 'XxxXxxXxXxxXxxXx', 'X.xX.xX.X.xX.xXx'],
    ['XxxXxxXxxXxx', 'X.xX.xX.xX.x', 'Xx.Xx.Xx.Xx.', 'X.xx.xX.xx.x']),
  Skank: player('Bounce', 'split', 0.2, 0.25, -2,
    'Reggae, afro and dancehall: bass on the beat, light chords on the off-beats.',
    ['b.t...t.b.t...t.', '..t...t...t...t.', 'b...t..tb...t..t', 'b.t.t.t.b.t.t.t.', '.tt..t.t.tt..t.t'],
    ['b.t..tb.t..t', '..t..t..t..t', 'b..t.tb..t.t', '.t..t..t..t.']),
  Funk: player('Bounce', 'shell', 0.2, 0.5, -3,
    'Funk chops: 16th syncopation, ghost hits and sharp accents.',
    ['X..x.x..x.gx..x.', 'x.gx..x.gx.x..g.', 'X..g.x.gx..g.x..', 'X.gxg.x.gxg.x.g.', 'x..x..xgx.x..x.g'],
    ['X.gx.gx.gX.x', 'x.g.xgX.g.xg', 'X..gx.g.xX.g', 'x.gx..xgx.g.']),
  Strum: player('Broken', 'spread', 0.55, 0.3, 2,
    'Guitar-style strums: down and up strokes, each note a moment after the last.',
    ['D.D.U.UDU.D.U.U.', 'D...D.U..UD.U.U.', 'D.DU.UDUD.DU.UDU', 'D-..U.D-U.D-..U.', 'D..UD..UD.U.D.U.'],
    ['D.UD.UD.UD.U', 'D..D.UD..D.U', 'D-UD.UD-UD.U', 'D.U.UDD.U.UD']),
  Keys: player('Flow', 'shell', 0.9, 0.55, 14,
    'Lo-fi and neo-soul keys: long, laid-back chords with lazy pushes.',
    ['B-----..x-------', 't---..B---------', 'B-------..t-x---', 'B-----x-----..x-', '..B-----x-------', 'B-----x-f-----x-',
      'b.f.x-------x---'],
    ['B----.x-----', 'B-----..x---', 't----.B--x--', 'B---.x----x-']),
});

export const RSTYLE_NAMES = Object.freeze(Object.keys(RSTYLE));

/** A player's row, Stabs's for an unknown name. */
export function playerOf(name) {
  return Object.prototype.hasOwnProperty.call(RSTYLE, name) ? RSTYLE[name] : RSTYLE.Stabs;
}
