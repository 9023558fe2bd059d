"""Reads an exported WAV and finds its notes: where each starts and its pitch class."""

import struct

import numpy as np

PITCH_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def read_wav(path):
    """(samples as float64 [frames, channels], sample rate) of a PCM or float WAV."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise RuntimeError(f"{path} is not a WAV file")
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
            if fmt[0] == 0xFFFE and len(body) >= 26:
                # an extensible header names the sample format in its sub-format's first two bytes
                fmt = (struct.unpack("<H", body[24:26])[0],) + fmt[1:]
        elif cid == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    if fmt is None or frames is None:
        raise RuntimeError(f"{path} has no fmt or data chunk")
    tag, channels, rate, _, _, bits = fmt
    if tag == 3 and bits == 32:
        samples = np.frombuffer(frames, dtype="<f4").astype(np.float64)
    elif tag == 1 and bits == 16:
        samples = np.frombuffer(frames, dtype="<i2").astype(np.float64) / 32768.0
    elif tag == 1 and bits == 24:
        raw = np.frombuffer(frames, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        value = raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)
        samples = np.where(value >= 1 << 23, value - (1 << 24), value).astype(np.float64) / float(1 << 23)
    else:
        raise RuntimeError(f"{path}: unsupported WAV format {tag}/{bits} bits")
    usable = len(samples) - len(samples) % channels
    return samples[:usable].reshape(-1, channels), rate


def onsets(mono, rate, rise=4.0, floor=0.03, refractory_ms=40.0):
    """Sample positions where a note starts: the 1 ms level jumps `rise` times above the loudest
    of the 3..25 ms before (a previous note's release may still sound) and above `floor` of the
    file's peak. The position is the first sample where the curvature (second difference) leaves
    what the release had: a note's start is a kink in a smooth tail."""
    level = np.abs(mono)
    curve = np.zeros(len(mono))
    curve[1:-1] = np.abs(mono[2:] - 2.0 * mono[1:-1] + mono[:-2])
    peak = level.max() if len(level) else 0.0
    if peak <= 0.0:
        return []
    frame = max(1, rate // 1000)
    frames = len(level) // frame
    env = level[:frames * frame].reshape(frames, frame).max(axis=1)
    found, k = [], 0
    skip = int(refractory_ms)
    while k < frames:
        before = env[max(0, k - 25):max(0, k - 3)]
        base = (before.max() if len(before) else 0.0) + 1e-4 * peak
        if env[k] > rise * base and env[k] > floor * peak:
            a, b = max(0, (k - 4) * frame), (k + 1) * frame
            calm = curve[max(0, (k - 25) * frame):max(0, (k - 4) * frame)]
            calm_level = (calm.max() if len(calm) else 0.0) + 1e-6 * peak
            above = np.flatnonzero(curve[a:b] > 3.0 * calm_level)
            # the second difference at i reads i - 1 .. i + 1: the kink's own sample is i - 1
            found.append(int(a + above[0] - 1) if len(above) else k * frame)
            k += skip
        else:
            k += 1
    return found


def pitch_class(mono, rate, onset, window_ms=(15.0, 120.0)):
    """The pitch class whose fundamental and first harmonics carry most of the note's spectrum."""
    a = onset + int(rate * window_ms[0] / 1000.0)
    b = onset + int(rate * window_ms[1] / 1000.0)
    piece = mono[a:b]
    if len(piece) < 256:
        return None
    piece = piece * np.hanning(len(piece))
    n = 1 << 16
    spectrum = np.abs(np.fft.rfft(piece, n))
    freqs = np.fft.rfftfreq(n, 1.0 / rate)
    scores = np.zeros(12)
    # Midi notes 24..96: the fundamental weighs most, so the third harmonic (a fifth up) never wins.
    for midi in range(24, 97):
        f0 = 440.0 * 2 ** ((midi - 69) / 12.0)
        score = 0.0
        for h, weight in ((1, 1.0), (2, 0.5), (4, 0.25)):
            f = f0 * h
            if f >= rate / 2:
                break
            lo, hi = np.searchsorted(freqs, [f * 2 ** (-0.5 / 12), f * 2 ** (0.5 / 12)])
            score += weight * (spectrum[lo:hi].max() if hi > lo else 0.0)
        scores[midi % 12] = max(scores[midi % 12], score)
    return int(np.argmax(scores))


def best_shift(mono, reference, at, rate, before_ms=5.0, after_ms=30.0, search_ms=4.0):
    """How far (in seconds) the sound around sample `at` of `mono` lies from the same in
    `reference`, and how alike the two are there (the best normalised correlation, 1 alike):
    a note's start found against another render of the note, not by its own level."""
    search = int(rate * search_ms / 1000.0)
    a = max(search, at - int(rate * before_ms / 1000.0))
    b = min(at + int(rate * after_ms / 1000.0), len(reference), len(mono) - search)
    piece = reference[a:b]
    if b - a < 16 or not np.any(piece):
        return 0.0, 0.0
    best = (-2.0, 0)
    for lag in range(-search, search + 1):
        other = mono[a + lag:b + lag]
        likeness = float(np.dot(other, piece) / (np.linalg.norm(other) * np.linalg.norm(piece) + 1e-12))
        if likeness > best[0]:
            best = (likeness, lag)
    return best[1] / rate, best[0]


def notes_of(path):
    """The exported file's notes as [(seconds, pitch class)], its rate and whether every sample is finite."""
    samples, rate = read_wav(path)
    finite = bool(np.all(np.isfinite(samples)))
    mono = np.nan_to_num(samples).mean(axis=1) if samples.size else np.zeros(0)
    found = [(s / rate, pitch_class(mono, rate, s)) for s in onsets(mono, rate)]
    return found, rate, finite
