import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cardFileName, cardTrackName, cleanPart, heartedZipName, lovedFileName, zipNameFor } from '../src/gen/fileNames.js';

test('card file names: kind, number, dashed name, label, tempo and the capture bar', () => {
  const cases = [
    [[2, { name: 'Glass  Tide', char: 'Pulse' }, 122], 'Tarovin_3_Glass-Tide_Pulse_122bpm.mid'],
    [[0, { kind: 'rhythm', name: 'Low Step', style: 'Stabs' }, 96], 'Tarovin_Chords_1_Low-Step_Stabs_96bpm.mid'],
    [[0, { kind: 'rhythm', name: 'Low Step', style: 'Stabs', genre: 'House' }, 96], 'Tarovin_Chords_1_Low-Step_House_96bpm.mid'],
    [[7, { kind: 'mix', name: 'Neon Halo', a: { char: 'Flow' }, c: { style: 'Pads' } }, 120.4], 'Tarovin_ArpChords_8_Neon-Halo_Flow+Pads_120bpm.mid'],
    [[0, { name: 'Amber Bloom', char: 'Wild' }, 122, 5], 'Tarovin_1_Amber-Bloom_Wild_122bpm_bar5.mid'],
    [[0, { name: 'Amber Bloom', char: 'Wild' }, 122, 1], 'Tarovin_1_Amber-Bloom_Wild_122bpm.mid'],
    // Separators, colons and control characters never reach the editor.
    [[0, { name: '../..\\etc:passwd\u0000\u001f x', char: 'Pulse' }, 122], 'Tarovin_1_....etcpasswd-x_Pulse_122bpm.mid'],
  ];
  for (const [args, want] of cases) assert.equal(cardFileName(...args), want);
});

test('track names, archive names and the cleaner', () => {
  assert.equal(cardTrackName({ name: 'Glass  Tide' }), 'Tarovin Glass  Tide');
  assert.equal(heartedZipName(2), 'Tarovin_hearted_2_ideas.zip');
  assert.equal(zipNameFor('Tarovin_3_Glass-Tide_Pulse_122bpm.mid'), 'Tarovin_3_Glass-Tide_Pulse_122bpm.zip');
  assert.equal(cleanPart('a/b\\c:d\u007fe\nf'), 'abcdef');
  assert.equal(lovedFileName('Glass  Tide', 96), 'Tarovin_Loved_Glass-Tide_96bpm.mid');
  assert.equal(lovedFileName('', 96), 'Tarovin_Loved_idea_96bpm.mid');
});
