// A page server on 127.0.0.1 that answers exactly as the editor's resource
// provider does: the body-only page file wrapped in the fixed head and tail
// for "/" and "/index.html", the three module files by name, nothing else.

import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';

export const PAGE_HEAD = '<!doctype html><html><head><meta charset="utf-8">'
  + '<meta name="viewport" content="width=device-width,initial-scale=1">'
  + '<style>body{margin:0}[hidden]{display:none!important}</style></head><body>';
export const PAGE_TAIL = '</body></html>';

const MODULES = {
  'duskvane-looks.js': 'text/javascript',
  'duskvane-looks.css': 'text/css',
  'duskvane-update.js': 'text/javascript',
};

/** The resource a path names, as the editor maps it: { name, type } or null. */
export function resourceFor(path) {
  const name = path === '' || path === '/' ? 'index.html' : path.slice(path.indexOf('/') + 1);
  if (name === 'index.html') return { name, type: 'text/html' };
  return Object.prototype.hasOwnProperty.call(MODULES, name) ? { name, type: MODULES[name] } : null;
}

/** Serves the built page folder `dir`; resolves to { url, close() }. */
export async function startPageServer(dir) {
  const files = {};
  files['index.html'] = Buffer.concat([
    Buffer.from(PAGE_HEAD), await readFile(join(dir, 'index.html')), Buffer.from(PAGE_TAIL),
  ]);
  for (const name of Object.keys(MODULES)) files[name] = await readFile(join(dir, name));

  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    const r = resourceFor(path);
    if (!r) {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not found');
      return;
    }
    res.writeHead(200, { 'content-type': r.type, 'cache-control': 'no-store' });
    res.end(files[r.name]);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
