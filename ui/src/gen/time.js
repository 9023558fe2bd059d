// The time base: ticks, bars and the step grid. An idea is always 8 bars of
// 4/4 and loops.

export const PPQ = 480;
export const BAR = 1920;
export const BARS = 8;
export const LOOP = BAR * BARS;

/** Step lengths a stored idea may use: eighths, sixteenths and their triplets. */
export const GRID_STEPS = Object.freeze([240, 120, 160, 80]);
/** Playback speeds an idea may carry. */
export const SPEEDS = Object.freeze([0.5, 1, 2]);

/**
 * Metric weight of the step with index `local` within its bar: 1 on the bar
 * line, 0.85 on beat 3, 0.7 on beats 2 and 4, 0.5 on off-beat eighths, 0.35
 * on sixteenths, else 0.28.
 */
export function strength(local, stepT) {
  const t = local * stepT;
  if (t % 1920 === 0) return 1;
  if (t % 960 === 0) return 0.85;
  if (t % 480 === 0) return 0.7;
  if (t % 240 === 0) return 0.5;
  if (t % 120 === 0) return 0.35;
  return 0.28;
}

/** A step counts as a strong beat from this strength on. */
export const STRONG = 0.7;
