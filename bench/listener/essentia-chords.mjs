// Chord and key estimate of essentia.js (HPCP + ChordsDetection, Key) on audio that the
// listener benchmark rendered, scored against the known progression.
//
// node essentia-chords.mjs FILE.f32 SAMPLE_RATE SECONDS_PER_CHORD TRUTH [RUNS]
//   FILE.f32  mono float32 little-endian samples
//   TRUTH     triad labels per chord, comma separated, sharps ("C,Am,F,G,Dm,G,C,C,...")
//   RUNS      analyses timed, the fastest reported (5)
// Prints one JSON line.

import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import essentiaPackage from 'essentia.js';

const { Essentia, EssentiaWASM } = essentiaPackage;

const [file, rateText, chordSecondsText, truthText, runsText] = process.argv.slice(2);
const runs = Math.max(1, Math.trunc(Number(runsText)) || 5);
if (!file || !rateText || !chordSecondsText || !truthText) {
  console.error('usage: node essentia-chords.mjs FILE.f32 SAMPLE_RATE SECONDS_PER_CHORD TRUTH');
  process.exit(2);
}

const sampleRate = Number(rateText);
const chordSeconds = Number(chordSecondsText);
const truth = truthText.split(',');
const bytes = readFileSync(file);
const audio = new Float32Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 4));

const essentia = new Essentia(EssentiaWASM);
const frameSize = 4096;
const hopSize = 2048;

function analyse() {
  const frames = essentia.FrameGenerator(audio, frameSize, hopSize);
  const pcps = new EssentiaWASM.VectorVectorFloat();
  const meanPcp = new Float64Array(12);
  for (let i = 0; i < frames.size(); i++) {
    const windowed = essentia.Windowing(frames.get(i), true, frameSize, 'blackmanharris62').frame;
    const spectrum = essentia.Spectrum(windowed, frameSize).spectrum;
    const peaks = essentia.SpectralPeaks(spectrum, 0.00001, 5000, 100, 40, 'magnitude', sampleRate);
    const hpcp = essentia.HPCP(peaks.frequencies, peaks.magnitudes, true, 500, 8, 5000, false, 40, false,
      'unitMax', 440, sampleRate, 12, 'cosine', 1).hpcp;
    pcps.push_back(hpcp);
    const values = essentia.vectorToArray(hpcp);
    for (let p = 0; p < 12; p++) meanPcp[p] += values[p];
  }

  // Chords over half a chord's length, so each chord gets its own estimate.
  const detected = essentia.ChordsDetection(pcps, hopSize, sampleRate, chordSeconds / 2);
  const labels = [];
  for (let i = 0; i < detected.chords.size(); i++) labels.push(detected.chords.get(i));

  const key = essentia.Key(essentia.arrayToVector(Float32Array.from(meanPcp)), 4, 12, 'temperley');
  return { labels, key };
}

// The fastest of the runs: the machine may be shared.
let seconds = Infinity;
let result;
for (let run = 0; run < runs; run++) {
  const started = performance.now();
  result = analyse();
  seconds = Math.min(seconds, (performance.now() - started) / 1000);
}
const { labels, key } = result;

// Each chord: the most frequent label among the frames whose centre lies inside it.
const chords = [];
let correct = 0;
for (let c = 0; c < truth.length; c++) {
  const counts = new Map();
  for (let i = 0; i < labels.length; i++) {
    const centre = (i * hopSize) / sampleRate;
    if (centre >= c * chordSeconds && centre < (c + 1) * chordSeconds)
      counts.set(labels[i], (counts.get(labels[i]) || 0) + 1);
  }
  let best = '';
  let bestCount = 0;
  for (const [label, count] of counts) if (count > bestCount) { best = label; bestCount = count; }
  chords.push(best);
  if (best === truth[c]) correct++;
}

console.log(JSON.stringify({
  accuracy: truth.length ? correct / truth.length : 0,
  correct,
  count: truth.length,
  chords,
  key: key.key,
  scale: key.scale,
  seconds,
  audioSeconds: audio.length / sampleRate,
}));
