/* The maker's shared update module: the logo becomes a link to the plug-in's page,
   "Check for updates" asks the maker's site, and every answer of the native update
   service shows as a small card beside the logo. A classic script with one global,
   DuskvaneUpdate. It keeps nothing of its own: what must last is in the native state
   file. Every text from outside (the feed's notes, versions, error messages holding
   paths) reaches the card as text, never as markup. */
(function (global) {
  'use strict';

  var VERSION = '1.0.1';
  // The host name of the maker's site.
  var SITE_HOST = 'duskvane.invalid';

  var doc = global.document;
  var DEFAULTS = { name: 'This plugin', also: [] };

  var opts = null;
  var card = null;
  var state = null;
  var dismissed = false;
  var downloading = false;
  var returnFocus = null;
  var shownVersion = '';
  var logos = [];
  var started = false;

  var CSS = [
    ':root{--dvx-accent:#F8A153;--dvx-ring:#050810;--dvx-bg:rgba(10,16,30,.97);--dvx-fg:#E8EEF8;--dvx-line:rgba(25,206,244,.35)}',
    '.dvx-logo{cursor:pointer;position:relative}',
    '.dvx-dot{position:absolute;top:-2px;right:-2px;width:9px;height:9px;border-radius:50%;background:var(--dvx-accent);',
    'box-shadow:0 0 0 2px var(--dvx-ring),0 0 8px var(--dvx-accent);pointer-events:none;animation:dvxPulse 2.4s ease-in-out infinite}',
    '@keyframes dvxPulse{0%,100%{transform:scale(1);opacity:1}50%{transform:scale(.8);opacity:.75}}',
    '.dvx-card{position:fixed;z-index:9999;max-width:min(360px,calc(100vw - 24px));box-sizing:border-box;padding:12px 14px;',
    'border-radius:10px;background:var(--dvx-bg);color:var(--dvx-fg);border:1px solid var(--dvx-line);',
    'box-shadow:0 10px 30px rgba(0,0,0,.45);font:13px/1.4 -apple-system,BlinkMacSystemFont,"Segoe UI",system-ui,sans-serif;',
    'user-select:none;-webkit-user-select:none;opacity:0;transform:translateY(-4px);transition:opacity .18s,transform .18s}',
    '.dvx-card.on{opacity:1;transform:none}',
    '.dvx-card b{font-weight:600}',
    '.dvx-notes{margin:6px 0 0;opacity:.8;font-size:12px}',
    '.dvx-row{display:flex;flex-wrap:wrap;gap:8px;margin-top:10px}',
    '.dvx-card button{font:inherit;color:inherit;border-radius:6px;padding:5px 10px;border:1px solid rgba(255,255,255,.18);',
    'background:rgba(255,255,255,.06);cursor:pointer}',
    '.dvx-card button:hover{background:rgba(255,255,255,.12)}',
    '.dvx-card button:focus-visible{outline:2px solid #19CEF4;outline-offset:2px}',
    '.dvx-ver{opacity:.7;font-size:12px;margin-top:4px}',
    '.dvx-card button.dvx-go{background:linear-gradient(90deg,#19CEF4,#F8A153);color:#050810;border:none;font-weight:600}',
    '.dvx-bar{height:4px;border-radius:2px;background:rgba(255,255,255,.1);margin-top:8px;overflow:hidden}',
    '.dvx-bar i{display:block;height:100%;width:0;background:linear-gradient(90deg,#19CEF4,#F8A153);transition:width .2s ease}'
  ].join('\n');

  // ---- small helpers -------------------------------------------------------------

  function backend() {
    var j = global.__JUCE__;
    var b = j && j.backend;
    return b && typeof b.emitEvent === 'function' ? b : null;
  }

  function send(type) {
    var b = backend();
    if (b) b.emitEvent('dvx', { type: type });
  }

  function elementsOf(x) {
    if (!x) return [];
    if (Array.isArray(x)) {
      var all = [];
      for (var i = 0; i < x.length; i++) all = all.concat(elementsOf(x[i]));
      return all;
    }
    if (typeof x === 'string') {
      var found = doc.querySelector(x);
      return found ? [found] : [];
    }
    return x.nodeType === 1 ? [x] : [];
  }

  function text(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  function tip(el, t) {
    el.setAttribute('title', t);
    el.setAttribute('data-tip', t);
  }

  /** An element holding only text: whatever the text is, it stays text. */
  function make(tag, className, content) {
    var el = doc.createElement(tag);
    if (className) el.className = className;
    if (content !== undefined) el.textContent = content;
    return el;
  }

  function paragraph(parts, className) {
    var p = make('div', className);
    for (var i = 0; i < parts.length; i++) p.appendChild(typeof parts[i] === 'string' ? doc.createTextNode(parts[i]) : parts[i]);
    return p;
  }

  function row(buttons, className) {
    var r = make('div', className || 'dvx-row');
    for (var i = 0; i < buttons.length; i++) r.appendChild(buttons[i]);
    return r;
  }

  function button(label, tooltip, action, className) {
    var b = make('button', className, label);
    b.type = 'button';
    tip(b, tooltip);
    b.addEventListener('click', function (e) {
      e.preventDefault();
      e.stopPropagation();
      action(b);
    });
    return b;
  }

  function name() {
    return text(opts.name);
  }

  function hostName() {
    var h = typeof opts.host === 'function' ? opts.host() : opts.host;
    return h ? text(h) : 'your host';
  }

  function versionLine() {
    return shownVersion ? make('div', 'dvx-ver', 'Installed: ' + shownVersion) : null;
  }

  function closeButton() {
    return button('OK', 'Close', function () {
      close(false);
    });
  }

  // ---- the dot -----------------------------------------------------------------

  function setDot(on) {
    for (var i = 0; i < logos.length; i++) {
      var host = logos[i];
      var dot = host.querySelector(':scope > .dvx-dot');
      if (on && !dot) host.appendChild(make('span', 'dvx-dot'));
      if (!on && dot) dot.parentNode.removeChild(dot);
    }
  }

  // ---- cards -------------------------------------------------------------------

  function place() {
    if (!card) return;
    var anchor = logos.length ? logos[0].getBoundingClientRect() : { left: 12, top: 12, bottom: 12 };
    var w = card.offsetWidth;
    var h = card.offsetHeight;
    var vw = global.innerWidth;
    var vh = global.innerHeight;
    var left = Math.max(12, Math.min(anchor.left, vw - w - 12));
    var top = anchor.bottom + 8;
    if (top + h > vh - 12) top = Math.max(12, anchor.top - h - 8);
    card.style.left = left + 'px';
    card.style.top = top + 'px';
  }

  function show(build, label) {
    var active = doc.activeElement;
    if (card && active && card.contains(active)) {
      // Keep the element remembered for the card being replaced.
    } else {
      returnFocus = active && active !== doc.body ? active : null;
    }
    close(true);

    var c = make('div', 'dvx-card');
    c.setAttribute('role', 'dialog');
    c.setAttribute('aria-label', label || name() + ' update');
    c.setAttribute('aria-live', 'polite');
    build(c);
    doc.body.appendChild(c);
    card = c;
    place();
    var first = c.querySelector('button');
    if (first) first.focus({ preventScroll: true });
    global.requestAnimationFrame(function () {
      c.classList.add('on');
    });
  }

  function close(force) {
    if (!card || (downloading && !force)) return;
    var c = card;
    card = null;
    var hadFocus = c.contains(doc.activeElement);
    c.classList.remove('on');
    c.classList.add('dvx-closing');
    global.setTimeout(function () {
      if (c.parentNode) c.parentNode.removeChild(c);
    }, 200);
    if (hadFocus && returnFocus && doc.contains(returnFocus)) returnFocus.focus({ preventScroll: true });
  }

  function offer(i) {
    show(function (c) {
      var first = paragraph([make('b', null, name() + ' ' + text(i.latest)), ' is out. You have ' + text(i.current) + '.']);
      c.appendChild(first);
      if (text(i.notes)) c.appendChild(make('p', 'dvx-notes', text(i.notes)));

      var skip = function (tooltip) {
        return button('Skip this version', tooltip, function () {
          send('skip');
          dismissed = true;
          setDot(false);
          close(false);
        });
      };

      if (i.osTooOld) {
        c.appendChild(make('p', 'dvx-notes', 'It needs macOS ' + text(i.minMacOS) + ' or newer, so ' + name() + ' ' +
          text(i.current) + ' stays as it is on this Mac.'));
        c.appendChild(row([
          button('OK', 'Close', function () {
            dismissed = true;
            close(false);
          }),
          skip("Don't offer " + text(i.latest) + ' again.')
        ]));
        return;
      }

      var main = i.canInstall
        ? button('Update now', 'Downloads the signed Duskvane installer, checks it, and opens it. Save your project first.', function () {
          downloading = true;
          send('install');
          progress(0, Number(i.bytes) || 0);
        }, 'dvx-go')
        : button('Get it', 'Opens the page where you can download it.', function () {
          send('open');
          close(false);
        }, 'dvx-go');

      c.appendChild(row([
        main,
        button('Later', 'Hide this until you open the plugin again.', function () {
          dismissed = true;
          close(false);
        }),
        skip("Don't offer " + text(i.latest) + ' again. A newer version will still be offered.')
      ]));
    });
  }

  function progress(got, total) {
    var pct = total > 0 ? Math.min(100, Math.round((100 * got) / total)) : 0;
    var bar = card && card.querySelector('.dvx-bar');
    if (bar) {
      bar.querySelector('i').style.width = pct + '%';
      var line = card.querySelector('.dvx-pct');
      var stop = card.querySelector('.dvx-stop');
      if (line && !(stop && stop.disabled)) line.textContent = total > 0 ? 'Downloading… ' + pct + '%' : 'Downloading…';
      bar.setAttribute('aria-valuenow', String(pct));
      return;
    }
    show(function (c) {
      var line = make('div', 'dvx-pct', 'Downloading…');
      var track = make('div', 'dvx-bar');
      track.setAttribute('role', 'progressbar');
      track.setAttribute('aria-label', 'Download');
      track.appendChild(make('i'));
      c.appendChild(line);
      c.appendChild(track);
      c.appendChild(row([
        button('Stop', 'Stops the download. Nothing is installed.', function (b) {
          send('cancel');
          line.textContent = 'Stopping…';
          b.disabled = true;
        }, 'dvx-stop')
      ]));
    }, name() + ' download');
  }

  function messageCard(parts, label, buttons) {
    show(function (c) {
      c.appendChild(paragraph(parts));
      var v = buttons.version ? versionLine() : null;
      if (v) c.appendChild(v);
      c.appendChild(row(buttons.list));
    }, label);
  }

  function check() {
    if (downloading) return;
    send('check');
    show(function (c) {
      c.appendChild(paragraph(['Checking for a newer ' + name() + '…']));
      var v = versionLine();
      if (v) c.appendChild(v);
    }, name() + ' updates');
  }

  function menu() {
    show(function (c) {
      c.appendChild(row([
        button('Open ' + name() + "'s page", 'Opens it on ' + SITE_HOST + '.', function () {
          send('open');
          close(false);
        }),
        button('Check for updates', shownVersion ? 'You have ' + shownVersion + '.' : 'Checks ' + SITE_HOST + ' now.', function () {
          check();
        })
      ], 'dvx-row dvx-menu'));
      c.lastChild.style.marginTop = '0';
    }, name() + ' menu');
  }

  // ---- events from the native side ---------------------------------------------

  function onEvent(e) {
    if (!e || typeof e !== 'object' || !e.type) return;
    if (e.type === 'info') {
      state = e;
      var out = !!(e.ok && e.newer && !e.skipped);
      setDot(out);
      if (e.current !== undefined && e.current !== null) shownVersion = text(e.current);
      if (e.auto === true) {
        if (out && !dismissed && !downloading) offer(e);
        return;
      }
      if (e.newer) offer(e);
      else messageCard(['You have the newest ' + name() + '.'], name() + ' updates', { version: true, list: [closeButton()] });
      return;
    }
    if (e.type === 'progress') {
      if (downloading) progress(Number(e.got) || 0, Number(e.total));
      return;
    }
    if (e.type === 'installerOpened') {
      downloading = false;
      setDot(false);
      messageCard([make('b', null, 'Installer is open.'), ' Follow its steps, then quit ' + hostName() +
        ' and open your project again to use ' + name() + ' ' + text(e.latest) + '.'], name() + ' update', { list: [closeButton()] });
      return;
    }
    if (e.type === 'error') {
      downloading = false;
      if (e.stage === 'check') {
        messageCard(["Couldn't reach " + SITE_HOST + ' to check for updates. ' + name() + ' keeps working as it is.'],
          name() + ' updates', {
            version: true,
            list: [button('Retry', 'Check again now.', function () {
              check();
            }, 'dvx-go'), closeButton()]
          });
      } else {
        messageCard([text(e.message) || 'Something went wrong. Nothing was installed.'], name() + ' update',
          { list: [closeButton()] });
      }
    }
  }

  // ---- start -------------------------------------------------------------------

  function insertStyles() {
    if (doc.getElementById('dvx-css')) return;
    var style = make('style', null, CSS);
    style.id = 'dvx-css';
    (doc.head || doc.documentElement).appendChild(style);
  }

  function bindLogo(el) {
    el.classList.add('dvx-logo');
    if (!el.hasAttribute('tabindex')) el.setAttribute('tabindex', '0');
    el.setAttribute('role', 'link');
    tip(el, 'Opens ' + name() + "'s page on " + SITE_HOST + '. Right-click: Check for updates.');
    var activate = function () {
      send('open');
      send('auto');
    };
    el.addEventListener('click', activate);
    el.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        activate();
      }
    });
    el.addEventListener('contextmenu', function (e) {
      e.preventDefault();
      menu();
    });
  }

  function init(options) {
    if (started) return;
    started = true;
    opts = {};
    var k;
    for (k in DEFAULTS) opts[k] = DEFAULTS[k];
    for (k in options || {}) opts[k] = options[k];
    shownVersion = text(opts.version);
    insertStyles();

    logos = elementsOf(opts.logo).concat(elementsOf(opts.also));
    for (var i = 0; i < logos.length; i++) bindLogo(logos[i]);

    var checks = elementsOf(opts.checkButton);
    for (var j = 0; j < checks.length; j++) {
      tip(checks[j], 'Checks ' + SITE_HOST + ' for a newer version now.');
      checks[j].addEventListener('click', function () {
        check();
      });
    }

    var b = backend();
    if (b && typeof b.addEventListener === 'function') b.addEventListener('dvxUpdate', onEvent);

    doc.addEventListener('pointerdown', function (e) {
      if (card && !card.contains(e.target)) close(false);
    }, true);
    // On the window in the capture phase: ahead of every handler of the page.
    global.addEventListener('keydown', function (e) {
      if (e.key !== 'Escape' || !card) return;
      e.stopPropagation();
      if (downloading) {
        e.preventDefault();
        return;
      }
      close(false);
    }, true);
    global.addEventListener('resize', place);

    send('auto');
  }

  global.DuskvaneUpdate = {
    init: init,
    check: function () {
      if (opts) check();
    },
    version: VERSION,
    _onEvent: function (e) {
      if (opts) onEvent(e);
    },
    _state: function () {
      return state;
    }
  };
})(window);
