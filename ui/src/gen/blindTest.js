// The blind test pack: two new arp ideas per Character, shuffled so the
// listener cannot tell which is which, and an answer key to open after
// listening.

import { CHAR_NAMES } from './characters.js';
import { noteOrder } from './rollMath.js';

export const PER_CHAR = 2;

/** Fisher-Yates from the last position down; `random` gives numbers in [0, 1). */
export function shuffle(list, random = Math.random) {
  const out = list.slice();
  for (let i = out.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

/** The Characters of the pack in table order, each twice. */
export const packChars = () => CHAR_NAMES.flatMap((c) => Array(PER_CHAR).fill(c));

/** What kind of idea a test is: "<note order> / <mask key>", "<n>-step loop" or "cell <n>". */
export function testShape(g) {
  if (g && g.sq && typeof g.sq === 'object') return `${noteOrder(g) || 'Pattern'} / ${g.sq.mask || ''}`;
  if (g && g.phase && Number(g.L) > 0) return `${Math.trunc(Number(g.L))}-step loop`;
  return `cell ${Math.trunc(Number(g && g.L) || 0)}`;
}

const pct = (x) => Math.round((Number(x) || 0) * 100);

/**
 * The answer key's text. tests: [{ g, feel }] in the shuffled order;
 * chords: the chord names; bpm, energy, human, surprise as set now.
 */
export function answerKey({ tests, chords, bpm, energy, human, surprise }) {
  const lines = [
    'Tarovin blind test — answer key (open after listening)',
    `Chords: ${chords.join(' ')}   BPM: ${bpm}`,
    `Energy ${pct(energy)}%  Human ${pct(human)}%  Surprise ${pct(surprise)}%`,
    '',
    ...tests.map((t, k) => `Test_${String(k + 1).padStart(2, '0')}  ${String(t.g.char).padEnd(7)} ${String(t.feel).padEnd(11)} ${testShape(t.g)}`),
    '',
    'How to judge: same synth, same chords, rate each 1-5. Worth keeping = 4 or 5. Target: at least 3 of 10.',
  ];
  return lines.join('\n');
}
