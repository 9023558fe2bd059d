// The music styles of the Arp page. Choosing one sets the Character and the
// knobs; new ideas made in it prefer its note orders and rhythms.

const style = (char, e, h, s, range, rate, pats, masks, desc, extra = {}) =>
  Object.freeze({ char, e, h, s, range, rate, pats: Object.freeze(pats.split(' ')), masks: Object.freeze(masks.split(' ')), desc, ...extra });

/** Styles by key, in menu order. Trance / EDM alone sets the octave-answer chance. */
export const ARP_GENRE = Object.freeze({
  'Pop': style('Flow', 0.45, 0.6, 0.35, 2, 'auto', 'fold arch alberti updown pluck', 'eighths after1 full tres8',
    'Pop: soft 8th-note piano and pluck arps that leave room for the vocal.'),
  'Piano ballad': style('Flow', 0.3, 0.7, 0.3, 3, 'half', 'ballad arch updown8 alberti', 'full eighths',
    'Ballad: wide, slow broken chords that ring.'),
  'R&B': style('Bounce', 0.45, 0.75, 0.45, 2, 'shuffle', 'rock chime fold twice', 'push offbeat answer tres2',
    'R&B: laid-back, swung figures with pushes and space.'),
  'Neo-soul': style('Broken', 0.4, 0.85, 0.55, 2, 'shuffle', 'broken3 ballad hold converge', 'lead answer sparse tres',
    'Neo-soul: lazy broken 3rds and late, sparse answers.'),
  'Gospel': style('Flow', 0.6, 0.7, 0.5, 3, 'shuffle', 'ripple roll updown8 alberti', 'full after1 tres8 lilt',
    'Gospel: rolling, busy runs across the chord.'),
  'House': style('Pulse', 0.7, 0.45, 0.3, 2, '120', 'pulse drop rock chime octave', 'offbeat gate tres8 eighths ghost',
    'House: off-beat stabs, gated 16ths and 3-3-2 organ riffs.'),
  'UK garage': style('Bounce', 0.6, 0.6, 0.45, 2, 'shuffle', 'twice chime octave pluck', 'push tres2 offbeat pairs',
    'UK garage: swung, skippy plucks that dodge the downbeat.'),
  'Trance / EDM': style('Pulse', 0.85, 0.3, 0.35, 3, 'double', 'up updown octave drop climb', 'full full full gallop gate',
    'Trance and EDM: driving 16th arps, gallops and gates.', { w: 0.75 }),
  'Funk': style('Bounce', 0.65, 0.7, 0.45, 2, 'shuffle', 'rock pulse twice pluck', 'push off ghost tres2',
    'Funk: tight 16th chops with ghost notes.'),
  'Disco': style('Pulse', 0.7, 0.5, 0.3, 3, '120', 'octave rock up updown', 'eighths offbeat full gallop',
    'Disco: octave 8ths and off-beat strings.'),
  'Reggae': style('Bounce', 0.4, 0.6, 0.3, 2, 'auto', 'pulse rock chime', 'offbeat twofour answer',
    'Reggae: short off-beat chops on the and.'),
  'Afrobeats': style('Bounce', 0.6, 0.65, 0.4, 2, 'auto', 'twice pluck chime rock', 'tres8 tres2 answer push',
    'Afrobeats: 3-3-2 plucks and bouncing answers.'),
  'Dancehall': style('Broken', 0.55, 0.55, 0.4, 2, 'auto', 'pedal chime toppedal twice', 'tres tres2 tres8 lead',
    'Dancehall: dembow 3+3+2 against the beat.'),
  'Latin': style('Bounce', 0.65, 0.6, 0.4, 2, 'auto', 'alberti pedal chime octave', 'tres tres8 push lead',
    'Latin: montuno-style figures on the clave.'),
  'Rock': style('Pulse', 0.6, 0.5, 0.25, 2, '240', 'rock pedal up drop', 'eighths full gallop',
    'Rock: steady 8th-note pedal and power-chord picking.'),
  'Indie / acoustic': style('Flow', 0.5, 0.7, 0.35, 2, 'auto', 'fold arch pluck alberti ballad', 'eighths after1 tres8 run',
    'Indie and acoustic: fingerpicked patterns, open and rolling.'),
  'Lo-fi': style('Flow', 0.35, 0.85, 0.4, 2, 'shuffle', 'arch ballad fold hold', 'lilt swing eighths sparse',
    'Lo-fi: lazy, swung keys with space.'),
  'Ambient / cinematic': style('Flow', 0.2, 0.7, 0.3, 3, 'half', 'updown8 ripple arch climb', 'full eighths',
    'Ambient and cinematic: slow, wide arps that bloom.'),
});

/** Style keys in menu order. */
export const ARP_GENRE_NAMES = Object.freeze(Object.keys(ARP_GENRE));

/** A style's row, or undefined for an unknown key. */
export function genreOf(key) {
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(ARP_GENRE, key) ? ARP_GENRE[key] : undefined;
}

/** The text shown for a style: its description, then "Played by <Character>." */
export function genreText(key) {
  const g = genreOf(key);
  return g ? `${g.desc} Played by ${g.char}.` : '';
}
