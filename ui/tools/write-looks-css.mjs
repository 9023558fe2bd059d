// Writes ui/shared/duskvane-looks.css from the looks module's own data, so the
// stylesheet and the script can never disagree:  node ui/tools/write-looks-css.mjs
import { readFileSync, writeFileSync } from 'node:fs';
import vm from 'node:vm';

const here = new URL('../shared/', import.meta.url);
const ctx = { console };
vm.runInNewContext(readFileSync(new URL('duskvane-looks.js', here), 'utf8'), ctx);
writeFileSync(new URL('duskvane-looks.css', here), ctx.DvnLooks.cssText());
