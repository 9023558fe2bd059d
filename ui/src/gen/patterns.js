// The arp pattern library: note orders, rhythm masks and the per-Character
// numbers that choose among them.

/** Pattern-format version that new patterns carry in sq.v. */
export const SEQ_V = 3;

const pat = (key, label, order, tier) => Object.freeze({ key, label, order: Object.freeze(order), tier });

/**
 * Note orders in table order: key, label, tone indices, tier (0 plain,
 * 1 moving, 2 unusual). The last six are two-note figures.
 */
export const SEQ_PATS = Object.freeze([
  pat('up', 'Up', [0, 1, 2, 3], 0),
  pat('up5', '5-note up', [0, 1, 2, 3, 4], 0),
  pat('down', 'Down', [3, 2, 1, 0], 0),
  pat('updown', 'Up-down', [0, 1, 2, 3, 2, 1], 0),
  pat('updown8', 'Wide up-down', [0, 1, 2, 3, 4, 3, 2, 1], 0),
  pat('alberti', 'Alberti', [0, 2, 1, 2], 0),
  pat('pulse', 'Pulse note', [0, 0, 0, 0], 0),
  pat('tri', '3-note', [0, 1, 2], 0),
  pat('tridown', '3-note down', [2, 1, 0], 0),
  pat('pedal', 'Pedal', [0, 2, 0, 3, 0, 2, 0, 4], 1),
  pat('toppedal', 'Top pedal', [4, 2, 4, 1, 4, 2, 4, 3], 1),
  pat('chime', 'Chime', [0, 3, 2, 3], 1),
  pat('ripple', 'Ripple', [0, 1, 2, 1, 2, 3, 2, 3], 1),
  pat('octave', 'Octave pairs', [0, 3, 1, 4, 2, 5, 1, 4], 1),
  pat('roll', 'Roll', [0, 2, 3, 2, 1, 2, 3, 2], 1),
  pat('broken3', 'Broken 3rds', [0, 2, 1, 3, 2, 4, 3, 1], 2),
  pat('skip', 'Skips', [0, 2, 4, 1, 3, 5], 2),
  pat('converge', 'Outside-in', [0, 4, 1, 3, 2, 3, 1, 4], 2),
  pat('spiral', 'Spiral', [0, 1, 3, 2, 4, 3, 5, 4], 2),
  pat('fold', 'Fold', [0, 2, 1, 0], 0),
  pat('rock', 'Rocking', [1, 0, 1, 0], 0),
  pat('arch', 'Arch', [0, 1, 2, 1], 0),
  pat('ballad', 'Ballad', [0, 1, 3, 0, 2, 1], 1),
  pat('drop', 'Drop', [3, 3, 2, 0], 0),
  pat('hold', 'Hold & step', [0, 1, 1, 1, 0, 2, 2, 2], 1),
  pat('twice', 'Doubles', [0, 0, 2, 2, 1, 1, 2, 2], 1),
  pat('climb', 'Climb', [0, 1, 2, 3, 3, 0], 1),
  pat('pluck', 'Pluck run', [0, 0, 1, 2, 3, 0], 1),
  pat('sway', 'Sway (2 notes)', [0, 1, 0, 1], 0),
  pat('duo', 'Root-fifth', [0, 2, 0, 2], 0),
  pat('lean', 'Lean (2 notes)', [2, 1, 2, 1], 0),
  pat('swap', 'Swap (2 notes)', [1, 2, 1, 2], 0),
  pat('twostep', 'Two-step', [0, 2, 0, 2, 1, 2, 1, 2], 1),
  pat('rockback', 'Rock back', [2, 0, 2, 0, 1, 0, 1, 0], 1),
]);

const PAT_BY_KEY = new Map(SEQ_PATS.map((p) => [p.key, p]));

/** Order labels by key. */
export const SEQ_N = Object.freeze(Object.fromEntries(SEQ_PATS.map((p) => [p.key, p.label])));

/** The note order of a key, or undefined. */
export function patOf(key) {
  return PAT_BY_KEY.get(key);
}

/** An order is odd when its length is not a multiple of 4: it crosses the beat. */
export function isOddPat(p) {
  return p.order.length % 4 !== 0;
}

/** Highest tone index of an order. */
export function patTop(p) {
  // The table's orders are frozen: their tops are worked out once.
  if (!Object.isFrozen(p.order)) return Math.max(...p.order);
  let top = tops.get(p.order);
  if (top === undefined) tops.set(p.order, (top = Math.max(...p.order)));
  return top;
}
const tops = new WeakMap();

/**
 * An order fits a range when its highest index is at most 3 * range + 2; an
 * order reaching past 3 * range + 1 has its top notes folded down three tones
 * when its cell is laid out, so at range 1 the octave pairs and the spiral
 * still fit (folded).
 */
export function patFits(p, range) {
  return patTop(p) <= 3 * range + 2;
}

/** The orders each Character draws from, in draw order. */
export const SEQ_CHAR = Object.freeze({
  Pulse: Object.freeze(['up', 'updown', 'alberti', 'pulse', 'pedal', 'octave', 'chime', 'down', 'fold', 'rock', 'drop', 'hold']),
  Flow: Object.freeze(['updown8', 'ripple', 'broken3', 'up5', 'converge', 'alberti', 'roll', 'updown', 'fold', 'arch', 'ballad', 'climb']),
  Bounce: Object.freeze(['pedal', 'octave', 'chime', 'alberti', 'pulse', 'toppedal', 'roll', 'rock', 'fold', 'twice', 'pluck', 'drop']),
  Broken: Object.freeze(['broken3', 'skip', 'toppedal', 'pedal', 'converge', 'chime', 'ballad', 'climb', 'hold']),
  Wild: Object.freeze(['skip', 'converge', 'octave', 'broken3', 'spiral', 'up5', 'ripple', 'twice']),
});

/**
 * Rhythm masks per steps a bar, one character a step: "x" note, "g" ghost,
 * "." rest. Kept as a list of [steps, masks] because the order of the grids
 * and of the masks within each grid is part of the table.
 */
export const SEQ_MASK = Object.freeze([
  [16, Object.freeze({
    full: 'xxxxxxxxxxxxxxxx',
    dot: 'x..x..x..x..x..x',
    gallop: 'x.xxx.xxx.xxx.xx',
    gate: 'xx.xxx.xxx.xxx.x',
    push: 'x.xx.xx.x.xx.xx.',
    tres: 'x..x..x.x..x..x.',
    tres2: 'x.gx.gx.x.gx.gx.',
    ghost: 'xgxgxgxgxgxgxgxg',
    sparse: 'x..x..x...x..x..',
    off: 'x.x.xxx.x.x.xxx.',
    twofour: '....x.x.....x.x.',
    after1: '..x.x.x.x.x.x.x.',
    pairs: '...xx.xx...xx.xx',
    run: '..xxxxxx..xxxxxx',
    tres8: 'x..x..x.x.x.x.x.',
    eighths: 'x.x.x.x.x.x.x.x.',
    offbeat: '..x...x...x...x.',
    answer: '..x.x.x...x.x.x.',
    pickup: 'x.x.x.x.x...x.xx',
    lead: 'x..x..x...x.x.x.',
  })],
  [8, Object.freeze({
    full: 'xxxxxxxx',
    tres: 'x..x..x.',
    gate: 'xx.xxx.x',
    skip: 'x.xxx.xx',
    push: 'x.xx.xx.',
    rest3: 'x.xx.x..',
    lope: 'x..x.x.x',
    call: 'x.x..xx.',
    strum8: 'x.x.x..x',
    offb8: '.x.x.x.x',
  })],
  [12, Object.freeze({
    full: 'xxxxxxxxxxxx',
    lilt: 'x.xx.xx.xx.x',
    swing: 'xx.xx.xx.xx.',
    sparse: 'x..x.xx..x.x',
  })],
  [24, Object.freeze({
    full: 'x'.repeat(24),
    lilt: 'xx.xx.xx.xx.xx.xx.xx.xx.',
    gate: 'xxxx.xxxx.xxxx.xxxx.xx.x',
  })],
]);

/** The mask table of a grid, or undefined when the grid has none. */
export function maskTableFor(spb) {
  // A plain walk: every cell asks, several times over.
  for (const entry of SEQ_MASK) if (entry[0] === spb) return entry[1];
  return undefined;
}

/** Whether a rhythm exists on a grid. */
export function maskExists(spb, name) {
  const table = maskTableFor(spb);
  return !!table && Object.prototype.hasOwnProperty.call(table, name);
}

/** The rhythms each Character draws from (a repeated key weighs double). */
export const SEQ_MCHAR = Object.freeze({
  Pulse: Object.freeze(['full', 'full', 'gallop', 'gate', 'ghost', 'after1', 'tres8', 'eighths']),
  Flow: Object.freeze(['full', 'full', 'lilt', 'swing', 'after1', 'run', 'eighths']),
  Bounce: Object.freeze(['push', 'off', 'tres2', 'ghost', 'gate', 'pairs', 'twofour', 'offbeat', 'answer', 'tres8']),
  Broken: Object.freeze(['tres', 'sparse', 'tres2', 'push', 'skip', 'twofour', 'pairs', 'lead', 'answer']),
  Wild: Object.freeze(['full', 'gallop', 'gate', 'tres', 'push', 'tres8', 'pickup', 'lead']),
});

/** Rhythms that leave the downbeat to the bass: step 0 is not forced on. */
export const SEQ_LEAVE1 = Object.freeze(['twofour', 'after1', 'pairs', 'run', 'offbeat', 'answer']);

/** Legato factor per Character. */
export const SEQ_LEG = Object.freeze({ Pulse: 0.6, Flow: 1.2, Bounce: 0.4, Broken: 0.7, Wild: 0.65 });
/** Chance of a riff per Character. */
export const SEQ_RIFF = Object.freeze({ Pulse: 0.35, Flow: 0.2, Bounce: 0.55, Broken: 0.5, Wild: 0.5 });
/** Chance of counting four chord tones per Character. */
export const SEQ_C4 = Object.freeze({ Pulse: 0.55, Flow: 0.7, Bounce: 0.5, Broken: 0.7, Wild: 0.6 });
/** Chance of the octave answer per Character. */
export const SEQ_W = Object.freeze({ Pulse: 0.5, Flow: 0.45, Bounce: 0.3, Broken: 0.35, Wild: 0.5 });

/** Phrase dynamic of arp patterns per bar: a background part stays level. */
export const SEQ_DYN = Object.freeze([0, -2, 1, -1, 1, 0, 2, -2]);

/** Variations a pattern draws from over its 8 bars. */
export const SEQ_VARY = Object.freeze(['lift', 'top', 'octave', 'turn', 'breath']);
