// Names of the MIDI files and archives the page hands out. A name is made
// from the card's number, its idea's name, its label and the tempo; every
// part loses the characters no file name may hold ("/", "\", ":" and control
// characters) before the editor cleans the whole name once more.

export const PRODUCT = 'Tarovin';

/** Text safe as part of a file name: no path separators, no colon, no control characters. */
export function cleanPart(text) {
  // eslint-disable-next-line no-control-regex
  return String(text ?? '').replace(/[/\\:\u0000-\u001f\u007f]/g, '');
}

/** A name with every run of white space as one "-". */
export const dashed = (text) => cleanPart(text).trim().replace(/\s+/g, '-');

/** The kind prefix of a card's file. */
export function kindPrefix(g) {
  if (g && g.kind === 'rhythm') return 'Chords_';
  if (g && g.kind === 'mix') return 'ArpChords_';
  return '';
}

/** The label of a card's file: its Character, a chord rhythm's style or player, "<Character>+<player>" for Arp + Chords. */
export function fileLabel(g) {
  if (!g || typeof g !== 'object') return '';
  if (g.kind === 'rhythm') return String(g.genre || g.style || '');
  if (g.kind === 'mix') {
    const a = g.a && typeof g.a === 'object' ? g.a : {};
    const c = g.c && typeof g.c === 'object' ? g.c : {};
    return `${a.char || 'Pulse'}+${c.style || 'Stabs'}`;
  }
  return String(g.char || '');
}

const bpmOf = (bpm) => (Number.isFinite(Number(bpm)) ? Math.round(Number(bpm)) : 120);

/**
 * Card i's file name. `startBar` is the bar a capture on the host's clock
 * started at (the file says so when it is past bar 1), else 0.
 */
export function cardFileName(i, g, bpm, startBar = 0) {
  const name = dashed(g && g.name ? g.name : '') || 'idea';
  const label = dashed(fileLabel(g));
  const bar = Number(startBar) > 1 ? `_bar${Math.round(Number(startBar))}` : '';
  return `${PRODUCT}_${kindPrefix(g)}${i + 1}_${name}_${label}_${bpmOf(bpm)}bpm${bar}.mid`;
}

/** A card file's MIDI track name. */
export const cardTrackName = (g) => `${PRODUCT} ${cleanPart(g && g.name ? g.name : '')}`.trim();

/** The archive of several hearted cards. */
export const heartedZipName = (n) => `${PRODUCT}_hearted_${n}_ideas.zip`;

/** The archive name that goes with one file: its ".mid" ending becomes ".zip". */
export const zipNameFor = (name) => String(name).replace(/\.mid$/i, '') + '.zip';

/** The blind test archive. */
export const blindZipName = (bpm) => `${PRODUCT}_blind_test_${bpmOf(bpm)}bpm.zip`;

/** The blind test's file for test n (1-based). */
export const testFileName = (n) => `Test_${String(n).padStart(2, '0')}.mid`;

/** A Loved idea's "Original" file, at the item's own tempo ("idea" when it has no name). */
export const lovedFileName = (name, bpm) => `${PRODUCT}_Loved_${dashed(name) || 'idea'}_${bpmOf(bpm)}bpm.mid`;

const ideaPart = (g) => dashed(g && g.name ? g.name : '') || 'idea';
const cardPrefix = (i, g) => `${PRODUCT}_${kindPrefix(g)}${i + 1}_${ideaPart(g)}`;

/** The file of card i's section `label` ("Chorus"). */
export const secFileName = (i, g, label, bpm) => `${cardPrefix(i, g)}_${dashed(label)}_${bpmOf(bpm)}bpm.mid`;

/** The file of card i's whole song. */
export const songFileName = (i, g, bpm) => `${cardPrefix(i, g)}_Song_${bpmOf(bpm)}bpm.mid`;

/** The file of one song part: its section and its length as the song row writes it ("8bars"). */
export const songPartFileName = (i, g, label, len, bpm) => `${cardPrefix(i, g)}_${dashed(label)}-${cleanPart(len).replace(/\s+/g, '')}_${bpmOf(bpm)}bpm.mid`;

/** The archive of a card's song with its sections. */
export const songZipName = (i, g) => `${PRODUCT}_${i + 1}_${ideaPart(g)}_Song.zip`;

/** The MIDI track name of a section's file. */
export const secTrackName = (g, label) => `${cardTrackName(g)} ${cleanPart(label)}`;

/** The MIDI track name of a song's file (whole or one part). */
export const songTrackName = (g) => `${cardTrackName(g)} Song`;
