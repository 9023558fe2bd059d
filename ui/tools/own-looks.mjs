// The page's own looks as key colours, and how their full token sets are
// derived from them (used by write-own-looks.mjs).

/** Each look: id, scheme, bg, panel, text, accent, cool and its own extras. */
export const LOOKS = [
  { id: 'night', scheme: 'dark', bg: '#0B0F14', panel: '#1F2937', text: '#E6E1D4', accent: '#F5B14C', cool: '#4FC3F7',
    set: { bg1: '#141B24', panel2: '#18212D', line: '#2D3748', faint: '#3A414C', muted: '#9AA3B2', lcd: '#070A0E',
      'lcd-fg': '#F5B14C', 'on-warm': '#1a1206' } },
  { id: 'clean', scheme: 'light', bg: '#F2F2F0', panel: '#FFFFFF', text: '#18181A', accent: '#1D5FA8', cool: '#1D5FA8',
    glow: 0.01, clean: true,
    set: { bg1: '#E6E6E2', panel2: '#F7F7F5', line: '#D8D8D4', faint: '#E4E4E0', lcd: '#18181A', 'lcd-fg': '#F2F2F0',
      purple: '#7C3AED', ok: '#2E8B57', err: '#C0392B' } },
  { id: 'clean-dark', scheme: 'dark', bg: '#141820', panel: '#1E2430', text: '#ECECEA', accent: '#6FA8F0', cool: '#6FA8F0',
    glow: 0.01, clean: true, set: { lcd: '#0C0F14' } },
  { id: 'aurora', scheme: 'dark', bg: '#060812', panel: '#141a2e', text: '#ECEEF5', accent: '#F8A153', cool: '#19CEF4',
    set: { purple: '#C02FE0', 'note-mode': 'aurora', ng1: '#19CEF4', ng2: '#C02FE0', ng3: '#F8A153' } },
  { id: 'studio', scheme: 'dark', bg: '#0B0F14', panel: '#1F2937', text: '#E6E1D4', accent: '#F5B14C', cool: '#4FC3F7',
    set: { bg1: '#141B24', panel2: '#18212D', line: '#2D3748', faint: '#3A414C', muted: '#9AA3B2', lcd: '#070A0E',
      'lcd-fg': '#F5B14C', 'on-warm': '#1a1206', 'note-mode': 'led' } },
  { id: 'ember', scheme: 'dark', bg: '#0F0D0C', panel: '#24201C', text: '#F1E7D7', accent: '#FF9A2E', cool: '#FFD27A' },
  { id: 'nexus', scheme: 'light', bg: '#E9EDF7', panel: '#FFFFFF', text: '#1E293B', accent: '#7C3AED', cool: '#2563EB',
    glow: 0.45 },
  { id: 'sv-night', scheme: 'dark', bg: '#0B0F14', panel: '#242D3E', text: '#E7EAF3', accent: '#A78BFA', cool: '#60A5FA' },
  { id: 'sv-ember', scheme: 'dark', bg: '#100D0B', panel: '#2D241D', text: '#F5ECE1', accent: '#FF8A1F', cool: '#FFC14A' },
  { id: 'day', scheme: 'light', bg: '#E8ECF3', panel: '#FFFFFF', text: '#18202F', accent: '#7C5CE6', cool: '#2F7BEA',
    plugGlow: 0.15 },
  { id: 'duskvane', scheme: 'dark', bg: '#050810', panel: '#172B4A', text: '#E7E7E5', accent: '#19CEF4', cool: '#C02FE0' },
  { id: 'duskvane-light', scheme: 'light', bg: '#F4F4F4', panel: '#FAFAF9', text: '#1A1A1B', accent: '#B4602C',
    cool: '#383738', plugGlow: 0.15 },
  { id: 'future', scheme: 'dark', bg: '#020306', panel: '#101826', text: '#E6FBFF', accent: '#00F0FF', cool: '#B4FF39' },
  { id: 'titanium', scheme: 'dark', bg: '#141518', panel: '#2E3138', text: '#E9EDF0', accent: '#D4BC98', cool: '#B0B5BC' },
  { id: 'sampler', scheme: 'dark', bg: '#121312', panel: '#2C302C', text: '#E5DED4', accent: '#DDA34C', cool: '#9DCBA8' },
  { id: 'chrome', scheme: 'dark', bg: '#0D0D15', panel: '#242638', text: '#E8ECF8', accent: '#7568E3', cool: '#67CCD8' },
  { id: 'whitelab', scheme: 'light', bg: '#ECEEEB', panel: '#F8F9F7', text: '#222A3D', accent: '#4A63DB', cool: '#E27A69',
    plugGlow: 0.15 },
  { id: 'emerald', scheme: 'dark', bg: '#0D1111', panel: '#22302B', text: '#EDE3D2', accent: '#67BE98', cool: '#A99161' },
  { id: 'brutalist', scheme: 'light', bg: '#ECE5D8', panel: '#F7F2E8', text: '#16161A', accent: '#EF6744', cool: '#4A7DF7',
    plugGlow: 0.15, set: { line: '#16161A' } },
  { id: 'vaporwave', scheme: 'dark', bg: '#1A1030', panel: '#36245E', text: '#FCEFFF', accent: '#FF8AD8', cool: '#6EF3E1' },
  { id: 'tape', scheme: 'dark', bg: '#1B140F', panel: '#3A2A1E', text: '#F3E6CF', accent: '#E9B872', cool: '#C8553D' },
  { id: 'contrast', scheme: 'dark', bg: '#000000', panel: '#1F1F1F', text: '#FFFFFF', accent: '#FFE600', cool: '#00E5FF',
    glow: 0, set: { muted: '#FFFFFF', line: '#8A8A8A', faint: '#5A5A5A', lcd: '#000000', 'lcd-fg': '#FFE600', ok: '#5CFF8F',
      err: '#FF6B6B', purple: '#D6B4FF' } },
];

// ---- colour arithmetic (sRGB) -------------------------------------------------------

export function rgb(hex) {
  const h = hex.replace('#', '');
  return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16));
}
const hex = (c) => `#${c.map((v) => Math.round(Math.min(255, Math.max(0, v))).toString(16).padStart(2, '0')).join('').toUpperCase()}`;
export const mix = (a, b, t) => hex(rgb(a).map((v, i) => v + (rgb(b)[i] - v) * t));

export function luminance(c) {
  const [r, g, b] = rgb(c).map((v) => {
    const s = v / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
export function contrast(a, b) {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

const INK = 4.8;
// A little over the rule, so rounding in the browser never drops under it.
const AIM = 4.9;

/** The colour moved towards `to` (in 2 % steps) until it reads on every surface. */
export function inkOn(colour, surfaces, to) {
  for (let t = 0; t <= 1.0001; t += 0.02) {
    const c = mix(colour, to, t);
    if (surfaces.every((s) => contrast(c, s) >= AIM)) return c;
  }
  return to;
}

const DARK_SET = { purple: '#B388FF', ok: '#7EE0A4', err: '#FF6B6B' };
const LIGHT_SET = { purple: '#7C3AED', ok: '#1E8A4F', err: '#C0392B' };
const DARK_KEYS = { 'key-w1': '#F3EFE6', 'key-w2': '#D8D2C6', 'key-b1': '#2A2F37', 'key-b2': '#0C0E12', 'key-line': '#8F897E',
  'key-label': '#7a746a' };
const LIGHT_KEYS = { 'key-w1': '#FFFFFF', 'key-w2': '#E9E9EC', 'key-b1': '#3A3D44', 'key-b2': '#1B1D22', 'key-line': '#C9C9CF',
  'key-label': '#6B6B70' };

/** The glow in the plug-in window: a look's own, else a calmer one than in a browser. */
export const plugGlow = (look) => look.glow ?? look.plugGlow ?? 0.25;

/** The full token set of a look. */
export function tokensOf(look) {
  const dark = look.scheme === 'dark';
  const s = look.set || {};
  const base = dark ? DARK_SET : LIGHT_SET;
  const t = {
    bg0: look.bg,
    bg1: s.bg1 || (dark ? mix(look.bg, look.panel, 0.45) : mix(look.bg, look.text, 0.05)),
    panel: look.panel,
    panel2: s.panel2 || (dark ? mix(look.bg, look.panel, 0.72) : mix(look.panel, look.bg, 0.5)),
    line: s.line || mix(look.panel, look.text, dark ? 0.14 : 0.16),
    faint: s.faint || mix(look.panel, look.text, dark ? 0.2 : 0.09),
    fg: look.text,
    muted: s.muted || mix(look.text, look.bg, 0.38),
    lcd: s.lcd || (dark ? mix(look.bg, '#000000', 0.45) : mix(look.text, '#000000', 0.2)),
    'lcd-fg': s['lcd-fg'] || look.accent,
    warm: look.accent,
    cool: look.cool,
    purple: s.purple || base.purple,
    ok: s.ok || base.ok,
    err: s.err || base.err,
  };
  const surfaces = [t.bg0, t.bg1, t.panel, t.panel2];
  // Text of the look sits on every surface: the muted text is mended too.
  t.muted = inkOn(t.muted, surfaces, look.text);
  t['lcd-fg'] = inkOn(t['lcd-fg'], [t.lcd], dark ? '#FFFFFF' : '#FFFFFF');
  t['on-warm'] = s['on-warm'] || (contrast('#FFFFFF', t.warm) >= contrast('#111111', t.warm) ? '#FFFFFF' : '#111111');
  t['warm-ink'] = inkOn(t.warm, surfaces, look.text);
  t['warm-fill'] = inkOn(t.warm, ['#FFFFFF'], '#000000');
  const chars = { pulse: t.warm, flow: t.cool, bounce: t.ok, broken: t.purple, wild: t.err };
  for (const [k, v] of Object.entries(chars)) t[`c-${k}`] = v;
  for (const [k, v] of Object.entries(chars)) t[`c-${k}-ink`] = inkOn(v, surfaces, look.text);
  t.hi = dark ? 'rgba(255,255,255,.05)' : 'rgba(255,255,255,.7)';
  t.shade = dark ? 'rgba(0,0,0,.45)' : 'rgba(0,0,0,.12)';
  Object.assign(t, dark ? DARK_KEYS : LIGHT_KEYS);
  t['note-mode'] = s['note-mode'] || 'solid';
  t.ng1 = s.ng1 || t.cool;
  t.ng2 = s.ng2 || t.purple;
  t.ng3 = s.ng3 || t.warm;
  t.glow = String(look.glow ?? 1);
  if (look.clean) {
    Object.assign(t, dark
      ? { 'cl-shadow': '0 1px 2px rgba(0,0,0,.5), 0 0 0 1px rgba(255,255,255,.04)', 'cl-seg': '#262D3A', 'cl-seg-on': '#323B4C',
        'cl-chip': '#262D3A', 'cl-knobA': '#3A4252', 'cl-knobB': '#262D3A' }
      : { 'cl-shadow': '0 1px 2px rgba(0,0,0,.08), 0 0 0 1px rgba(0,0,0,.04)', 'cl-seg': '#ECECE9', 'cl-seg-on': '#FFFFFF',
        'cl-chip': '#F4F4F2', 'cl-knobA': '#FFFFFF', 'cl-knobB': '#E4E4E0' });
    t['cl-btn'] = t['warm-fill'];
    t['cl-btn-ink'] = '#FFFFFF';
  }
  return t;
}
