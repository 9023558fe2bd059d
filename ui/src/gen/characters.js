// The five Characters and the tables that give each its playing habits.

/** Character names; the order matters wherever one is drawn or listed. */
export const CHAR_NAMES = Object.freeze(['Pulse', 'Flow', 'Bounce', 'Broken', 'Wild']);

const row = (desc, dens, rest, odd, contours, accent, push, ghost, jump, pass, space) =>
  Object.freeze({ desc, dens: Object.freeze(dens), rest, odd, contours: Object.freeze(contours), accent, push, ghost, jump, pass, space });

/**
 * dens: hit density [at Energy 0, at Energy 1]; rest, odd: tendencies;
 * contours: classic cell shapes; accent: "beat", "off" or "group"; push:
 * timing lean in ticks (negative = early); ghost, jump, pass: tendencies;
 * space: Broken only.
 */
export const CHAR = Object.freeze({
  Pulse: row('Steady drive with accents on the beat. Hypnotic house energy.',
    [0.7, 1], 0.05, 0.12, ['up', 'updown', 'pedal', 'zigzag'], 'beat', 0, 0.03, 0.18, 0, false),
  Flow: row('Long, overlapping notes and wide rolling patterns. Smooth and lush.',
    [0.6, 0.9], 0.08, 0.1, ['arch', 'updown', 'wave', 'down'], 'beat', 5, 0, 0.28, 0.03, false),
  Bounce: row('Off-beat pushes and short notes. Funky and syncopated.',
    [0.5, 0.82], 0.15, 0.22, ['zigzag', 'pedal', 'up', 'random'], 'off', -4, 0.16, 0.22, 0.02, false),
  Broken: row('Space first: 3-3-2 rhythms, gaps and broken 3rds that still lock to the grid.',
    [0.2, 0.42], 0.4, 0.7, ['random', 'pedal', 'zigzag', 'down'], 'group', 0, 0.1, 0.3, 0.04, true),
  Wild: row('Skips, octave pairs, outside-in orders and cross-rhythms. The most surprising.',
    [0.45, 0.95], 0.12, 0.5, ['random', 'zigzag', 'arch', 'up'], 'group', 0, 0.08, 0.55, 0.12, false),
});

/** The Character's row, Pulse's for an unknown name. */
export function charOf(name) {
  return Object.prototype.hasOwnProperty.call(CHAR, name) ? CHAR[name] : CHAR.Pulse;
}

/** Feels and their labels, in key order. */
export const FEEL_N = Object.freeze({
  straight: 'Straight',
  half: 'Half-time',
  double: 'Double-time',
  dotted: 'Dotted',
  triplet: 'Triplet',
  shuffle: 'Shuffle',
  mix: 'Mixed',
});

/** Feel weights per Character; each row's key order drives the weighted pick. */
export const FEEL_W = Object.freeze({
  Pulse: Object.freeze({ straight: 5, double: 2, dotted: 2, half: 1, shuffle: 1, mix: 1, triplet: 0.5 }),
  Flow: Object.freeze({ straight: 4, half: 3, triplet: 2, mix: 1.5, dotted: 1 }),
  Bounce: Object.freeze({ straight: 3, shuffle: 3, dotted: 2.5, double: 1, triplet: 1 }),
  Broken: Object.freeze({ straight: 3, triplet: 2.5, dotted: 2, half: 1.5, mix: 1 }),
  Wild: Object.freeze({ straight: 2, double: 2, triplet: 2, mix: 2, dotted: 1.5, shuffle: 1 }),
});

/**
 * A player's repeatable tendencies: swing [low, high] as fractions of a step
 * for the off-sixteenths, and ant, the chance a phrase anticipates the next
 * chord on a bar's last step.
 */
export const GROOVE = Object.freeze({
  Pulse: Object.freeze({ swing: Object.freeze([0.04, 0.13]), ant: 0.15 }),
  Flow: Object.freeze({ swing: Object.freeze([0, 0.07]), ant: 0.35 }),
  Bounce: Object.freeze({ swing: Object.freeze([0.12, 0.27]), ant: 0.5 }),
  Broken: Object.freeze({ swing: Object.freeze([0.05, 0.18]), ant: 0.25 }),
  Wild: Object.freeze({ swing: Object.freeze([0, 0.2]), ant: 0.4 }),
});

/** Velocity offset per bar of a phrase: settle, answer, lift in bar 7, breathe in bar 8. */
export const DYN = Object.freeze([0, -4, 2, -2, 3, 0, 6, -3]);
