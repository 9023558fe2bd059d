// The tables of chord rhythms: the seven styles (players) with their bar
// templates, the music styles of the Chord rhythm page, voicings, pockets and
// the way each player plays. Orders matter wherever a row is drawn or listed.

const t16 = (...bars) => Object.freeze(bars);

const style = (char, voicing, len, push, lay, desc, t, tt) =>
  Object.freeze({ char, voicing, len, push, lay, desc, t: Object.freeze(t), tt: Object.freeze(tt) });

/** The seven styles in table order: Character, default voicing, length and push tendency, lay-back in ticks. */
export const RSTYLE = Object.freeze({
  Stabs: style('Pulse', 'close', 0.25, 0.6, 0,
    'House and garage stabs: short off-beat chords with pushes into the next bar.',
    ['..x...x...x...x.', '..x...x...x..x.x', '..x..x....x..x..', 'x..x..x...x..x..', '..xx..x...xx..x.', 'X..x..x..x..x.x.', '..x...x.x...x..x'],
    ['..x..x..x..x', '..x..x..x.x.', '..x...x..x.x', 'x....x..x..x']),
  Comp: style('Flow', 'split', 0.6, 0.35, 4,
    'Pop and soul piano comping: bass on the strong beats, chords that answer in between.',
    ['B---..x-b...x-..', 'B-----x-B---x---', 'b..x..x.b..x..x.', 'B---x---b-x-x---', 'B--x--x-..x-x---', 'b.x.x.x.b.x.x.x.',
      'b.f.x.x.b.f.x.x.', 'B...x...x...x...', 'B.x.x.x.b.x.x.x.', 'B...x.x.f...x.x.', 'b...x...f...x...', 'b.f.o.x.....x.x.'],
    ['B-...x-.b..x', 'B--..xb--..x', 'B-.x-.b-.x-.', 'b..x.xb..x.x']),
  Gate: style('Wild', 'close', 0.45, 0.1, 0,
    'Trance and EDM gates: steady 16ths and 8ths with accents that pump.',
    ['XxxxXxxxXxxxXxxx', 'X.xxX.xxX.xxX.xx', 'x.xxx.xxx.xxx.x.', 'X.x.X.x.X.x.X.x.', 'XxxXxxXxXxxXxxXx', 'X.xX.xX.X.xX.xXx'],
    ['XxxXxxXxxXxx', 'X.xX.xX.xX.x', 'Xx.Xx.Xx.Xx.', 'X.xx.xX.xx.x']),
  Skank: style('Bounce', 'split', 0.2, 0.25, -2,
    'Reggae, afro and dancehall: bass on the beat, light chords on the off-beats.',
    ['b.t...t.b.t...t.', '..t...t...t...t.', 'b...t..tb...t..t', 'b.t.t.t.b.t.t.t.', '.tt..t.t.tt..t.t'],
    ['b.t..tb.t..t', '..t..t..t..t', 'b..t.tb..t.t', '.t..t..t..t.']),
  Funk: style('Bounce', 'shell', 0.2, 0.5, -3,
    'Funk chops: 16th syncopation, ghost hits and sharp accents.',
    ['X..x.x..x.gx..x.', 'x.gx..x.gx.x..g.', 'X..g.x.gx..g.x..', 'X.gxg.x.gxg.x.g.', 'x..x..xgx.x..x.g'],
    ['X.gx.gx.gX.x', 'x.g.xgX.g.xg', 'X..gx.g.xX.g', 'x.gx..xgx.g.']),
  Strum: style('Broken', 'spread', 0.55, 0.3, 2,
    'Guitar-style strums: down and up strokes, each note a moment after the last.',
    ['D.D.U.UDU.D.U.U.', 'D...D.U..UD.U.U.', 'D.DU.UDUD.DU.UDU', 'D-..U.D-U.D-..U.', 'D..UD..UD.U.D.U.'],
    ['D.UD.UD.UD.U', 'D..D.UD..D.U', 'D-UD.UD-UD.U', 'D.U.UDD.U.UD']),
  Keys: style('Flow', 'shell', 0.9, 0.55, 14,
    'Lo-fi and neo-soul keys: long, laid-back chords with lazy pushes.',
    ['B-----..x-------', 't---..B---------', 'B-------..t-x---', 'B-----x-----..x-', '..B-----x-------', 'B-----x-f-----x-', 'b.f.x-------x---'],
    ['B----.x-----', 'B-----..x---', 't----.B--x--', 'B---.x----x-']),
});

/** Style names in table order. */
export const RSTYLE_NAMES = Object.freeze(Object.keys(RSTYLE));

const genre = (player, voicing, w, d, s, l, h, color, desc, t = null, tt = null) => Object.freeze({
  player, voicing, w: Object.freeze(w), d, s, l, h, color, desc,
  t: t ? Object.freeze(t) : null, tt: tt ? Object.freeze(tt) : null,
});

/**
 * The music styles of the Chord rhythm page, in order: player, voicing, feel
 * weights (straight, shuffle, triplet), Density, Syncopation, Length, Human,
 * the chance of 7ths, and their own templates where they have them.
 */
export const GENRE = Object.freeze({
  Pop: genre('Comp', 'split', [8, 1, 0.3], 0.5, 0.4, 0.6, 0.55, 0.3,
    'Pop piano: bass on 1 and 3, the chord answering on the off-beats.',
    t16('B---x-x-b---x-x-', 'B...x...b...x.x.', 'b.x.x.x.b.x.x.x.', 'B---..x-B---..x-', 'B---x---b-x-x---')),
  'Piano ballad': genre('Keys', 'split', [8, 0, 1.5], 0.3, 0.25, 0.9, 0.6, 0.45,
    'Ballad piano: whole chords that ring, a soft answer before the next change.',
    t16('B-------x-------', 'B-------b---x---', 'B---x---B---x---', 'B-----x-x-------'),
    t16('B-----x-----', 'B--x--B--x--', 'B-x-x-B-x-x-')),
  'R&B': genre('Keys', 'shell', [3, 4, 1], 0.45, 0.6, 0.7, 0.7, 0.85,
    'R&B keys: 7th chords, late pushes and room between the hits.',
    t16('B-----x-..x-----', 'B---..x-----x-x-', 't---..B-----x---', 'B-----..x---x---')),
  'Neo-soul': genre('Keys', 'shell', [2, 5, 1], 0.4, 0.7, 0.75, 0.85, 0.95,
    'Neo-soul: lazy, behind-the-beat 7th chords with anticipations.',
    t16('B-----..x-..x---', 'B--x--..x-------', '..B-----x--x----', 'B-----x-..x-x---')),
  Gospel: genre('Comp', 'spread', [4, 2, 3], 0.65, 0.6, 0.55, 0.6, 0.8,
    'Gospel piano: big spread chords, pushes and busy answers between the beats.',
    t16('B--x--x-b-x-x-x-', 'B-x-x--xB-x-x--x', 'B..x..x.b..x.xx.', 'B---x-xxB---x-xx'),
    t16('B-x-xxB-x-xx', 'B--x-xb--x-x', 'B-.x-xb-.x-x')),
  House: genre('Stabs', 'close', [9, 1, 0], 0.55, 0.5, 0.3, 0.45, 0.7,
    'House: off-beat 7th stabs and organ chops, or chords that land on the 1 and answer.',
    t16('..x...x...x...x.', '..x..x....x..x..', 'x..x..x...x..x..', '..x...x...x.x.x.', '..x...x..x....x.', 'x.....x.x..x..x.',
      'x...x..x..x...x.', 'x.....x.....x...')),
  'UK garage': genre('Stabs', 'close', [1, 8, 0], 0.6, 0.7, 0.3, 0.6, 0.75,
    'UK garage: swung, skippy chord stabs that skip the downbeat.',
    t16('..x..x.x..x...x.', 'x..x..x..x.x..x.', '..x.x..x..x..x..', 'x...x.x...x..x..')),
  'Trance / EDM': genre('Gate', 'close', [9, 0, 1], 0.75, 0.2, 0.5, 0.25, 0.25,
    'Trance and EDM: pumping gated chords, or big chords on a 3-3-2 push.',
    t16('XxxxXxxxXxxxXxxx', 'X.xxX.xxX.xxX.xx', 'x.xxx.xxx.xxx.x.', 'X.x.X.x.X.x.X.x.', 'XxxXxxXxXxxXxxXx', 'X.xX.xX.X.xX.xXx',
      'X-----x-----x---', 'X-----x-x--x--x-', 'X--x--x---x-x-x-')),
  Funk: genre('Funk', 'shell', [6, 3, 0], 0.6, 0.65, 0.2, 0.7, 0.7, 'Funk: 16th chops with ghost hits.'),
  Disco: genre('Stabs', 'close', [9, 1, 0], 0.6, 0.35, 0.45, 0.5, 0.5,
    'Disco: driving off-beat chords and 8th-note keys.',
    t16('x.x.x.x.x.x.x.x.', '..x...x...x...x.', 'x..x..x.x..x..x.', '..x.x.x...x.x.x.')),
  Reggae: genre('Skank', 'split', [7, 3, 0], 0.45, 0.3, 0.2, 0.6, 0.25,
    'Reggae: the skank on 2 and 4, short and light.',
    t16('b.t...t.b.t...t.', '..t...t...t...t.', '..tt..t...tt..t.')),
  Afrobeats: genre('Skank', 'split', [5, 4, 0], 0.55, 0.6, 0.3, 0.65, 0.5,
    'Afrobeats: 3-3-2 chord bounce over a light bass.',
    t16('b..t..t.b.t..t..', 'b..t..t...t.t...', '..t..t.t..t..t..', 'b..t.t..b..t.t..')),
  Dancehall: genre('Skank', 'split', [7, 2, 0], 0.5, 0.55, 0.25, 0.6, 0.3,
    'Dancehall: dembow chords, 3+3+2 against the beat.',
    t16('b..t..t.b..t..t.', 'b..t..t...t...t.', '...t..t....t..t.')),
  Latin: genre('Stabs', 'close', [9, 0, 0], 0.6, 0.6, 0.3, 0.55, 0.4,
    'Latin: piano chords on the clave.',
    t16('x..x..x...x.x...', 'x..x...x..x.x..x', '..x..x.x..x..x.x')),
  Rock: genre('Strum', 'spread', [8, 1, 1], 0.6, 0.3, 0.6, 0.6, 0,
    'Rock: steady down-strums with a few pushes.',
    t16('D.D.D.D.D.D.D.D.', 'D...D.U.D...D.U.', 'D-..D-U.D-..D-U.', 'D.DUD.DUD.DUD.DU')),
  'Indie / acoustic': genre('Strum', 'spread', [6, 2, 1.5], 0.55, 0.45, 0.55, 0.7, 0.3,
    'Indie and acoustic: open strums, down and up.'),
  'Lo-fi': genre('Keys', 'shell', [2, 6, 1], 0.35, 0.55, 0.85, 0.9, 0.9, 'Lo-fi: lazy, swung 7th chords that ring.'),
  'Ambient / cinematic': genre('Keys', 'spread', [8, 0, 1], 0.2, 0.1, 1, 0.6, 0.6,
    'Ambient and cinematic: long, open chords that swell.',
    t16('B---------------', 'B-------x-------', 't---------------', 'B-----------x---'),
    t16('B-----------', 'B-----x-----')),
});

/** Music-style names in table order. */
export const GENRE_NAMES = Object.freeze(Object.keys(GENRE));

/** Voicings and their labels, in table order. */
export const VOICE_N = Object.freeze({
  close: 'Close', spread: 'Spread', split: 'Bass + chord', shell: 'Shell (bass, 3rd, 7th)', high: 'High',
});

/**
 * Each style's pocket at full Human: off = how late (+) or early (-) the
 * steps between the beats sit, and = the off-beat eighths, on = extra touch
 * on the beats (ticks / velocity).
 */
export const POCKET = Object.freeze({
  Stabs: Object.freeze({ off: 0, and: -3, on: -2 }),
  Comp: Object.freeze({ off: 4, and: 2, on: 3 }),
  Gate: Object.freeze({ off: 0, and: 0, on: 4 }),
  Skank: Object.freeze({ off: 0, and: -4, on: -3 }),
  Funk: Object.freeze({ off: 3, and: -2, on: 2 }),
  Strum: Object.freeze({ off: 2, and: 2, on: 3 }),
  Keys: Object.freeze({ off: 7, and: 5, on: 2 }),
});

const bassHand = (c) => c === 'B' || c === 'b' || c === 'f' || c === 'o';

/**
 * How each style plays: tight (share of the Human timing it uses), len (chord
 * length factor), acc(l, c) (accent by step and letter), strum factor, bar1
 * (the first hit of a bar: extra velocity and length factor).
 */
export const PLAYER = Object.freeze({
  Stabs: Object.freeze({ tight: 0.6, len: 0.7, acc: (l) => (l % 4 === 2 ? 8 : l % 4 === 0 ? -3 : 0), strum: 1, bar1: null }),
  Comp: Object.freeze({ tight: 0.9, len: 0.95, acc: (l, c) => (bassHand(c) ? 4 : -4), strum: 1, bar1: Object.freeze({ vel: 5, len: 1.15 }) }),
  Gate: Object.freeze({ tight: 0.25, len: 0.55, acc: (l) => (l % 2 === 0 ? 10 : -10), strum: 1, bar1: null }),
  Skank: Object.freeze({ tight: 0.7, len: 0.6, acc: (l, c) => (c === 'b' ? -4 : l % 4 === 2 ? 6 : 0), strum: 1, bar1: null }),
  Funk: Object.freeze({
    tight: 0.8, len: 0.8, acc: (l, c) => (c === 'g' ? -10 : l % 2 === 1 ? 7 : l % 4 === 0 ? 2 : -2), strum: 1, bar1: null,
  }),
  Strum: Object.freeze({ tight: 1, len: 1.15, acc: (l, c) => (c === 'U' ? -6 : 2), strum: 1.5, bar1: null }),
  Keys: Object.freeze({ tight: 1, len: 1.1, acc: () => -2, strum: 1, bar1: Object.freeze({ vel: 8, len: 1.3 }) }),
});

/** Velocity offsets of the letters; other letters 0. */
export const LETTER_ACCENT = Object.freeze({ X: 16, B: 10, D: 8, x: 0, b: 0, t: -4, U: -14, g: -36 });

/** Second words of chord-rhythm names. */
export const RNAME_B = Object.freeze(['Chop', 'Groove', 'Pocket', 'Push', 'Swing', 'Motion', 'Bounce', 'Lift', 'Drive', 'Sway']);

/** Feels a chord rhythm may have, in the order of their weights. */
export const RFEELS = Object.freeze(['straight', 'shuffle', 'triplet']);
