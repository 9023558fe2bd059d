// Stored (uncompressed) zip archives of several files, for a download of many
// MIDI files at once. Names are UTF-8 and marked so (flag bit 11), and are
// cleaned of path parts so an archive can never write outside its folder,
// kept short enough to unpack, and never two alike.

import { crc32 } from './crc32.js';

const utf8 = new TextEncoder();
const UTF8_FLAG = 0x0800;
// Made on Unix (high byte 3), zip 2.0: Info-ZIP's unzip ignores the UTF-8 flag of
// entries made on FAT and reads their names in the DOS code page instead.
const MADE_BY = 0x0314;
const FILE_MODE = 0o100644 * 0x10000; // a plain file, rw-r--r--, in the high half
const DOS_DATE = 0x0021; // 1 January 1980, the earliest a zip date can say

// unzip refuses longer names ("File name too long") on common file systems,
// and the header's length field is only 16 bits.
export const MAX_NAME_BYTES = 200;
const EXT = /\.[^.\s]{1,16}$/;

const byteLength = (s) => utf8.encode(s).length;

/** The longest start of `s` within `max` bytes of UTF-8, cut between characters. */
function cutBytes(s, max) {
  let out = '';
  let used = 0;
  for (const ch of s) {
    const n = byteLength(ch);
    if (used + n > max) break;
    out += ch;
    used += n;
  }
  return out;
}

/** `stem + tail + ext` within `max` bytes, shortening only the stem, so the extension survives. */
function fitName(stem, tail, ext, max) {
  return cutBytes(stem, max - byteLength(tail) - byteLength(ext)).trimEnd() + tail + ext;
}

const splitExt = (name) => {
  const m = EXT.exec(name);
  return m && m.index > 0 ? [name.slice(0, m.index), m[0]] : [name, ''];
};

/** An entry name without folders, parent steps or control characters, at most MAX_NAME_BYTES long. */
export function zipEntryName(name) {
  const clean = String(name ?? '')
    .replace(/[/\\]/g, '_')
    .replace(/\.{2,}/g, '.')
    .replace(/[\u0000-\u001f\u007f]/g, '_')
    .trim();
  if (clean === '' || clean === '.') return 'file';
  if (byteLength(clean) <= MAX_NAME_BYTES) return clean;
  const [stem, ext] = splitExt(clean);
  return fitName(stem, '', ext, MAX_NAME_BYTES) || 'file';
}

/**
 * Entry names for files named `names`, in order: each cleaned, and a name met
 * again numbered "Name (2).mid", "Name (3).mid", … so unpacking never asks to
 * replace a file. Names are told apart without case, as macOS's disks do.
 */
export function zipEntryNames(names) {
  const key = (s) => s.toLowerCase();
  const clean = names.map(zipEntryName);
  const given = new Set(clean.map(key));
  const used = new Set();
  return clean.map((name) => {
    let out = name;
    if (used.has(key(name))) {
      const [stem, ext] = splitExt(name);
      for (let n = 2; ; n += 1) {
        out = fitName(stem, ` (${n})`, ext, MAX_NAME_BYTES);
        if (!used.has(key(out)) && !given.has(key(out))) break;
      }
    }
    used.add(key(out));
    return out;
  });
}

class Writer {
  constructor() {
    this.parts = [];
    this.length = 0;
  }

  u16(n) {
    this.bytes([n & 255, (n >>> 8) & 255]);
  }

  u32(n) {
    this.bytes([n & 255, (n >>> 8) & 255, (n >>> 16) & 255, (n >>> 24) & 255]);
  }

  bytes(b) {
    const u = b instanceof Uint8Array ? b : Uint8Array.from(b);
    this.parts.push(u);
    this.length += u.length;
  }

  done() {
    const out = new Uint8Array(this.length);
    let at = 0;
    for (const p of this.parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }
}

function asBytes(data) {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer || Array.isArray(data)) return new Uint8Array(data);
  if (typeof data === 'string') return utf8.encode(data);
  return new Uint8Array(0);
}

/** The fields the local header and the central directory entry share, in their order:
    version needed, flags, method (stored), time, date, CRC, both sizes, name length,
    extra length. */
function sharedHeaderFields(w, e) {
  w.u16(20);
  w.u16(UTF8_FLAG);
  w.u16(0);
  w.u16(0);
  w.u16(DOS_DATE);
  w.u32(e.crc);
  w.u32(e.data.length);
  w.u32(e.data.length);
  w.u16(e.name.length);
  w.u16(0);
}

/** The archive's bytes for files [{ name, data }], stored in the order given. */
export function zipBytes(files) {
  const list = (Array.isArray(files) ? files : []).filter(Boolean);
  const names = zipEntryNames(list.map((f) => f.name));
  const entries = list.map((f, i) => {
    const data = asBytes(f.data);
    return { name: utf8.encode(names[i]), data, crc: crc32(data), offset: 0 };
  });

  const w = new Writer();
  for (const e of entries) {
    e.offset = w.length;
    w.u32(0x04034b50);
    sharedHeaderFields(w, e);
    w.bytes(e.name);
    w.bytes(e.data);
  }

  const dirOffset = w.length;
  for (const e of entries) {
    w.u32(0x02014b50);
    w.u16(MADE_BY);
    sharedHeaderFields(w, e);
    w.u16(0);
    w.u16(0);
    w.u16(0);
    w.u32(FILE_MODE);
    w.u32(e.offset);
    w.bytes(e.name);
  }
  const dirSize = w.length - dirOffset;

  w.u32(0x06054b50);
  w.u16(0);
  w.u16(0);
  w.u16(entries.length);
  w.u16(entries.length);
  w.u32(dirSize);
  w.u32(dirOffset);
  w.u16(0);
  return w.done();
}
