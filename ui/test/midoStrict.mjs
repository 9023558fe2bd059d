// Reads MIDI files back with an independent reader (Debian's python3-mido),
// strictly: the header and track chunk lengths must match the bytes exactly,
// one end-of-track must close the track, and nothing may follow it.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const READER = `
import json, struct, sys, mido
out = []
for name in sys.argv[1:]:
    raw = open(name, 'rb').read()
    assert raw[0:4] == b'MThd' and struct.unpack('>I', raw[4:8])[0] == 6, 'header chunk'
    assert raw[14:18] == b'MTrk', 'track chunk'
    size = struct.unpack('>I', raw[18:22])[0]
    assert size == len(raw) - 22, 'MTrk length %d, %d bytes follow' % (size, len(raw) - 22)
    f = mido.MidiFile(name, clip=False, charset='utf-8')
    assert f.type == 0 and f.ticks_per_beat == 480 and len(f.tracks) == 1
    t, ons, offs, ends, name_ = 0, [], [], [], ''
    for m in f.tracks[0]:
        t += m.time
        if m.type == 'end_of_track': ends.append(t)
        elif ends: raise AssertionError('an event after the end of track')
        elif m.type == 'track_name': name_ = m.name
        elif m.type == 'note_on' and m.velocity > 0: ons.append([t, m.note, m.velocity])
        elif m.type in ('note_on', 'note_off'): offs.append([t, m.note])
    assert len(ends) == 1, 'one end of track'
    out.append({'end': ends[0], 'ons': ons, 'offs': offs, 'name': name_})
print(json.dumps(out))
`;

/** The python that has mido, or null. The system python may sit behind another on PATH. */
export function findMido() {
  for (const py of ['/usr/bin/python3', 'python3']) {
    const r = spawnSync(py, ['-c', 'import mido'], { encoding: 'utf8' });
    if (r.status === 0) return py;
  }
  return null;
}

/**
 * Each file (bytes) read back: { end, ons: [[tick, pitch, vel]], offs: [[tick, pitch]], name }.
 * Throws with the reader's complaint when a file is not sound.
 */
export function readStrict(python, files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarovin-mido-'));
  try {
    const names = files.map((bytes, k) => {
      const p = path.join(dir, `f${k}.mid`);
      fs.writeFileSync(p, bytes);
      return p;
    });
    const r = spawnSync(python, ['-c', READER, ...names], { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 });
    if (r.status !== 0) throw new Error(r.stderr.trim().split('\n').pop());
    return JSON.parse(r.stdout);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
