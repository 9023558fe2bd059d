/* The maker's shared looks: ten looks every Duskvane plug-in can wear, the choice
   remembered per plug-in and optionally for all of them, a look picker, look-aware
   knobs and scenes. A classic script with two globals, DvnLooksData and DvnLooks;
   the stylesheet duskvane-looks.css is written from the same data (cssText). */
(function (global) {
  'use strict';

  var DvnLooksData = {
    version: '1.2.0',
    looks: [
    {"id": "organic-flow", "scene": "bubble", "name": "Organic Flow", "mood": "Fluid, soft and airy", "theme": "light", "logo": "14", "knob": "pearl", "panel": "frosted", "texture": "flow", "radius": 18, "depth": 0.6, "glow": 0.35, "layout": "knobs", "bg": "#EEF0F8", "bgGrad": ["#F7F5FC", "#E3EAF8", "#EFE6F7"], "surface": "#FFFFFFC4", "surface2": "#FFFFFFE6", "border": "#D6DAEA", "text": "#262A44", "textDim": "#494D65", "accent": "#2E68DB", "accent2": "#8B62F2", "accent3": "#E0559F", "accentText": "#FFFFFF", "grad": ["#4FB0FF", "#7C83FF", "#B67BFF", "#FF86C8"], "knobBody": ["#FFFFFF", "#E7E9F2"], "knobTrack": "#DADDEA", "ok": "#1E9E6A", "warn": "#B86A00", "danger": "#D23B4B", "accentInk": "#214A9B", "accent2Ink": "#583E98", "accent3Ink": "#82315C", "okInk": "#115A3C", "warnInk": "#744300", "dangerInk": "#8F2833", "onGrad": "#0B0D14"},
    {"id": "spatial", "scene": "particles", "name": "3D Spatial", "mood": "Deep space, depth, futuristic", "theme": "dark", "logo": "12", "knob": "ring", "panel": "glass", "texture": "stars", "radius": 14, "depth": 0.8, "glow": 0.8, "layout": "knobs", "bg": "#04060E", "bgGrad": ["#0B1228", "#03050B", "#060A18"], "surface": "#0B1222E6", "surface2": "#111A30", "border": "#1E2A48", "text": "#E6EEFF", "textDim": "#8D9CC2", "accent": "#22D3FF", "accent2": "#7B5CFF", "accent3": "#C64DFF", "accentText": "#03111A", "grad": ["#22D3FF", "#3C8CFF", "#7B5CFF", "#C64DFF"], "knobBody": ["#1A2238", "#06090F"], "knobTrack": "#1A2540", "ok": "#35D39A", "warn": "#FFB547", "danger": "#FF5C7A", "accentInk": "#22D3FF", "accent2Ink": "#9C85FF", "accent3Ink": "#D06BFF", "okInk": "#35D39A", "warnInk": "#FFB547", "dangerInk": "#FF5F7D", "onGrad": "#03111A"},
    {"id": "hardware", "scene": "spectrum", "name": "Modern Hardware", "mood": "Physical, tactile, premium", "theme": "dark", "logo": "12", "knob": "metal", "panel": "metal", "texture": "brushed", "radius": 10, "depth": 1.0, "glow": 0.6, "layout": "knobs", "bg": "#151618", "bgGrad": ["#2B2C30", "#151618", "#1D1E21"], "surface": "#1C1D20", "surface2": "#0E0F10", "border": "#3A3B40", "text": "#EEE9E2", "textDim": "#A69F96", "accent": "#FF8A2A", "accent2": "#FFB15C", "accent3": "#E2621B", "accentText": "#1A0C00", "grad": ["#E2621B", "#FF8A2A", "#FFB15C", "#FFD9A0"], "knobBody": ["#8A8B90", "#2A2B2F"], "knobTrack": "#2E2F33", "ok": "#6FD08C", "warn": "#FFC24A", "danger": "#FF5A4A", "accentInk": "#FF8A2A", "accent2Ink": "#FFB15C", "accent3Ink": "#E57536", "okInk": "#6FD08C", "warnInk": "#FFC24A", "dangerInk": "#FF5D4E", "onGrad": "#0B0D14"},
    {"id": "minimal-mono", "scene": "layers", "name": "Minimal Mono", "mood": "Clean, focused, professional", "theme": "light", "logo": "14", "knob": "outline", "panel": "flat", "texture": "none", "radius": 12, "depth": 0.15, "glow": 0.0, "layout": "knobs", "bg": "#ECECEC", "bgGrad": ["#F3F3F3", "#E6E6E6", "#ECECEC"], "surface": "#F6F6F6", "surface2": "#FFFFFF", "border": "#CFCFCF", "text": "#141414", "textDim": "#5F5F5F", "accent": "#141414", "accent2": "#5F5F5F", "accent3": "#9A9A9A", "accentText": "#FFFFFF", "grad": ["#141414", "#5F5F5F", "#A8A8A8"], "knobBody": ["#F6F6F6", "#F6F6F6"], "knobTrack": "#D4D4D4", "ok": "#1F7A4D", "warn": "#9A5B00", "danger": "#B3261E", "accentInk": "#141414", "accent2Ink": "#5F5F5F", "accent3Ink": "#666666", "okInk": "#1D7449", "warnInk": "#945700", "dangerInk": "#B3261E", "onGrad": "#FFFFFF"},
    {"id": "dark-glass", "scene": "mountain", "name": "Dark Glass", "mood": "Luxury, modern, cinematic", "theme": "dark", "logo": "12", "knob": "glass", "panel": "glass", "texture": "glow", "radius": 16, "depth": 0.85, "glow": 0.7, "layout": "knobs", "bg": "#090D1A", "bgGrad": ["#151B36", "#070A14", "#0E1328"], "surface": "#121A33CC", "surface2": "#18213E", "border": "#2A3560", "text": "#EAF0FF", "textDim": "#96A2CA", "accent": "#6E7BFF", "accent2": "#A85CFF", "accent3": "#FF5FD2", "accentText": "#090D1A", "grad": ["#4FA8FF", "#6E7BFF", "#A85CFF", "#FF5FD2"], "knobBody": ["#3A4270", "#0C1022"], "knobTrack": "#202A4C", "ok": "#3DDC9A", "warn": "#FFC15C", "danger": "#FF6482", "accentInk": "#8F99FF", "accent2Ink": "#BF88FF", "accent3Ink": "#FF69D5", "okInk": "#3DDC9A", "warnInk": "#FFC15C", "dangerInk": "#FF7590", "onGrad": "#0B0D14"},
    {"id": "geometric-bold", "scene": "quadrant", "name": "Geometric Bold", "mood": "Graphic, sharp, distinctive", "theme": "dark", "logo": "12", "knob": "ring", "panel": "solid", "texture": "geometric", "radius": 6, "depth": 0.3, "glow": 0.25, "layout": "knobs", "bg": "#0B0B0C", "bgGrad": ["#121214", "#0B0B0C", "#0B0B0C"], "surface": "#141416", "surface2": "#1C1C1F", "border": "#2E2E33", "text": "#F2F2F2", "textDim": "#A0A0A8", "accent": "#FF7A2F", "accent2": "#FF4F86", "accent3": "#8A4DFF", "accentText": "#140600", "grad": ["#FF8A2F", "#FF4F86", "#B04DFF", "#7A4DFF"], "knobBody": ["#0B0B0C", "#0B0B0C"], "knobTrack": "#2A2A2F", "ok": "#4BD08A", "warn": "#FFC247", "danger": "#FF4F5E", "accentInk": "#FF7A2F", "accent2Ink": "#FF4F86", "accent3Ink": "#9E6BFF", "okInk": "#4BD08A", "warnInk": "#FFC247", "dangerInk": "#FF4F5E", "onGrad": "#140600"},
    {"id": "holographic", "scene": "crystal", "name": "Holographic", "mood": "Iridescent, high-tech, colourful", "theme": "light", "logo": "14", "knob": "pearl", "panel": "frosted", "texture": "iridescent", "radius": 16, "depth": 0.6, "glow": 0.5, "layout": "knobs", "bg": "#E8E5F6", "bgGrad": ["#CDE6FF", "#F1D7FF", "#FFE2F0", "#D6F4FF"], "surface": "#FFFFFFA6", "surface2": "#FFFFFFD9", "border": "#FFFFFFE6", "text": "#25244A", "textDim": "#414460", "accent": "#4C5BE6", "accent2": "#9E5BF0", "accent3": "#1FA3D6", "accentText": "#FFFFFF", "grad": ["#6FD3FF", "#8C8CFF", "#D38CFF", "#FF9ED8", "#9FF0FF"], "knobBody": ["#FFFFFF", "#DCD6F5"], "knobTrack": "#D8D2EE", "ok": "#13896A", "warn": "#A65F00", "danger": "#C9304A", "accentInk": "#313B96", "accent2Ink": "#573284", "accent3Ink": "#0E4B62", "okInk": "#0B4F3D", "warnInk": "#673B00", "dangerInk": "#831F30", "onGrad": "#0B0D14"},
    {"id": "console", "scene": "ribbons", "name": "Vertical Console", "mood": "Mixer strips, faders first", "theme": "dark", "logo": "12", "knob": "ring", "panel": "solid", "texture": "none", "radius": 12, "depth": 0.7, "glow": 0.75, "layout": "faders", "bg": "#080A12", "bgGrad": ["#10131F", "#080A12", "#0B0E18"], "surface": "#10131F", "surface2": "#0A0C15", "border": "#252A40", "text": "#E6E9F6", "textDim": "#8B91AD", "accent": "#3E8BFF", "accent2": "#8B5CFF", "accent3": "#FF8A2A", "accentText": "#080A12", "grad": ["#2E7BFF", "#8B5CFF", "#C85CFF", "#FF8A2A"], "knobBody": ["#262A3C", "#0A0C14"], "knobTrack": "#1E2236", "ok": "#3DD68C", "warn": "#FFB347", "danger": "#FF5A6E", "accentInk": "#3E8BFF", "accent2Ink": "#8D5FFF", "accent3Ink": "#FF8A2A", "okInk": "#3DD68C", "warnInk": "#FFB347", "dangerInk": "#FF5A6E", "onGrad": "#080A12"},
    {"id": "abstract-art", "scene": "ink", "name": "Abstract Art", "mood": "Bold, expressive, ink and smoke", "theme": "dark", "logo": "12", "knob": "ring", "panel": "glass", "texture": "ink", "radius": 14, "depth": 0.6, "glow": 0.65, "layout": "knobs", "bg": "#07070B", "bgGrad": ["#0E0E16", "#07070B", "#0A0A10"], "surface": "#0E0E14E0", "surface2": "#15151E", "border": "#28283C", "text": "#EEECF6", "textDim": "#9A97B0", "accent": "#5B82FF", "accent2": "#E34CFF", "accent3": "#FF6A7A", "accentText": "#07070B", "grad": ["#3F6BFF", "#7D4DFF", "#E34CFF", "#FF5E8A", "#FF8A5C"], "knobBody": ["#16161F", "#07070B"], "knobTrack": "#22223A", "ok": "#43D69A", "warn": "#FFBE55", "danger": "#FF5A72", "accentInk": "#7294FF", "accent2Ink": "#E65CFF", "accent3Ink": "#FF6A7A", "okInk": "#43D69A", "warnInk": "#FFBE55", "dangerInk": "#FF647A", "onGrad": "#07070B"},
    {"id": "velvet-glow", "scene": "planet", "name": "Velvet Glow", "mood": "Atmospheric violet and magenta glow", "theme": "dark", "logo": "12", "knob": "matte", "panel": "glass", "texture": "aurora", "radius": 14, "depth": 0.8, "glow": 0.8, "layout": "knobs", "bg": "#0B0D12", "bgGrad": ["#1A1D26", "#0B0D12", "#120F1E"], "surface": "#12141BE6", "surface2": "#1A1D26", "border": "#2A2F3E", "text": "#EDEDF4", "textDim": "#9FA6B7", "accent": "#8F7EE8", "accent2": "#FF3EAD", "accent3": "#FF8FD4", "accentText": "#0B0D12", "grad": ["#6F5BFF", "#8F7EE8", "#FF3EAD", "#FF8FD4"], "knobBody": ["#2A2F3E", "#0B0D12"], "knobTrack": "#2A2F3E", "ok": "#3FD69B", "warn": "#FFC060", "danger": "#FF5577", "accentInk": "#A99CED", "accent2Ink": "#FF74C4", "accent3Ink": "#FF8FD4", "okInk": "#3FD69B", "warnInk": "#FFC060", "dangerInk": "#FF7C96", "onGrad": "#0B0D12"},
  ],
  };

  // ---- numbers and colours ------------------------------------------------------

  /* To the nearest, ties to even, on the exact binary value of the double: 0.55 × 0.35
     is stored as 0.19250000000000000444… and so is no tie (0.193), while 16.5 is exact
     and goes to 16. toFixed(100) prints the exact expansion of the values used here. */
  function roundEven(x, decimals) {
    if (!isFinite(x)) return x;
    var neg = x < 0;
    var exact = Math.abs(x).toFixed(100);
    var dot = exact.indexOf('.');
    var keep = exact.slice(0, dot + 1 + decimals).replace('.', '');
    var rest = exact.slice(dot + 1 + decimals);
    var digits = keep.split('').map(Number);
    var up;
    if (rest[0] > '5') up = true;
    else if (rest[0] < '5') up = false;
    else if (/[1-9]/.test(rest.slice(1))) up = true;
    else up = digits[digits.length - 1] % 2 === 1;
    if (up) {
      var i = digits.length - 1;
      while (i >= 0 && digits[i] === 9) digits[i--] = 0;
      if (i < 0) digits.unshift(1);
      else digits[i]++;
    }
    var s = digits.join('');
    var whole = s.slice(0, s.length - decimals) || '0';
    var frac = s.slice(s.length - decimals);
    var v = Number(decimals > 0 ? whole + '.' + frac : whole);
    return neg && v !== 0 ? -v : v;
  }

  function hexRgba(hex) {
    var h = String(hex).replace('#', '');
    var n = function (i) { return parseInt(h.slice(i, i + 2), 16); };
    return { r: n(0), g: n(2), b: n(4), a: h.length >= 8 ? n(6) / 255 : 1 };
  }

  function rgba(hex, alpha) {
    var c = hexRgba(hex);
    return 'rgba(' + c.r + ',' + c.g + ',' + c.b + ',' + alpha + ')';
  }

  /* A colour as written in the tokens: plain hex, or rgba() with three decimals of alpha. */
  function colour(hex) {
    var c = hexRgba(hex);
    if (String(hex).replace('#', '').length < 8) return hex;
    return 'rgba(' + c.r + ',' + c.g + ',' + c.b + ',' + roundEven(c.a, 3).toFixed(3) + ')';
  }

  function gradient(deg, colours) {
    var n = colours.length;
    var stops = colours.map(function (c, i) {
      return c + ' ' + (n === 1 ? 0 : roundEven((100 * i) / (n - 1), 2)) + '%';
    });
    return 'linear-gradient(' + deg + 'deg, ' + stops.join(', ') + ')';
  }

  // ---- tokens ----------------------------------------------------------------------

  var ARC = { pearl: 5, ring: 3, metal: 3, outline: 2, glass: 4, matte: 5 };
  var BLUR = { frosted: 14, glass: 12 };

  function glowToken(look) {
    if (!look.glow) return 'none';
    var px = roundEven(6 + 14 * look.glow, 0);
    return '0 0 ' + px + 'px ' + rgba(look.accent, roundEven(0.55 * look.glow, 3));
  }

  function texture(look) {
    if (look.texture === 'none') return 'none';
    var light = look.theme === 'light';
    var a = light ? [0.3, 0.26, 0.22] : [0.16, 0.12, 0.1];
    var g = look.grad;
    var at = ['30% 35%', '75% 60%', '55% 20%'];
    return at.map(function (pos, i) {
      return 'radial-gradient(circle at ' + pos + ', ' + rgba(g[i % g.length], a[i].toFixed(2)) + ' 0, transparent 60%)';
    }).join(', ');
  }

  function sheen(look, top) {
    return 'linear-gradient(180deg, rgba(255,255,255,' + top + ') 0%, rgba(255,255,255,0) 45%)';
  }

  function panel(look) {
    var light = look.theme === 'light';
    var top = { frosted: light ? 0.55 : 0.08, glass: light ? 0.4 : 0.07, metal: 0.1, flat: 0, solid: 0.03 }[look.panel] || 0;
    return top ? sheen(look, top) + ', ' + colour(look.surface) : colour(look.surface);
  }

  function panelShadow(look) {
    var y = roundEven(10 * look.depth, 0);
    var blur = roundEven(28 * look.depth, 0);
    return look.theme === 'light'
      ? '0 ' + y + 'px ' + blur + 'px rgba(60,70,110,0.16)'
      : '0 ' + y + 'px ' + blur + 'px rgba(0,0,0,' + roundEven(0.6 * look.depth, 2) + ')';
  }

  function knobFace(look) {
    var b = look.knobBody;
    return 'radial-gradient(circle at 35% 28%, ' + b[0] + ' 0, ' + b[0] + ' 35%, ' + b[1] + ' 100%)';
  }

  function knobShadow(look) {
    return look.theme === 'light'
      ? '0 6px 14px rgba(40,50,90,.18), inset 0 -3px 6px rgba(120,130,170,.18), inset 0 2px 2px #fff'
      : '0 6px 14px rgba(0,0,0,.5), inset 0 -3px 6px rgba(0,0,0,.35), inset 0 1px 1px rgba(255,255,255,.12)';
  }

  function primaryBg(look) {
    return sheen(look, look.theme === 'light' ? 0.35 : 0.18) + ', ' + gradient(90, look.grad);
  }

  /** Every token of one look, in the stylesheet's order: [name, value] pairs. */
  function tokens(look) {
    var light = look.theme === 'light';
    var pointer = look.knob === 'pearl' || look.knob === 'metal' ? look.accent : look.text;
    return [
      ['--dvn-bg', look.bg],
      ['--dvn-bg-grad', gradient(160, look.bgGrad)],
      ['--dvn-texture', texture(look)],
      ['--dvn-surface', colour(look.surface)],
      ['--dvn-surface2', colour(look.surface2)],
      ['--dvn-panel', panel(look)],
      ['--dvn-panel-shadow', panelShadow(look)],
      ['--dvn-blur', (BLUR[look.panel] || 0) + 'px'],
      ['--dvn-border', look.border],
      ['--dvn-text', look.text],
      ['--dvn-text-dim', look.textDim],
      ['--dvn-accent', look.accent],
      ['--dvn-accent2', look.accent2],
      ['--dvn-accent3', look.accent3],
      ['--dvn-accent-text', look.accentText],
      ['--dvn-accent-soft', rgba(look.accent, light ? '0.16' : '0.20')],
      ['--dvn-grad', gradient(90, look.grad)],
      ['--dvn-grad-v', gradient(0, look.grad)],
      ['--dvn-glow', glowToken(look)],
      ['--dvn-knob-face', knobFace(look)],
      ['--dvn-knob-shadow', knobShadow(look)],
      ['--dvn-knob-arc', ARC[look.knob] + 'px'],
      ['--dvn-knob-pointer', pointer],
      ['--dvn-knob-track', look.knobTrack],
      ['--dvn-ok', look.ok],
      ['--dvn-warn', look.warn],
      ['--dvn-danger', look.danger],
      ['--dvn-accent-ink', look.accentInk],
      ['--dvn-accent2-ink', look.accent2Ink],
      ['--dvn-accent3-ink', look.accent3Ink],
      ['--dvn-ok-ink', look.okInk],
      ['--dvn-warn-ink', look.warnInk],
      ['--dvn-danger-ink', look.dangerInk],
      ['--dvn-on-grad', look.onGrad],
      ['--dvn-primary-bg', primaryBg(look)],
      ['--dvn-radius', look.radius + 'px'],
      ['--dvn-radius-sm', roundEven(look.radius * 0.55, 0) + 'px'],
      ['--dvn-focus', '0 0 0 2px ' + look.bg + ', 0 0 0 4px ' + look.accent],
      ['--dvx-accent', look.accent],
      ['--dvx-bg', colour(look.surface2)],
      ['--dvx-fg', look.text],
      ['--dvx-line', look.border],
      ['--dvx-ring', look.bg],
      ['color-scheme', look.theme],
    ];
  }

  var CLASSES = [
    'html[data-dvn-look] body { background: var(--dvn-texture), var(--dvn-bg-grad), var(--dvn-bg); color: var(--dvn-text); }',
    'html[data-dvn-look] ::selection { background: var(--dvn-accent-soft); color: var(--dvn-text); }',
    'html[data-dvn-look] .dvn-panel { background: var(--dvn-panel); border: 1px solid var(--dvn-border); border-radius: var(--dvn-radius); box-shadow: var(--dvn-panel-shadow); -webkit-backdrop-filter: blur(var(--dvn-blur)); backdrop-filter: blur(var(--dvn-blur)); }',
    'html[data-dvn-look] .dvn-label { font-size: 11px; text-transform: uppercase; letter-spacing: 0.12em; color: var(--dvn-text-dim); }',
    'html[data-dvn-look] .dvn-value { font-variant-numeric: tabular-nums; }',
    'html[data-dvn-look] .dvn-btn { background: linear-gradient(180deg, rgba(255,255,255,0.08), rgba(255,255,255,0)), var(--dvn-surface2); color: var(--dvn-text); border: 1px solid var(--dvn-border); border-radius: var(--dvn-radius-sm); transition: border-color .15s, box-shadow .15s, transform .05s; }',
    'html[data-dvn-look] .dvn-btn:hover { border-color: var(--dvn-accent); }',
    'html[data-dvn-look] .dvn-btn:active { transform: translateY(1px); }',
    'html[data-dvn-look] .dvn-btn.on, html[data-dvn-look] .dvn-btn[aria-pressed="true"], html[data-dvn-look] .dvn-btn[aria-selected="true"] { background: var(--dvn-accent); color: var(--dvn-accent-text); border-color: var(--dvn-accent); box-shadow: var(--dvn-glow); }',
    'html[data-dvn-look] .dvn-btn.primary { background: var(--dvn-primary-bg); color: var(--dvn-on-grad); }',
    'html[data-dvn-look] .dvn-ink { color: var(--dvn-text); }',
    'html[data-dvn-look] .dvn-accent-text { color: var(--dvn-accent-ink); }',
    'html[data-dvn-look] .dvn-ok-text { color: var(--dvn-ok-ink); }',
    'html[data-dvn-look] .dvn-warn-text { color: var(--dvn-warn-ink); }',
    'html[data-dvn-look] .dvn-danger-text { color: var(--dvn-danger-ink); }',
    'html[data-dvn-look] .dvn-on-grad { color: var(--dvn-on-grad); }',
    'html[data-dvn-look] .dvn-tab { position: relative; color: var(--dvn-text-dim); }',
    'html[data-dvn-look] .dvn-tab[aria-selected="true"], html[data-dvn-look] .dvn-tab.on { background: var(--dvn-accent-soft); color: var(--dvn-text); box-shadow: inset 3px 0 0 var(--dvn-accent); }',
    'html[data-dvn-look] .dvn-toggle { position: relative; width: 40px; height: 22px; border-radius: 11px; background: var(--dvn-knob-track); border: 1px solid var(--dvn-border); transition: background .15s; }',
    'html[data-dvn-look] .dvn-toggle::after { content: ""; position: absolute; top: 2px; left: 2px; width: 16px; height: 16px; border-radius: 50%; background: var(--dvn-knob-face); transition: transform .15s; }',
    'html[data-dvn-look] .dvn-toggle.on, html[data-dvn-look] .dvn-toggle[aria-checked="true"] { background: var(--dvn-accent); }',
    'html[data-dvn-look] .dvn-toggle.on::after, html[data-dvn-look] .dvn-toggle[aria-checked="true"]::after { transform: translateX(18px); }',
    'html[data-dvn-look] .dvn-select { background: var(--dvn-surface2); color: var(--dvn-text); border: 1px solid var(--dvn-border); border-radius: var(--dvn-radius-sm); }',
    '.dvn-knob { --v: 0; --size: 56px; position: relative; width: var(--size); height: var(--size); border-radius: 50%; background: conic-gradient(from 225deg, var(--dvn-accent, #3E8BFF) calc(var(--v) * 270deg), var(--dvn-knob-track, #444) 0 270deg, transparent 0); }',
    '.dvn-knob::after { content: ""; position: absolute; inset: calc(var(--dvn-knob-arc, 3px) + 3px); border-radius: 50%; background: var(--dvn-knob-face, #888); box-shadow: var(--dvn-knob-shadow, none); transform: rotate(calc(-135deg + var(--v) * 270deg)); }',
    '.dvn-knob.dvn-k3d-on { background: none; }',
    '.dvn-knob.dvn-k3d-on::after { display: none; }',
    '.dvn-fader { --v: 0; --h: 150px; position: relative; width: 10px; height: var(--h); border-radius: 5px; background: var(--dvn-knob-track, #444); }',
    '.dvn-fader::before { content: ""; position: absolute; left: 0; right: 0; bottom: 0; height: calc(var(--v) * 100%); border-radius: 5px; background: var(--dvn-grad-v, var(--dvn-accent, #3E8BFF)); }',
    '.dvn-fader::after { content: ""; position: absolute; left: -7px; width: 24px; height: 12px; bottom: calc(var(--v) * 100% - 6px); border-radius: 3px; background: var(--dvn-knob-face, #888); box-shadow: var(--dvn-knob-shadow, none); }',
    '.dvn-meter { --v: 0; position: relative; height: 7px; border-radius: 4px; background: var(--dvn-knob-track, #444); overflow: hidden; }',
    '.dvn-meter::before { content: ""; position: absolute; left: 0; top: 0; bottom: 0; width: calc(var(--v) * 100%); background: var(--dvn-grad, var(--dvn-accent, #3E8BFF)); }',
    '.dvn-picker { display: grid; grid-template-columns: repeat(auto-fill, minmax(118px, 1fr)); gap: 10px; -webkit-user-select: none; user-select: none; }',
    '.dvn-picker h4 { grid-column: 1 / -1; margin: 6px 0 0; font-size: 11px; text-transform: uppercase; letter-spacing: 0.12em; }',
    '.dvn-card { display: flex; flex-direction: column; gap: 4px; padding: 8px; text-align: left; border-radius: 10px; border: 1px solid rgba(128,128,128,0.35); background: transparent; color: inherit; cursor: pointer; transition: border-color .15s, box-shadow .15s; }',
    '.dvn-card[aria-checked="true"] { border-color: var(--dvn-accent, #3E8BFF); box-shadow: 0 0 0 1px var(--dvn-accent, #3E8BFF); }',
    '.dvn-card small { opacity: 0.75; font-size: 11px; }',
    '.dvn-swatch { height: 46px; border-radius: 7px; overflow: hidden; }',
    '.dvn-all { grid-column: 1 / -1; display: flex; gap: 8px; align-items: center; font-size: 12px; }',
    '@media (prefers-reduced-motion: reduce) { .dvn-card, .dvn-toggle, .dvn-toggle::after, html[data-dvn-look] .dvn-btn { transition: none; } }',
  ];

  /** The stylesheet: one token rule per look, then the opt-in classes. */
  function cssText() {
    var out = ['/* Duskvane shared looks ' + DvnLooksData.version + ': written from duskvane-looks.js (cssText). */'];
    DvnLooksData.looks.forEach(function (look) {
      var lines = tokens(look).map(function (t) { return '  ' + t[0] + ': ' + t[1] + ';'; });
      out.push('html[data-dvn-look="' + look.id + '"] {\n' + lines.join('\n') + '\n}');
    });
    return out.concat(CLASSES).join('\n') + '\n';
  }

  // ---- state and choice ---------------------------------------------------------------

  var doc = global.document;
  var options = { plugin: '', own: [], defaultId: null, root: null, onApply: null, picker: null, knobs: true };
  var state = { plugin: null, shared: null, sharedOn: false };
  var current = null;
  var listeners = [];
  var pickers = [];
  var backend = null;

  function sharedLook(id) {
    for (var i = 0; i < DvnLooksData.looks.length; i++) if (DvnLooksData.looks[i].id === id) return DvnLooksData.looks[i];
    return null;
  }
  function ownLook(id) {
    for (var i = 0; i < options.own.length; i++) if (options.own[i] && options.own[i].id === id) return options.own[i];
    return null;
  }
  function known(id) {
    return typeof id === 'string' && id !== '' && (!!sharedLook(id) || !!ownLook(id));
  }

  function effective() {
    if (state.sharedOn && sharedLook(state.shared)) return state.shared;
    if (known(state.plugin)) return state.plugin;
    if (known(options.defaultId)) return options.defaultId;
    if (options.own.length && options.own[0]) return options.own[0].id;
    return DvnLooksData.looks[0].id;
  }

  function rootEl() {
    return options.root || (doc && doc.documentElement);
  }

  function logError(what, e) {
    if (global.console && global.console.error) global.console.error('DvnLooks: ' + what, e);
  }

  function findBackend() {
    var j = global.__JUCE__;
    var b = j && j.backend;
    return b && typeof b.emitEvent === 'function' ? b : null;
  }

  function storageKey(suffix) {
    return 'dvnlook:' + suffix;
  }
  function storageGet(key) {
    try {
      return global.localStorage ? global.localStorage.getItem(key) : null;
    } catch (e) {
      return null;
    }
  }
  function storageSet(key, value) {
    try {
      if (!global.localStorage) return;
      if (value === null) global.localStorage.removeItem(key);
      else global.localStorage.setItem(key, value);
    } catch (e) {
      // Without storage the choice lasts for this page only.
    }
  }

  function save(sharedChanged) {
    if (backend) {
      try {
        backend.emitEvent('dvnlook', {
          type: 'save', plugin: state.plugin || '', shared: state.shared || '',
          sharedOn: !!state.sharedOn, sharedChanged: !!sharedChanged,
        });
      } catch (e) {
        logError('save', e);
      }
      return;
    }
    storageSet(storageKey(options.plugin), state.plugin || null);
    if (sharedChanged) {
      storageSet(storageKey('*'), state.shared || null);
      storageSet(storageKey('*on'), state.sharedOn ? '1' : null);
    }
  }

  function swapLogos(look) {
    if (!doc || !doc.querySelectorAll) return;
    var els = doc.querySelectorAll('[data-dvn-logo]');
    for (var i = 0; i < els.length; i++) {
      var el = els[i];
      if (!el.hasAttribute('data-logo-own')) el.setAttribute('data-logo-own', el.getAttribute('src') || '');
      var src = (look && el.getAttribute('data-logo-' + look.logo)) || el.getAttribute('data-logo-own');
      if (src !== null && el.getAttribute('src') !== src) el.setAttribute('src', src);
    }
  }

  function show(id) {
    if (!known(id)) id = effective();
    var look = sharedLook(id);
    var root = rootEl();
    if (root) {
      if (look) {
        root.setAttribute('data-dvn-look', id);
        root.setAttribute('data-dvn-theme', look.theme);
        root.setAttribute('data-dvn-knob', look.knob);
        root.setAttribute('data-dvn-layout', look.layout);
        root.removeAttribute('data-dvn-own');
      } else {
        ['data-dvn-look', 'data-dvn-theme', 'data-dvn-knob', 'data-dvn-layout'].forEach(function (a) { root.removeAttribute(a); });
        root.setAttribute('data-dvn-own', id);
      }
    }
    current = id;
    swapLogos(look);
    redrawPickers();
    var calls = [];
    if (typeof options.onApply === 'function') calls.push(function () { options.onApply(id, look); });
    listeners.slice().forEach(function (fn) { calls.push(function () { fn(id, look); }); });
    calls.push(function () {
      if (typeof global.CustomEvent === 'function' && global.dispatchEvent) {
        global.dispatchEvent(new global.CustomEvent('dvn-look-change', {
          detail: { id: id, look: look, logo: look ? look.logo : null, own: !look },
        }));
      }
    });
    calls.forEach(function (call) {
      try {
        call();
      } catch (e) {
        logError('a look listener failed', e);
      }
    });
    if (options.knobs !== false) upgradeKnobs(doc);
  }

  function apply(id) {
    if (!known(id)) return;
    var sharedChanged = false;
    state.plugin = id;
    if (state.sharedOn) {
      if (sharedLook(id)) {
        sharedChanged = state.shared !== id;
        state.shared = id;
      } else {
        state.sharedOn = false;
        sharedChanged = true;
      }
    }
    save(sharedChanged);
    show(id);
  }

  function setAllPlugins(on) {
    if (on && !sharedLook(current)) {
      redrawPickers();
      return false;
    }
    state.sharedOn = !!on;
    if (on) state.shared = current;
    save(true);
    redrawPickers();
    return true;
  }

  function takeState(msg) {
    if (!msg || msg.type !== 'state') return;
    state = {
      plugin: typeof msg.plugin === 'string' && msg.plugin ? msg.plugin : null,
      shared: typeof msg.shared === 'string' && msg.shared ? msg.shared : null,
      sharedOn: msg.sharedOn === true,
    };
    show(effective());
  }

  function init(opts) {
    var o = opts || {};
    Object.keys(o).forEach(function (k) { options[k] = o[k]; });
    options.own = Array.isArray(options.own) ? options.own.filter(function (x) { return x && typeof x.id === 'string'; }) : [];
    if (typeof options.root === 'string' && doc) options.root = doc.querySelector(options.root);
    backend = findBackend();
    if (backend) {
      state = { plugin: null, shared: null, sharedOn: false };
      if (typeof backend.addEventListener === 'function') backend.addEventListener('dvnlook', takeState);
      try {
        backend.emitEvent('dvnlook', { type: 'load', plugin: options.plugin });
      } catch (e) {
        logError('load', e);
      }
    } else {
      state = {
        plugin: storageGet(storageKey(options.plugin)),
        shared: storageGet(storageKey('*')),
        sharedOn: storageGet(storageKey('*on')) === '1',
      };
    }
    show(effective());
    if (options.picker) mountPicker(options.picker);
    return API;
  }

  // ---- picker ---------------------------------------------------------------------------

  function el(tag, cls, text) {
    var e = doc.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function sharedSwatch(look) {
    var s = el('span', 'dvn-swatch');
    s.style.background = gradient(160, look.bgGrad);
    s.style.position = 'relative';
    s.style.display = 'block';
    var bar = el('span');
    bar.style.cssText = 'position:absolute;left:8px;right:34px;bottom:8px;height:5px;border-radius:3px;background:' + gradient(90, look.grad);
    var ring = el('span');
    var arc = 'conic-gradient(from 225deg, ' + look.accent + ' 190deg, ' + look.knobTrack + ' 190deg 270deg, transparent 270deg)';
    ring.style.cssText = 'position:absolute;right:6px;top:8px;width:22px;height:22px;border-radius:50%;background:' + arc;
    var cap = el('span');
    cap.style.cssText = look.knob === 'outline'
      ? 'position:absolute;right:11px;top:13px;width:10px;height:10px;border-radius:50%;border:1.5px solid ' + look.text + ';box-sizing:border-box'
      : 'position:absolute;right:11px;top:13px;width:12px;height:12px;border-radius:50%;background:linear-gradient(180deg,' + look.knobBody[0] + ',' + look.knobBody[1] + ')';
    s.appendChild(bar);
    s.appendChild(ring);
    s.appendChild(cap);
    return s;
  }

  function card(id, name, mood, swatch) {
    var b = el('button', 'dvn-card');
    b.type = 'button';
    b.setAttribute('role', 'radio');
    b.setAttribute('data-look', id);
    b.title = (mood ? name + ': ' + mood : name) + '. Click to use this look.';
    b.appendChild(swatch);
    b.appendChild(el('strong', '', name));
    b.appendChild(el('small', '', mood));
    b.addEventListener('click', function () { apply(id); });
    return b;
  }

  function mountPicker(target) {
    if (!doc) return null;
    var box = typeof target === 'string' ? doc.querySelector(target) : target;
    if (!box) return null;
    while (box.firstChild) box.removeChild(box.firstChild);
    box.classList.add('dvn-picker');
    box.setAttribute('role', 'radiogroup');
    box.setAttribute('aria-label', 'Look');
    if (options.own.length) {
      box.appendChild(el('h4', '', options.plugin));
      options.own.forEach(function (o) {
        var sw = el('span', 'dvn-swatch');
        sw.style.display = 'block';
        sw.style.background = o.swatch || 'linear-gradient(160deg,#0B1626,#050810)';
        box.appendChild(card(o.id, String(o.name || o.id), o.mood ? String(o.mood) : 'This plugin\u2019s own look', sw));
      });
    }
    box.appendChild(el('h4', '', 'Duskvane looks'));
    DvnLooksData.looks.forEach(function (look) { box.appendChild(card(look.id, look.name, look.mood, sharedSwatch(look))); });
    var all = el('label', 'dvn-all');
    var check = el('input');
    check.type = 'checkbox';
    check.addEventListener('change', function () { setAllPlugins(check.checked); });
    all.appendChild(check);
    all.appendChild(doc.createTextNode('Use this look in all Duskvane plugins'));
    box.appendChild(all);
    box.addEventListener('keydown', function (e) {
      var cards = Array.prototype.slice.call(box.querySelectorAll('.dvn-card'));
      var at = cards.indexOf(doc.activeElement);
      if (at < 0) return;
      var step = e.key === 'ArrowRight' || e.key === 'ArrowDown' ? 1 : e.key === 'ArrowLeft' || e.key === 'ArrowUp' ? -1 : 0;
      if (!step) return;
      e.preventDefault();
      var next = cards[(at + step + cards.length) % cards.length];
      next.focus();
      apply(next.getAttribute('data-look'));
    });
    if (pickers.indexOf(box) < 0) pickers.push(box);
    redrawPicker(box);
    return box;
  }

  function redrawPicker(box) {
    var cards = box.querySelectorAll('.dvn-card');
    for (var i = 0; i < cards.length; i++) {
      var on = cards[i].getAttribute('data-look') === current;
      cards[i].setAttribute('aria-checked', on ? 'true' : 'false');
      cards[i].tabIndex = on ? 0 : -1;
    }
    var check = box.querySelector('.dvn-all input');
    if (check) {
      var own = !sharedLook(current);
      check.checked = !!state.sharedOn;
      check.disabled = own;
      check.parentNode.title = own
        ? 'Pick one of the Duskvane looks to use it in all plugins (a plugin\u2019s own look is only for this plugin).'
        : 'On: every Duskvane plugin opens in this look. Off: each plugin keeps its own choice.';
    }
  }

  function redrawPickers() {
    pickers.forEach(redrawPicker);
  }

  // ---- art --------------------------------------------------------------------------------

  function drawKnob(ctx, cx, cy, r, v, opts) {
    var look = sharedLook((opts && opts.look) || current);
    if (!look || !ctx) return;
    var val = Math.max(0, Math.min(1, Number(v) || 0));
    var widths = { pearl: 5, metal: 3, outline: 2, glass: 4, matte: 5, ring: 3 };
    var w = (widths[look.knob] || 3) * (r / 28);
    var start = 0.75 * Math.PI;
    var span = 1.5 * Math.PI;
    ctx.save();
    ctx.lineCap = 'round';
    ctx.lineWidth = w;
    ctx.strokeStyle = look.knobTrack;
    ctx.beginPath();
    ctx.arc(cx, cy, r - w / 2, start, start + span);
    ctx.stroke();
    var g = ctx.createLinearGradient(cx - r, cy, cx + r, cy);
    g.addColorStop(0, look.accent);
    g.addColorStop(1, look.accent2);
    ctx.strokeStyle = g;
    ctx.shadowColor = look.accent;
    ctx.shadowBlur = 14 * look.glow;
    if (val > 0) {
      ctx.beginPath();
      ctx.arc(cx, cy, r - w / 2, start, start + span * val);
      ctx.stroke();
    }
    ctx.shadowBlur = 0;
    var capR = r - w - 0.09 * r;
    if (look.knob === 'outline') {
      ctx.lineWidth = Math.max(1.5, r / 16);
      ctx.strokeStyle = look.text;
      ctx.beginPath();
      ctx.arc(cx, cy, capR, 0, 2 * Math.PI);
      ctx.stroke();
    } else {
      var cg = ctx.createRadialGradient(cx - capR * 0.3, cy - capR * 0.4, 0, cx, cy, capR);
      cg.addColorStop(0, look.knob === 'pearl' ? '#FFFFFF' : look.knobBody[0]);
      cg.addColorStop(1, look.knobBody[1]);
      ctx.fillStyle = cg;
      ctx.shadowColor = look.theme === 'light' ? 'rgba(0,0,0,0.18)' : 'rgba(0,0,0,0.55)';
      ctx.shadowBlur = 0.35 * r * look.depth;
      ctx.shadowOffsetY = 0.12 * r * look.depth;
      ctx.beginPath();
      ctx.arc(cx, cy, capR, 0, 2 * Math.PI);
      ctx.fill();
      ctx.shadowBlur = 0;
      ctx.shadowOffsetY = 0;
    }
    var a = start + span * val;
    ctx.lineWidth = Math.max(2, 0.08 * r);
    ctx.strokeStyle = look.knob === 'pearl' || look.knob === 'metal' ? look.accent : look.text;
    ctx.beginPath();
    ctx.moveTo(cx + Math.cos(a) * capR * 0.35, cy + Math.sin(a) * capR * 0.35);
    ctx.lineTo(cx + Math.cos(a) * capR * 0.82, cy + Math.sin(a) * capR * 0.82);
    ctx.stroke();
    ctx.restore();
  }

  var KNOB_STYLE = {
    pearl: { arc: 5, ticks: 'dots', bezel: 'light', hi: 0.9, pointer: 'accent', led: false },
    ring: { arc: 3.6, ticks: 'dots', bezel: 'dark', hi: 0.35, pointer: 'text', led: false },
    metal: { arc: 3, ticks: 'lines', bezel: 'metal', hi: 0.6, pointer: 'accent', led: true },
    outline: { arc: 2, ticks: 'none', bezel: 'none', hi: 0, pointer: 'text', led: false },
    glass: { arc: 4.4, ticks: 'dots', bezel: 'glass', hi: 1.0, pointer: 'text', led: false },
    matte: { arc: 5, ticks: 'dots', bezel: 'dark', hi: 0.3, pointer: 'text', led: false },
  };
  var SVG = 'http://www.w3.org/2000/svg';

  function svgEl(tag, attrs) {
    var e = doc.createElementNS(SVG, tag);
    Object.keys(attrs).forEach(function (k) { e.setAttribute(k, attrs[k]); });
    return e;
  }

  function arcPath(r, from, to) {
    var p = function (a) { return (50 + r * Math.cos(a)).toFixed(2) + ' ' + (50 + r * Math.sin(a)).toFixed(2); };
    var large = to - from > Math.PI ? 1 : 0;
    return 'M ' + p(from) + ' A ' + r + ' ' + r + ' 0 ' + large + ' 1 ' + p(to);
  }

  function buildKnob(elm, look) {
    var old = elm.querySelector('svg.dvn-k3d');
    if (old) old.parentNode.removeChild(old);
    if (!look) {
      elm.classList.remove('dvn-k3d-on');
      return;
    }
    var st = KNOB_STYLE[look.knob] || KNOB_STYLE.ring;
    var v = Math.max(0, Math.min(1, parseFloat(elm.style.getPropertyValue('--v')) || 0));
    var start = 0.75 * Math.PI;
    var svg = svgEl('svg', { class: 'dvn-k3d', viewBox: '0 0 100 100', width: '100%', height: '100%', 'aria-hidden': 'true' });
    svg.style.cssText = 'position:absolute;inset:0';
    if (st.bezel !== 'none') {
      var bezelFill = { light: '#FFFFFF', dark: '#10131C', metal: '#6B6C70', glass: 'rgba(255,255,255,0.10)' }[st.bezel];
      svg.appendChild(svgEl('circle', { cx: 50, cy: 53, r: 44, fill: 'rgba(0,0,0,' + (look.theme === 'light' ? 0.12 : 0.45) + ')' }));
      svg.appendChild(svgEl('circle', { cx: 50, cy: 50, r: 44, fill: bezelFill, stroke: look.border, 'stroke-width': 1 }));
    }
    for (var i = 0; i <= 10 && st.ticks !== 'none'; i++) {
      var a = start + 1.5 * Math.PI * (i / 10);
      if (st.ticks === 'dots') svg.appendChild(svgEl('circle', { cx: 50 + 47 * Math.cos(a), cy: 50 + 47 * Math.sin(a), r: 1.1, fill: look.textDim }));
      else svg.appendChild(svgEl('line', { x1: 50 + 45 * Math.cos(a), y1: 50 + 45 * Math.sin(a), x2: 50 + 49 * Math.cos(a), y2: 50 + 49 * Math.sin(a), stroke: look.textDim, 'stroke-width': 1.2 }));
    }
    svg.appendChild(svgEl('path', { d: arcPath(38, start, start + 1.5 * Math.PI), fill: 'none', stroke: look.knobTrack, 'stroke-width': st.arc, 'stroke-linecap': 'round' }));
    if (v > 0) {
      var d = arcPath(38, start, start + 1.5 * Math.PI * v);
      svg.appendChild(svgEl('path', { d: d, fill: 'none', stroke: look.accent, 'stroke-width': st.arc * 2.2, 'stroke-linecap': 'round', opacity: 0.25 * (0.5 + look.glow) }));
      svg.appendChild(svgEl('path', { d: d, fill: 'none', stroke: look.accent, 'stroke-width': st.arc, 'stroke-linecap': 'round' }));
    }
    var cap = svgEl('g', { transform: 'rotate(' + (-135 + 270 * v) + ' 50 50)' });
    cap.appendChild(svgEl('circle', { cx: 50, cy: 50, r: 30, fill: look.knobBody[1], stroke: look.knob === 'outline' ? look.text : 'none', 'stroke-width': 2 }));
    var pointerColour = st.pointer === 'accent' ? look.accent : look.text;
    if (st.led) cap.appendChild(svgEl('circle', { cx: 50, cy: 27, r: 3, fill: look.accent }));
    else cap.appendChild(svgEl('line', { x1: 50, y1: 39, x2: 50, y2: 24, stroke: pointerColour, 'stroke-width': 3, 'stroke-linecap': 'round' }));
    svg.appendChild(cap);
    if (st.hi > 0) svg.appendChild(svgEl('ellipse', { cx: 44, cy: 36, rx: 18, ry: 10, fill: 'rgba(255,255,255,' + (0.22 * st.hi).toFixed(3) + ')' }));
    elm.appendChild(svg);
    elm.classList.add('dvn-k3d-on');
  }

  function knob(elm) {
    if (!elm || !doc || !doc.createElementNS) return;
    buildKnob(elm, sharedLook(current));
    if (!elm.__dvnKnobWatch && typeof global.MutationObserver === 'function') {
      elm.__dvnKnobWatch = new global.MutationObserver(function () { buildKnob(elm, sharedLook(current)); });
      elm.__dvnKnobWatch.observe(elm, { attributes: true, attributeFilter: ['style'] });
    }
  }

  function upgradeKnobs(root) {
    var r = root || doc;
    if (!r || !r.querySelectorAll) return;
    var els = r.querySelectorAll('.dvn-knob');
    for (var i = 0; i < els.length; i++) knob(els[i]);
  }

  // Scenes: each draws one frame of the look's art at time t (seconds).
  function sceneColours(look) {
    return { g: look.grad, bg: look.bgGrad, a: look.accent, text: look.text };
  }
  function seeded(n) {
    var s = n >>> 0;
    return function () {
      s = (s + 0x6d2b79f5) >>> 0;
      var t = s;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }
  function ribbons(ctx, w, h, t, c, n, level) {
    for (var i = 0; i < n; i++) {
      ctx.beginPath();
      for (var x = 0; x <= w; x += 8) {
        var y = h * (0.3 + 0.4 * (i / n)) + Math.sin(x / w * 6 + t * (0.4 + level) + i * 0.5) * h * 0.08;
        if (x === 0) ctx.moveTo(x, y);
        else ctx.lineTo(x, y);
      }
      ctx.strokeStyle = c.g[i % c.g.length];
      ctx.globalAlpha = 0.55;
      ctx.lineWidth = 1.5;
      ctx.stroke();
    }
    ctx.globalAlpha = 1;
  }
  function sphere(ctx, x, y, r, inner, outer) {
    var g = ctx.createRadialGradient(x - r * 0.35, y - r * 0.35, r * 0.1, x, y, r);
    g.addColorStop(0, inner);
    g.addColorStop(1, outer);
    ctx.fillStyle = g;
    ctx.beginPath();
    ctx.arc(x, y, r, 0, 2 * Math.PI);
    ctx.fill();
  }
  var scenes = {
    ribbons: function (ctx, w, h, t, c, lv) {
      ribbons(ctx, w, h, t, c, 12, lv);
    },
    bubble: function (ctx, w, h, t, c, lv) {
      sphere(ctx, w / 2, h / 2, Math.min(w, h) * 0.3, 'rgba(255,255,255,0.9)', c.g[1]);
      ribbons(ctx, w, h, t, c, 10, lv);
    },
    planet: function (ctx, w, h, t, c, lv) {
      var r = seeded(7);
      for (var i = 0; i < 70; i++) {
        ctx.globalAlpha = 0.4 + 0.6 * Math.abs(Math.sin(t * (1 + lv) + i));
        ctx.fillStyle = c.text;
        ctx.fillRect(r() * w, r() * h, 1.5, 1.5);
      }
      ctx.globalAlpha = 1;
      sphere(ctx, w * 0.5, h * 0.55, Math.min(w, h) * 0.28, c.g[2], c.bg[1]);
      ribbons(ctx, w, h, t, c, 6, lv);
    },
    particles: function (ctx, w, h, t, c, lv) {
      var r = seeded(11);
      var R = Math.min(w, h) * 0.32;
      for (var i = 0; i < 900; i++) {
        var th = r() * 2 * Math.PI + t * 0.3 * (0.5 + lv);
        var ph = Math.acos(2 * r() - 1);
        var x = Math.sin(ph) * Math.cos(th);
        var z = Math.sin(ph) * Math.sin(th);
        ctx.globalAlpha = 0.3 + 0.7 * ((z + 1) / 2);
        ctx.fillStyle = c.g[i % c.g.length];
        ctx.fillRect(w / 2 + x * R, h / 2 + Math.cos(ph) * R, 1.6, 1.6);
      }
      ctx.globalAlpha = 0.6;
      ctx.strokeStyle = c.a;
      ctx.beginPath();
      ctx.ellipse(w / 2, h / 2, R * 1.4, R * 0.35, -0.3, 0, 2 * Math.PI);
      ctx.stroke();
      for (var m = 0; m < 2; m++) {
        var a = t * (0.6 + m * 0.3) + m * Math.PI;
        sphere(ctx, w / 2 + Math.cos(a) * R * 1.4, h / 2 + Math.sin(a) * R * 0.35, 5 + m * 2, '#fff', c.g[m + 1]);
      }
      ctx.globalAlpha = 1;
    },
    spectrum: function (ctx, w, h, t, c, lv) {
      var n = 48;
      for (var i = 0; i < n; i++) {
        var env = Math.exp(-Math.pow((i - n / 2) / (n / 4), 2));
        var bh = h * 0.5 * env * (0.6 + 0.4 * Math.abs(Math.sin(t * (1 + 2 * lv) + i * 0.7)));
        ctx.fillStyle = c.g[i % c.g.length];
        ctx.fillRect((i * w) / n, h * 0.65 - bh, w / n - 2, bh);
        ctx.globalAlpha = 0.2;
        ctx.fillRect((i * w) / n, h * 0.65, w / n - 2, bh * 0.4);
        ctx.globalAlpha = 1;
      }
    },
    layers: function (ctx, w, h, t, c, lv) {
      for (var i = 0; i < 26; i++) {
        ctx.beginPath();
        for (var x = 0; x <= w; x += 6) {
          var y = h * (0.2 + 0.6 * (i / 26)) + Math.sin(x / w * 4 + t * lv + i * 0.2) * 6;
          if (x === 0) ctx.moveTo(x, y);
          else ctx.lineTo(x, y);
        }
        ctx.strokeStyle = c.text;
        ctx.globalAlpha = 0.15 + 0.5 * (i / 26);
        ctx.stroke();
      }
      ctx.globalAlpha = 1;
    },
    mountain: function (ctx, w, h, t, c, lv) {
      ctx.globalAlpha = 0.12;
      ctx.strokeStyle = c.text;
      for (var gx = 0; gx < w; gx += 24) {
        ctx.beginPath();
        ctx.moveTo(gx, 0);
        ctx.lineTo(gx, h);
        ctx.stroke();
      }
      ctx.globalAlpha = 1;
      for (var k = 0; k < 3; k++) {
        ctx.beginPath();
        ctx.moveTo(0, h);
        for (var x = 0; x <= w; x += 8) ctx.lineTo(x, h * (0.55 + 0.12 * k) - Math.sin(x / w * Math.PI * (1 + k) + t * 0.2 * lv) * h * 0.2);
        ctx.lineTo(w, h);
        ctx.closePath();
        ctx.fillStyle = c.g[k % c.g.length];
        ctx.globalAlpha = 0.35 + 0.2 * k;
        ctx.shadowColor = c.a;
        ctx.shadowBlur = 12;
        ctx.fill();
      }
      ctx.shadowBlur = 0;
      ctx.globalAlpha = 1;
    },
    quadrant: function (ctx, w, h, t, c, lv) {
      var R = Math.min(w, h) * 0.35;
      for (var q = 0; q < 4; q++) {
        ctx.beginPath();
        ctx.moveTo(w / 2, h / 2);
        ctx.arc(w / 2, h / 2, R, t * 0.3 * lv + (q * Math.PI) / 2, t * 0.3 * lv + ((q + 1) * Math.PI) / 2);
        ctx.closePath();
        ctx.fillStyle = c.g[q % c.g.length];
        ctx.fill();
      }
      var r = seeded(3);
      ctx.fillStyle = 'rgba(0,0,0,0.15)';
      for (var i = 0; i < 400; i++) ctx.fillRect(r() * w, r() * h, 1, 1);
    },
    crystal: function (ctx, w, h, t, c, lv) {
      for (var i = 0; i < 26; i++) {
        var x0 = (i * w) / 26;
        var x1 = ((i + 1) * w) / 26;
        var peak = h * (0.35 + 0.15 * Math.sin(i * 0.9 + t * 0.3 * lv));
        ctx.fillStyle = c.g[i % c.g.length];
        ctx.globalAlpha = 0.5;
        ctx.beginPath();
        ctx.moveTo(x0, h * 0.7);
        ctx.lineTo((x0 + x1) / 2, peak);
        ctx.lineTo(x1, h * 0.7);
        ctx.fill();
        ctx.globalAlpha = 0.25;
        ctx.beginPath();
        ctx.moveTo(x0, h * 0.7);
        ctx.lineTo((x0 + x1) / 2, h - peak * 0.4);
        ctx.lineTo(x1, h * 0.7);
        ctx.fill();
      }
      ctx.globalAlpha = 1;
    },
    ink: function (ctx, w, h, t, c, lv) {
      var r = seeded(5);
      for (var i = 0; i < 60; i++) {
        var x = r() * w + Math.sin(t * 0.2 * lv + i) * 10;
        var y = r() * h + Math.cos(t * 0.2 * lv + i) * 10;
        var g = ctx.createRadialGradient(x, y, 0, x, y, 20 + r() * 40);
        g.addColorStop(0, c.g[i % c.g.length]);
        g.addColorStop(1, 'transparent');
        ctx.globalAlpha = 0.25;
        ctx.fillStyle = g;
        ctx.fillRect(x - 60, y - 60, 120, 120);
      }
      ctx.globalAlpha = 1;
    },
  };

  function drawScene(ctx, w, h, t, opts) {
    var look = sharedLook((opts && opts.look) || current);
    if (!look || !ctx) return;
    var level = opts && Number.isFinite(opts.level) ? Math.max(0, Math.min(1, opts.level)) : 0.5;
    ctx.clearRect(0, 0, w, h);
    (scenes[look.scene] || scenes.ribbons)(ctx, w, h, t, sceneColours(look), level);
  }

  function scene(canvas, opts) {
    var level = opts && Number.isFinite(opts.level) ? opts.level : 0.5;
    var raf = 0;
    var t0 = Date.now();
    var stopped = false;
    var reduced = global.matchMedia && global.matchMedia('(prefers-reduced-motion: reduce)').matches;
    function frame() {
      raf = 0;
      if (stopped || !canvas || !canvas.getContext) return;
      var dpr = Math.min(3, global.devicePixelRatio || 1);
      var w = canvas.clientWidth || canvas.width;
      var h = canvas.clientHeight || canvas.height;
      if (canvas.width !== Math.round(w * dpr)) canvas.width = Math.round(w * dpr);
      if (canvas.height !== Math.round(h * dpr)) canvas.height = Math.round(h * dpr);
      var ctx = canvas.getContext('2d');
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
      drawScene(ctx, w, h, reduced ? 2 : (Date.now() - t0) / 1000, { level: level });
      if (!reduced && !(doc && doc.hidden)) raf = global.requestAnimationFrame(frame);
    }
    function redraw() {
      if (raf) global.cancelAnimationFrame(raf);
      raf = 0;
      frame();
    }
    var off = onChange(redraw);
    var onVis = function () { if (!doc.hidden) redraw(); };
    if (doc) doc.addEventListener('visibilitychange', onVis);
    if (global.addEventListener) global.addEventListener('resize', redraw);
    redraw();
    return {
      stop: function () {
        stopped = true;
        if (raf) global.cancelAnimationFrame(raf);
        off();
        if (doc) doc.removeEventListener('visibilitychange', onVis);
        if (global.removeEventListener) global.removeEventListener('resize', redraw);
      },
      redraw: redraw,
    };
  }

  // ---- the rest of the interface ----------------------------------------------------------

  function onChange(fn) {
    if (typeof fn !== 'function') return function () {};
    listeners.push(fn);
    return function () {
      var i = listeners.indexOf(fn);
      if (i >= 0) listeners.splice(i, 1);
    };
  }

  function token(name) {
    var root = rootEl();
    if (!root || !global.getComputedStyle) return '';
    return global.getComputedStyle(root).getPropertyValue('--dvn-' + name).trim();
  }

  function guideHTML() {
    return '<h3>Looks</h3>'
      + '<p>Settings › Look changes how this plugin looks. It never changes the sound. The plugin\u2019s own look is first; the Duskvane looks below it are shared by every Duskvane plugin.</p>'
      + '<p>Your choice is remembered on this computer, not in your host\u2019s project. Tick <b>Use this look in all Duskvane plugins</b> to open every Duskvane plugin in the same look; untick it to let each plugin keep its own.</p>';
  }

  var API = {
    version: DvnLooksData.version,
    looks: DvnLooksData.looks,
    init: init,
    apply: apply,
    preview: show,
    mountPicker: mountPicker,
    setAllPlugins: setAllPlugins,
    current: function () { return current; },
    look: function (id) { return sharedLook(id === undefined ? current : id); },
    token: token,
    drawKnob: drawKnob,
    guideHTML: guideHTML,
    onChange: onChange,
    knob: knob,
    upgradeKnobs: upgradeKnobs,
    scene: scene,
    drawScene: drawScene,
    scenes: scenes,
    // For the stylesheet's writer and the tests.
    cssText: cssText,
    tokens: tokens,
    roundEven: roundEven,
  };

  // A module loaded twice keeps its first copy, so pages and listeners keep one state.
  if (!global.DvnLooks) {
    global.DvnLooksData = DvnLooksData;
    global.DvnLooks = API;
  }
})(typeof window !== 'undefined' ? window : globalThis);
