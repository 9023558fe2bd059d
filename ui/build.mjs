// Builds the body-only page file the editor embeds as "index.html": the page's
// ES modules are bundled into one classic script and inlined into the template,
// the look style sheets and the three font faces (woff2, Latin) are inlined as
// one style element, and the product version goes into its version label. The
// three shared module files sit beside it as their own resources. Nothing the
// page shows is fetched from outside it.
//
//   node ui/build.mjs --out DIR [--version X.Y.Z] [--minify]
//
// The version is the one CMake's project() states: the native build hands it
// over; without --version it is read from that same line of CMakeLists.txt.
//
// Exits non-zero with a one-line reason on any failure, so a build system can
// stop on it.

import { readFile, writeFile, mkdir, access } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const UI = dirname(fileURLToPath(import.meta.url));
const ENTRY = join(UI, 'src', 'main.js');
const TEMPLATE = join(UI, 'index.html');
const SHARED = join(UI, 'shared');
const MARK = '<!-- main-script -->';
const VERSION_MARK = '<!-- version -->';
const STYLES_MARK = '<!-- page-styles -->';
const STYLES = join(UI, 'src', 'styles');
const FONT_PACKAGES = join(UI, 'node_modules', '@fontsource');
const CMAKE_LISTS = join(UI, '..', 'CMakeLists.txt');
const VERSION_FORM = /^\d+\.\d+\.\d+$/;

// Resource files the page refers to by these names; absent ones get a note.
const SHARED_FILES = ['duskvane-looks.js', 'duskvane-looks.css', 'duskvane-update.js'];

// Style sheets inlined in this order: later looks override the base rules.
const STYLE_FILES = ['looks-tokens.css', 'looks.css', 'window.css', 'fit.css'];

// The embedded faces: family, npm package, weights. Text waits for them
// (font-display: block) so the window never shows a fallback first.
const FONTS = [
  ['Chakra Petch', 'chakra-petch', [500, 600, 700]],
  ['IBM Plex Mono', 'ibm-plex-mono', [400, 500, 600]],
  ['IBM Plex Sans', 'ibm-plex-sans', [400, 500, 600]],
];

/** The woff2 file of one face and weight (Latin subset). */
const fontFile = (pkg, weight) => join(FONT_PACKAGES, pkg, 'files', `${pkg}-latin-${weight}-normal.woff2`);

function fail(msg) {
  process.stderr.write(`page build: ${msg}\n`);
  process.exit(1);
}

function parseArgs(argv) {
  const opts = { out: null, version: null, minify: false };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--out') {
      if (i + 1 >= argv.length) fail('--out needs a folder');
      opts.out = argv[++i];
    } else if (a.startsWith('--out=')) opts.out = a.slice(6);
    else if (a === '--version') {
      if (i + 1 >= argv.length) fail('--version needs a version such as 1.2.3');
      opts.version = argv[++i];
    } else if (a.startsWith('--version=')) opts.version = a.slice(10);
    else if (a === '--minify') opts.minify = true;
    else fail(`unknown argument "${a}" (usage: node build.mjs --out DIR [--version X.Y.Z] [--minify])`);
  }
  if (!opts.out) fail('missing --out DIR (usage: node build.mjs --out DIR [--version X.Y.Z] [--minify])');
  return opts;
}

async function exists(p) {
  try {
    await access(p);
    return true;
  } catch {
    return false;
  }
}

function noteFor(name) {
  const note = `The ${name} module is not part of this build.`;
  return name.endsWith('.css') ? `/* ${note} */\n` : `// ${note}\n`;
}

/** The version of CMake's project() line, for a build that was not handed one. */
async function cmakeVersion() {
  let text;
  try {
    text = await readFile(CMAKE_LISTS, 'utf8');
  } catch (e) {
    fail(`no --version given and cannot read ${CMAKE_LISTS}: ${e.message}`);
  }
  const m = text.match(/^\s*project\s*\(\s*Tarovin\s+VERSION\s+(\S+?)[\s)]/m);
  if (!m) fail(`no --version given and ${CMAKE_LISTS} has no "project(Tarovin VERSION x.y.z" line`);
  return m[1];
}

async function loadEsbuild() {
  try {
    return await import('esbuild');
  } catch {
    fail(`esbuild is not installed: run "npm ci" in ${UI}`);
  }
}

async function fontFaces() {
  let css = '';
  for (const [family, pkg, weights] of FONTS) {
    for (const w of weights) {
      let data;
      try {
        data = await readFile(fontFile(pkg, w));
      } catch {
        fail(`the font ${family} ${w} is missing (${fontFile(pkg, w)}): run "npm ci" in ${UI}`);
      }
      css += `@font-face{font-family:"${family}";font-style:normal;font-weight:${w};font-display:block;`
        + `src:url(data:font/woff2;base64,${data.toString('base64')}) format("woff2")}\n`;
    }
  }
  return css;
}

async function pageStyles() {
  let css = await fontFaces();
  for (const name of STYLE_FILES) {
    try {
      css += await readFile(join(STYLES, name), 'utf8');
    } catch (e) {
      fail(`cannot read the style sheet ${join(STYLES, name)}: ${e.message}`);
    }
  }
  if (/<\/style/i.test(css)) fail('a style sheet contains "</style" and cannot be inlined');
  return `<style>\n${css}</style>`;
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const out = resolve(opts.out);
  const esbuild = await loadEsbuild();

  let template;
  try {
    template = await readFile(TEMPLATE, 'utf8');
  } catch (e) {
    fail(`cannot read the page template ${TEMPLATE}: ${e.message}`);
  }
  if (template.split(MARK).length !== 2) fail(`the page template must hold "${MARK}" exactly once`);
  if (/<\/?(html|head|body)[\s>]/i.test(template)) fail('the page template must hold body content only (no html, head or body elements)');
  if (template.split(VERSION_MARK).length !== 2) fail(`the page template must hold "${VERSION_MARK}" exactly once`);
  if (template.split(STYLES_MARK).length !== 2) fail(`the page template must hold "${STYLES_MARK}" exactly once`);
  const version = opts.version ?? (await cmakeVersion());
  if (!VERSION_FORM.test(version)) fail(`the version "${version}" is not of the form X.Y.Z`);

  let code;
  try {
    const result = await esbuild.build({
      entryPoints: [ENTRY],
      bundle: true,
      format: 'iife',
      platform: 'browser',
      target: ['es2020'],
      minify: opts.minify,
      write: false,
      charset: 'utf8',
      legalComments: 'none',
      logLevel: 'silent',
    });
    code = result.outputFiles[0].text;
  } catch (e) {
    const first = e.errors && e.errors[0];
    const where = first && first.location ? ` (${first.location.file}:${first.location.line})` : '';
    fail(`bundling failed: ${first ? first.text : e.message}${where}`);
  }
  // An inline script ends at the first "</script"; the bundler escapes it in
  // strings, anything left would cut the page short.
  if (/<\/script/i.test(code)) fail('the bundled script contains "</script" and cannot be inlined');

  const styles = await pageStyles();
  const page = template.replace(VERSION_MARK, () => version).replace(STYLES_MARK, () => styles)
    .replace(MARK, () => `<script>\n${code}</script>`);

  try {
    await mkdir(out, { recursive: true });
    await writeFile(join(out, 'index.html'), page);
    for (const name of SHARED_FILES) {
      const src = join(SHARED, name);
      const body = (await exists(src)) ? await readFile(src) : noteFor(name);
      await writeFile(join(out, name), body);
    }
  } catch (e) {
    fail(`cannot write into ${out}: ${e.message}`);
  }
  process.stdout.write(`page build: ${join(out, 'index.html')} (${page.length} bytes) and ${SHARED_FILES.length} module files\n`);
}

main().catch((e) => fail(e && e.message ? e.message : String(e)));
