import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { crc32 } from '../src/gen/crc32.js';
import { zipBytes, zipEntryName, zipEntryNames, MAX_NAME_BYTES } from '../src/gen/zip.js';
import { b64, fromB64, B64_CHUNK } from '../src/gen/base64.js';
import { midiFile } from '../src/gen/midiFile.js';

const utf8 = (s) => new TextEncoder().encode(s);
const u16 = (b, at) => b[at] | (b[at + 1] << 8);
const u32 = (b, at) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;

test('CRC-32', () => {
  assert.equal(crc32(utf8('abc')), 0x352441c2);
  assert.equal(crc32(utf8('')), 0);
  assert.equal(crc32(utf8('123456789')), 0xcbf43926);
});

test('one stored file: headers, sizes, offsets and the UTF-8 flag', () => {
  const data = Uint8Array.from({ length: 10 }, (_, i) => i);
  const z = zipBytes([{ name: 'a.mid', data }]);
  assert.equal(z.length, 30 + 5 + 10 + 46 + 5 + 22);
  assert.equal(u32(z, 0), 0x04034b50);
  assert.equal(u16(z, 6), 0x0800, 'local flags: UTF-8 names');
  assert.equal(u16(z, 12), 0x0021);
  assert.equal(u32(z, 14), crc32(data));
  assert.deepEqual([u32(z, 18), u32(z, 22), u16(z, 26)], [10, 10, 5]);
  const dir = 45;
  assert.equal(u32(z, dir), 0x02014b50);
  assert.equal(u16(z, dir + 8), 0x0800, 'directory flags: UTF-8 names');
  assert.equal(u16(z, dir + 4), 0x0314, 'made on Unix, so unzip keeps UTF-8 names');
  assert.equal(u32(z, dir + 38) >>> 16, 0o100644, 'a plain file, rw-r--r--');
  assert.equal(u32(z, dir + 42), 0, 'offset of the local header');
  const end = z.length - 22;
  assert.equal(u32(z, end), 0x06054b50);
  assert.deepEqual([u16(z, end + 8), u16(z, end + 10), u32(z, end + 12), u32(z, end + 16)], [1, 1, 51, 45]);
});

test('entry names cannot leave the archive folder', () => {
  const cases = [
    ['Tarovin_Idea.mid', 'Tarovin_Idea.mid'],
    ['../../etc/passwd', '._._etc_passwd'],
    ['a\\b/c.mid', 'a_b_c.mid'],
    ['..', 'file'],
    ['', 'file'],
    [undefined, 'file'],
    ['tab\there.mid', 'tab_here.mid'],
    ['Nachtflug – Süß.mid', 'Nachtflug – Süß.mid'],
  ];
  for (const [name, clean] of cases) assert.equal(zipEntryName(name), clean, String(name));
});

test('long entry names are cut to 200 bytes between characters and keep their extension', () => {
  const bytes = (s) => utf8(s).length;
  const cases = [
    // [name, wanted length in bytes, wanted end]
    ['a'.repeat(300) + '.mid', 200, 'a.mid'],
    ['Ü'.repeat(150) + '.mid', 200, 'Ü.mid'], // 2-byte characters: 98 fit before the extension
    ['夜'.repeat(100) + '.mid', 199, '夜.mid'], // 3-byte characters: 65 of them, 199 bytes
    ['😀'.repeat(80), 200, '😀'],
    ['x'.repeat(80000) + '.mid', 200, 'x.mid'],
    ['b'.repeat(200), 200, 'b'],
  ];
  for (const [name, length, end] of cases) {
    const cut = zipEntryName(name);
    assert.equal(bytes(cut), length, `${name.slice(0, 8)}…: length`);
    assert.ok(cut.endsWith(end), `${name.slice(0, 8)}…: ${cut.slice(-8)}`);
    assert.ok(!cut.includes('\ufffd') && name.startsWith(cut.slice(0, -end.length)), 'cut between characters');
  }
  const z = zipBytes([{ name: 'x'.repeat(80000) + '.mid', data: 'x' }]);
  assert.equal(u16(z, 26), MAX_NAME_BYTES, 'the length field holds the whole name');
});

test('a name met again is numbered, never replaced', () => {
  const long = 'n'.repeat(250) + '.mid';
  const cases = [
    [['Idea.mid', 'Idea.mid', 'Idea.mid'], ['Idea.mid', 'Idea (2).mid', 'Idea (3).mid']],
    [['a.mid', 'A.MID'], ['a.mid', 'A (2).MID']],
    [['a.mid', 'a.mid', 'a (2).mid'], ['a.mid', 'a (3).mid', 'a (2).mid']],
    [['x/y.mid', 'x\\y.mid'], ['x_y.mid', 'x_y (2).mid']],
    [['', undefined], ['file', 'file (2)']],
    [[long, long], ['n'.repeat(196) + '.mid', 'n'.repeat(192) + ' (2).mid']],
  ];
  for (const [names, want] of cases) assert.deepEqual(zipEntryNames(names), want, names.join(' | ').slice(0, 40));
});

function hasUnzip() {
  return spawnSync('unzip', ['-v'], { encoding: 'utf8' }).status === 0;
}

test('archives pass unzip -t and unpack with every name, long and repeated ones too', { skip: hasUnzip() ? false : 'unzip is not installed (apt-get install -y unzip)' }, () => {
  const files = [
    { name: 'Tarovin_Déjà-vu_124bpm.mid', data: midiFile([{ tick: 0, dur: 480, pitch: 60, vel: 100 }], 124, 'Déjà vu') },
    { name: 'Tarovin_夜_120bpm.mid', data: midiFile([], 120, '夜') },
    { name: 'empty.txt', data: new Uint8Array(0) },
    { name: 'Tarovin_Idea.mid', data: midiFile([], 120, 'one') },
    { name: 'Tarovin_Idea.mid', data: midiFile([], 120, 'two') },
    { name: 'Ö'.repeat(300) + '.mid', data: midiFile([], 120, 'long') },
  ];
  const names = ['Tarovin_Déjà-vu_124bpm.mid', 'Tarovin_夜_120bpm.mid', 'empty.txt', 'Tarovin_Idea.mid', 'Tarovin_Idea (2).mid',
    'Ö'.repeat(98) + '.mid'];
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarovin-zip-'));
  try {
    const file = path.join(dir, 'Tarovin.zip');
    fs.writeFileSync(file, zipBytes(files));
    const t = spawnSync('unzip', ['-t', file], { encoding: 'utf8' });
    assert.equal(t.status, 0, t.stdout + t.stderr);
    assert.match(t.stdout, /No errors detected/);

    const out = path.join(dir, 'out');
    // unzip honours the UTF-8 flag only in a UTF-8 locale.
    // No input: unzip would stop at a question to replace a file.
    const x = spawnSync('unzip', ['-q', file, '-d', out], { encoding: 'utf8', input: '', env: { ...process.env, LC_ALL: 'C.UTF-8' } });
    assert.equal(x.status, 0, x.stdout + x.stderr);
    assert.deepEqual(fs.readdirSync(out).sort(), [...names].sort());
    files.forEach((f, i) => assert.deepEqual(new Uint8Array(fs.readFileSync(path.join(out, names[i]))), f.data, names[i]));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('Base64 of long files has no padding inside', () => {
  assert.equal(B64_CHUNK % 3, 0);
  for (const n of [0, 1, 2, 3, B64_CHUNK - 1, B64_CHUNK, B64_CHUNK + 1, 3 * B64_CHUNK + 2, 100000]) {
    const bytes = Uint8Array.from({ length: n }, (_, i) => (i * 131 + 7) & 255);
    const text = b64(bytes);
    assert.equal(text, Buffer.from(bytes).toString('base64'), `${n} bytes`);
    assert.ok(!/=[^=]/.test(text), 'padding only at the end');
    assert.deepEqual(fromB64(text), bytes);
  }
  assert.equal(b64([104, 105]), 'aGk=');
  assert.deepEqual(fromB64('aG k=\n'), Uint8Array.from([104, 105]));
});

test('a 1 MiB file goes through Base64 in 33 pieces and comes back the same', () => {
  const bytes = Uint8Array.from({ length: 1 << 20 }, (_, i) => (i * 7919 + (i >> 9)) & 255);
  assert.equal(Math.ceil(bytes.length / B64_CHUNK), 33);
  const text = b64(bytes);
  assert.equal(text, Buffer.from(bytes).toString('base64'));
  assert.deepEqual(fromB64(text), bytes);
});

test('damaged Base64 is refused, never decoded in part', () => {
  for (const bad of ['aGk', 'aG!k', 'aG=k', 'a===', 'aGk=aGk=', '====', 'aGk=\u0000']) {
    assert.throws(() => fromB64(bad), /not Base64/, JSON.stringify(bad));
  }
  assert.deepEqual(fromB64(''), new Uint8Array(0));
});
