#!/usr/bin/python3
"""Both editions in Ardour, headless: sessions made through ardour7-lua on the Dummy backend
(48 kHz, 120 bpm, a MIDI track holding C major 48/52/55), the plug-in state given as a new user's
project would hold it (LV2: a preset; VST3: the session's component state), exported with
ardour7-export and the export's notes checked against the host's beat grid.

The state holds one slot of four quarter-note events a bar (chord tones 0..3: C E G C). The
instrument plays them on its own synth; the MIDI effect plays Ardour's Reasonable Synth on the
same track, and its export is compared with Reasonable Synth's own render of the expected notes
(that synth starts some notes up to 1.3 ms early even from a plain region).

The page cases play states the page made (tests/fixtures/page-edited-cards.json): a card with
note edits and a song section picked on it, over C major 60/64/67 held for the 8 bars. The MIDI
effect's export must sound as Reasonable Synth's render of the notes the page shows (the same
onsets and pitches, the same loudness and lengths note by note) and unlike its render of the
notes a fault would play (the card without its edits, the card in place of its section). Saved
and reopened, the session must store the page's sync as given and play the page's notes again.

ardour_suite.py --work DIR --instrument-lv2 BUNDLE --effect-lv2 BUNDLE
                --instrument-vst3 BUNDLE --effect-vst3 BUNDLE [--jobs N] [--only TEXT]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.dont_write_bytecode = True  # the test leaves nothing in the source tree

import analysis  # noqa: E402
import numpy as np  # noqa: E402
import sessionfiles  # noqa: E402

RATE = sessionfiles.SAMPLE_RATE
SECONDS_PER_BEAT = 60.0 / sessionfiles.BPM
CHORD = [48, 52, 55]
CHORD_ENDS = 24.0  # beats: the chord is held to 12 s
SESSION_END_SECONDS = 13.0
PATTERN_PITCHES = [48, 52, 55, 60]  # chord tones 0..3 of C major; tone 3 wraps an octave up
EVENT_BEATS = 0.5  # each event lasts 240 ticks
ONSET_TOLERANCE = 0.001
REOPEN_TOLERANCE = 0.0005
STEP_TIMEOUT = 90  # seconds a single Ardour run may take on a loaded machine (about 4 idle)

STARTS = {"bar1": 0.0, "beat2": 1.0, "4s": 8.0}  # where the chord begins, in beats

PAGE_FIXTURE = HERE.parent / "fixtures" / "page-edited-cards.json"
PAGE_CHORD_ENDS = 32.0  # beats: the page's chord is held for the 8 bars
PAGE_SESSION_END_SECONDS = 17.0
PAGE_TICKS_PER_BEAT = 480
ENVELOPE_MS = 10.0  # the loudness curves compared are RMS levels of 10 ms frames
# Most a frame of the export may differ from the render of the page's notes, as a share of
# the loudest frame; the fault's notes must differ at least three times as much somewhere.
ENVELOPE_TOLERANCE = 0.08
NOTE_LIKENESS = 0.9  # the least correlation of a note's first 30 ms with the render's

EDITIONS = {
    "instrument": {"uri": "urn:duskvane:tarovin-instrument", "name": "Tarovin Instrument"},
    "effect": {"uri": "urn:duskvane:tarovin", "name": "Tarovin"},
}


@dataclass(frozen=True)
class Case:
    edition: str  # "instrument", "effect", or "reference" (Reasonable Synth alone)
    fmt: str  # "lv2", "vst3", or "none"
    start: str
    listen: int = 0
    sync: bool = True
    reopen: bool = False
    page: str = ""  # a case of the page fixture; for a reference, "<case>" or "<case>:instead"

    @property
    def name(self):
        parts = [self.edition, self.fmt, self.start]
        if self.edition == "instrument":
            parts.append("listen-on" if self.listen else "listen-off")
        if not self.sync:
            parts.append("no-sync")
        if self.reopen:
            parts.append("reopen")
        if self.page:
            parts.append("page-" + self.page.replace(":", "-"))
        return "_".join(parts)


def cases():
    table = []
    for fmt in ("lv2", "vst3"):
        for listen in (0, 1):
            for start in ("bar1", "beat2", "4s"):
                table.append(Case("instrument", fmt, start, listen))
        for start in ("bar1", "beat2", "4s"):
            table.append(Case("effect", fmt, start))
        table.append(Case("instrument", fmt, "bar1", 1, sync=False))
        table.append(Case("effect", fmt, "bar1", sync=False))
        table.append(Case("instrument", fmt, "bar1", 1, reopen=True))
        table.append(Case("effect", fmt, "bar1", reopen=True))
        for page in page_cases():
            table.append(Case("effect", fmt, "bar1", reopen=True, page=page))
    return table


def page_fixture():
    return {c["name"]: c for c in json.loads(PAGE_FIXTURE.read_text())["cases"]}


def page_cases():
    return list(page_fixture())


def pattern_sync():
    """One slot: events on every quarter note of the eight bars, chord tones 0, 1, 2, 3."""
    events = [[bar * 1920 + q * 480, 0, 240, q, 0, 100, 0, 0, 0, 0, bar, 0, 0]
              for bar in range(8) for q in range(4)]
    return json.dumps({"mode": "follow", "playing": 0, "slots": [{"ev": events}]})


def expected_notes(start_beats, lead_beats=0.0):
    """The pattern's notes on the host grid while the chord is held: (beat, note number).

    A latent plug-in is fed its input `lead_beats` early (the host compensates its latency),
    so the chord it hears begins and ends that much earlier; the session starts at 0."""
    first = max(0, int(-(-(start_beats - lead_beats) // 1)))
    last = int(-(-(CHORD_ENDS - lead_beats) // 1))
    return [(b, PATTERN_PITCHES[b % 4]) for b in range(first, last)]


class Suite:
    def __init__(self, args):
        self.args = args
        self.work = Path(args.work).resolve()
        self.lock = threading.Lock()
        self.references = {}
        self.reference_events = {start: threading.Event() for start in STARTS}
        self.page = page_fixture()
        self.page_renders = {}
        self.page_render_events = {}

    def log(self, text):
        with self.lock:
            print(text, flush=True)

    # --- running Ardour's tools --------------------------------------------------------------

    def env_for(self, folder):
        home = folder / "home"
        (home / ".config").mkdir(parents=True, exist_ok=True)
        (home / ".cache").mkdir(parents=True, exist_ok=True)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        lv2 = [str(folder / "presets"), str(Path(self.args.instrument_lv2).parent),
               str(Path(self.args.effect_lv2).parent), "/usr/lib/lv2"]
        vst3 = [str(Path(self.args.instrument_vst3).parent), str(Path(self.args.effect_vst3).parent)]
        # No display: JUCE falls back to :0.0 without one, and an X server there (another
        # suite's Xvfb) that goes away takes the Ardour tool with it. No X server answers here.
        env.update(DISPLAY=":59999", HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), XDG_CACHE_HOME=str(home / ".cache"),
                   XDG_RUNTIME_DIR=str(home), LV2_PATH=":".join(lv2), VST3_PATH=":".join(vst3))
        return env

    def run(self, case_name, what, command, env, cwd, success_mark=None, output=None, fresh=None):
        """Runs one Ardour tool. Ardour 7.3 now and then deadlocks starting an export or dies of
        a signal (adding a plug-in can race its own port set-up: "Port already exists"): such a
        run is tried again from a fresh start (no `output`, no `fresh` folder), up to three
        times in all. A run that fails on its own terms is not retried."""
        attempts = (1, 2, 3)
        for attempt in attempts:
            if output is not None and output.exists():
                output.unlink()
            if fresh is not None:
                shutil.rmtree(fresh, ignore_errors=True)
            try:
                done = subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True,
                                      timeout=STEP_TIMEOUT, start_new_session=True)
                text = done.stdout + done.stderr
                crashed = done.returncode < 0
                ok = done.returncode == 0 and (success_mark is None or success_mark in text) \
                    and (output is None or output.exists())
            except subprocess.TimeoutExpired as e:
                text = (e.stdout or b"").decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
                crashed, ok = True, False
            (cwd / f"{what}-{attempt}.log").write_text(text)
            if ok:
                return
            if crashed and attempt < attempts[-1]:
                self.log(f"  {case_name}: {what} hung or died of a signal; retrying")
                continue
            raise RuntimeError(f"{what} failed (see {cwd / f'{what}-{attempt}.log'}): {text.strip()[-400:]}")

    def scan_vst3(self, env, cwd):
        command = ["/usr/lib/ardour7/ardour-vst3-scanner", "-q", "-f",
                   self.args.instrument_vst3, self.args.effect_vst3]
        scan_env = dict(env, LD_LIBRARY_PATH="/usr/lib/ardour7")
        done = subprocess.run(command, env=scan_env, cwd=cwd, capture_output=True, text=True, timeout=STEP_TIMEOUT)
        if done.returncode != 0:
            raise RuntimeError("the VST3 scan failed: " + (done.stdout + done.stderr)[-400:])

    # --- one case ------------------------------------------------------------------------------

    def render(self, case):
        """Makes the case's session, exports it, and gives (folder, session dir, wav, state)."""
        folder = self.work / case.name
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        env = self.env_for(folder)
        session = folder / "session"
        name = "case"
        start = STARTS[case.start]
        state = None
        end_seconds = PAGE_SESSION_END_SECONDS if case.page else SESSION_END_SECONDS

        if case.edition == "reference":
            plugin, fmt, synth, preset = "-", "none", "1", "-"
        else:
            edition = EDITIONS[case.edition]
            synth = "1" if case.edition == "effect" else "0"
            fmt = case.fmt
            plugin = edition["uri"] if fmt == "lv2" else edition["name"]
            sync = json.dumps(self.page[case.page]["sync"]) if case.page else pattern_sync() if case.sync else ""
            state = sessionfiles.plugin_state(sync, case.listen)
            preset = "-"
            if fmt == "lv2":
                preset = "tarovin-test"
                sessionfiles.write_lv2_preset(folder / "presets" / "tarovin-test.lv2", edition["uri"], preset, state)
            else:
                self.scan_vst3(env, folder)

        self.run(case.name, "make-session", ["ardour7-lua", str(HERE / "make_session.lua"), str(session), name,
                                             plugin, fmt, synth, preset, str(int(end_seconds * RATE))],
                 env, folder, success_mark="MAKE-SESSION-OK", fresh=session)

        if case.page:
            region_beats = PAGE_CHORD_ENDS
            if case.edition == "reference":
                which, _, instead = case.page.partition(":")
                rows = self.page[which]["instead" if instead else "notes"]
                notes = [(t / PAGE_TICKS_PER_BEAT, d / PAGE_TICKS_PER_BEAT, pitch, vel) for t, d, pitch, vel in rows]
            else:
                notes = [(0.0, PAGE_CHORD_ENDS, n) for n in self.page[case.page]["held"]]
        elif case.edition == "reference":
            region_beats = CHORD_ENDS - start
            notes = [(b - start, EVENT_BEATS, pitch) for b, pitch in expected_notes(start)]
        else:
            region_beats = CHORD_ENDS - start
            notes = [(0.0, CHORD_ENDS - start, n) for n in CHORD]
        sessionfiles.add_region(session, name, start, region_beats, notes)
        sessionfiles.make_range_the_sessions(session, name)
        sessionfiles.connect_to_master(session, name)
        if fmt == "vst3":
            sessionfiles.set_vst3_state(session, name, EDITIONS[case.edition]["name"], state)

        wav = folder / "export.wav"
        self.export(case, session, name, env, folder, wav)
        return folder, session, name, env, wav

    def export(self, case, session, name, env, folder, wav):
        self.run(case.name, "export" if not wav.name.startswith("reopened") else "export-reopened",
                 ["ardour7-export", "-b", "float", "-o", str(wav), str(session), name],
                 env, folder, output=wav)

    def reference(self, start):
        """Reasonable Synth's own render of the expected notes, made once per chord start."""
        with self.lock:
            first = start not in self.references
            if first:
                self.references[start] = None
        if first:
            try:
                _, _, _, _, wav = self.render(Case("reference", "none", start))
                self.references[start] = analysis.notes_of(wav)
            finally:
                self.reference_events[start].set()
        self.reference_events[start].wait()
        if self.references[start] is None:
            raise RuntimeError(f"no reference render for the chord from {start}")
        return self.references[start]

    def page_render(self, page):
        """Reasonable Synth's own render of one list of the page fixture's notes (its samples),
        made once."""
        with self.lock:
            first = page not in self.page_renders
            if first:
                self.page_renders[page] = None
                self.page_render_events[page] = threading.Event()
        if first:
            try:
                _, _, _, _, wav = self.render(Case("reference", "none", "bar1", page=page))
                self.page_renders[page] = analysis.read_wav(wav)[0]
            finally:
                self.page_render_events[page].set()
        self.page_render_events[page].wait()
        if self.page_renders[page] is None:
            raise RuntimeError(f"no render of the page's notes for {page}")
        return self.page_renders[page]

    def check_page(self, case, wav):
        """The export against Reasonable Synth's renders of the page's notes and of the fault's:
        each of the page's notes starts on the grid where the render has it, with its pitch, and
        the loudness curve (velocities, lengths, notes left out) is the render's, not the fault's."""
        c = self.page[case.page]
        want_samples = self.page_render(case.page)
        instead_samples = self.page_render(case.page + ":instead")
        got_samples, _ = analysis.read_wav(wav)
        got_mono, want_mono = (np.nan_to_num(x).mean(axis=1) for x in (got_samples, want_samples))
        problems = []

        late, unlike, wrong = [], [], []
        for i, (tick, _, pitch, _) in enumerate(c["notes"]):
            at = int(round(tick / PAGE_TICKS_PER_BEAT * SECONDS_PER_BEAT * RATE))
            shift, likeness = analysis.best_shift(got_mono, want_mono, at, RATE)
            if likeness < NOTE_LIKENESS:
                unlike.append((i, likeness))
            elif abs(shift) > ONSET_TOLERANCE:
                late.append((i, shift))
            heard = analysis.pitch_class(got_mono, RATE, at)
            if heard != pitch % 12:
                wrong.append((i, heard))
        name = lambda i: f"note {i} (tick {c['notes'][i][0]}, pitch {c['notes'][i][2]})"  # noqa: E731
        if unlike:
            i, likeness = unlike[0]
            problems.append(f"{len(unlike)} of the page's notes do not sound as Reasonable Synth plays them; "
                            f"{name(i)} is alike by {likeness:.2f} only")
        if late:
            i, shift = late[0]
            problems.append(f"{len(late)} of the page's notes start off the grid by more than "
                            f"{ONSET_TOLERANCE * 1000:.1f} ms; {name(i)} by {shift * 1000:+.2f} ms")
        if wrong:
            i, heard = wrong[0]
            problems.append(f"{len(wrong)} of the page's notes sound at the wrong pitch; {name(i)} sounds as "
                            f"{analysis.PITCH_NAMES[heard] if heard is not None else 'nothing'}")

        got, want, instead = (envelope(x) for x in (got_samples, want_samples, instead_samples))
        frames = min(len(got), len(want), len(instead))
        peak = max(want.max(), 1e-9)
        off = np.abs(got[:frames] - want[:frames]) / peak
        fault = np.abs(instead[:frames] - want[:frames]) / peak
        if fault.max() < 3 * ENVELOPE_TOLERANCE:
            problems.append(f"the renders of the page's notes and of the fault's differ by {fault.max():.3f} at most: "
                            "this check cannot tell them apart")
        worst = int(np.argmax(off))
        if off[worst] > ENVELOPE_TOLERANCE:
            seconds = worst * ENVELOPE_MS / 1000.0
            tick = seconds / SECONDS_PER_BEAT * PAGE_TICKS_PER_BEAT
            before = lambda notes: max((n for n in notes if n[0] <= tick), key=lambda n: n[0], default=None)  # noqa: E731
            problems.append(f"at {seconds:.2f} s (tick {tick:.0f}) the export's level is {off[worst]:.2f} of the peak "
                            f"away from the page's notes, {np.abs(got[worst] - instead[worst]) / peak:.2f} from the "
                            f"fault's; the page's note before is {before(c['notes'])}, the fault's {before(c['instead'])} "
                            "([tick, length, pitch, velocity])")
        return problems

    def check_pattern(self, case, found):
        """The pattern's notes on the beat grid: (problems, whether the reference could be had)."""
        start = STARTS[case.start]
        # Listening, the instrument reports one second of latency.
        lead = 1.0 / SECONDS_PER_BEAT if case.edition == "instrument" and case.listen else 0.0
        wanted = expected_notes(start, lead)
        if case.edition == "effect":
            ref_notes, _, _ = self.reference(case.start)
            grid = [t for t, _ in ref_notes]
            if len(grid) != len(wanted):
                return [f"Reasonable Synth's own render has {len(grid)} notes, {len(wanted)} expected"], False
        else:
            grid = [b * SECONDS_PER_BEAT for b, _ in wanted]
        return compare(found, grid, [p % 12 for _, p in wanted], ONSET_TOLERANCE), True

    def check(self, case):
        folder, session, name, env, wav = self.render(case)
        found, rate, finite = analysis.notes_of(wav)
        problems = []
        if rate != RATE:
            problems.append(f"exported at {rate} Hz")
        if not finite:
            problems.append("the export holds samples that are not finite")

        if case.page:
            problems += self.check_page(case, wav)
            given = self.page[case.page]["sync"]
        elif not case.sync:
            if found:
                problems.append(f"without a sync it plays {len(found)} notes, first at {found[0][0]:.4f} s")
            return problems
        else:
            grid_problems, grid_ok = self.check_pattern(case, found)
            problems += grid_problems
            if not grid_ok:
                return problems
            given = json.loads(pattern_sync())

        if case.reopen:
            self.run(case.name, "resave", ["ardour7-lua", str(HERE / "resave_session.lua"), str(session), name],
                     env, folder, success_mark="RESAVE-SESSION-OK")
            stored = sessionfiles.stored_state(session, name, EDITIONS[case.edition]["name"], case.fmt)
            # the state ends at its zero byte (JUCE's VST3 wrapper adds its own data after it)
            stored_sync = json.loads(stored.split(b"\0")[0].decode()).get("sync")
            if stored_sync is None or json.loads(stored_sync) != given:
                problems.append("the reopened session stores another sync than the one given")
            again = folder / "reopened.wav"
            self.export(case, session, name, env, folder, again)
            if case.page:
                # The page's notes again. Not sample for sample: in Ardour 7.3 the notes the
                # effect sends reach Reasonable Synth up to a few samples (well under 0.2 ms)
                # apart from one export to the next, and its voices then drift apart.
                problems += ["after reopening: " + p for p in self.check_page(case, again)]
                return problems
            # The reopened session renders the very same samples.
            first_samples, _ = analysis.read_wav(wav)
            second_samples, _ = analysis.read_wav(again)
            if first_samples.shape != second_samples.shape or not np.array_equal(first_samples, second_samples):
                second, _, _ = analysis.notes_of(again)
                differs = (f"by up to {np.max(np.abs(first_samples - second_samples)):.3g}"
                           if first_samples.shape == second_samples.shape else "in length")
                problems.append(f"the reopened session renders other samples ({differs})")
                problems += ["after reopening: " + p
                             for p in compare(second, [t for t, _ in found], [p for _, p in found], REOPEN_TOLERANCE)]
        return problems

    def run_case(self, case):
        began = time.monotonic()
        try:
            problems = self.check(case)
        except Exception as e:  # noqa: BLE001 - every failure is reported as this case's
            problems = [str(e)]
        took = time.monotonic() - began
        if problems:
            self.log(f"FAIL {case.name} ({took:.1f} s)\n" + "\n".join("    " + p for p in problems))
        else:
            self.log(f"ok   {case.name} ({took:.1f} s)")
        return not problems


def compare(found, grid, pitch_classes, tolerance):
    """Problems of `found` notes against the wanted onset times and pitch classes."""
    problems = []
    times = [t for t, _ in found]
    if len(found) != len(grid):
        problems.append(f"{len(found)} notes, {len(grid)} expected; onsets "
                        + " ".join(f"{t:.4f}" for t in times[:8]) + (" ..." if len(times) > 8 else ""))
        return problems
    late = [(i, t - g) for i, (t, g) in enumerate(zip(times, grid)) if abs(t - g) > tolerance]
    if late:
        i, d = late[0]
        problems.append(f"{len(late)} onsets off the grid by more than {tolerance * 1000:.1f} ms; "
                        f"note {i} at {times[i]:.5f} s is {d * 1000:+.2f} ms from {grid[i]:.5f} s")
    wrong = [i for i, ((_, pc), want) in enumerate(zip(found, pitch_classes)) if pc != want]
    if wrong:
        i = wrong[0]
        name = analysis.PITCH_NAMES[found[i][1]] if found[i][1] is not None else "none"
        problems.append(f"{len(wrong)} notes of the wrong pitch; note {i} at {times[i]:.4f} s is {name}, "
                        f"{analysis.PITCH_NAMES[pitch_classes[i]]} expected")
    return problems


def envelope(samples):
    """The RMS level of each ENVELOPE_MS frame of the mono mix."""
    mono = np.nan_to_num(samples).mean(axis=1) if samples.size else np.zeros(0)
    frame = int(RATE * ENVELOPE_MS / 1000.0)
    frames = len(mono) // frame
    return np.sqrt((mono[:frames * frame].reshape(frames, frame) ** 2).mean(axis=1))


def copy_bundles(args):
    """Copies the four bundles into the work folder with their files dated a minute back:
    Ardour takes a VST3 scan as stale when the module is newer than its cache entry, whose
    time it stores in whole seconds, so a bundle built the same second would be lost."""
    work = Path(args.work).resolve()
    bundles = work / "bundles"
    shutil.rmtree(bundles, ignore_errors=True)
    past = time.time() - 60
    for key in ("instrument_lv2", "effect_lv2", "instrument_vst3", "effect_vst3"):
        source = Path(getattr(args, key)).resolve()
        target = bundles / key / source.name
        shutil.copytree(source, target, symlinks=True)
        for path in [target, *target.rglob("*")]:
            os.utime(path, (past, past), follow_symlinks=False)
        setattr(args, key, str(target))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", required=True)
    parser.add_argument("--instrument-lv2", required=True)
    parser.add_argument("--effect-lv2", required=True)
    parser.add_argument("--instrument-vst3", required=True)
    parser.add_argument("--effect-vst3", required=True)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", default="", help="run only the cases whose name holds this text")
    args = parser.parse_args()

    for tool in ("ardour7-lua", "ardour7-export"):
        if shutil.which(tool) is None:
            print(f"{tool} is missing: install Debian's ardour (scripts/setup.sh does)")
            return 1

    copy_bundles(args)
    suite = Suite(args)
    chosen = [c for c in cases() if args.only in c.name]
    began = time.monotonic()
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(suite.run_case, chosen))
    failed = results.count(False)
    print(f"{len(chosen) - failed} of {len(chosen)} Ardour cases passed in {time.monotonic() - began:.0f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
