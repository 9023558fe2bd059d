"""The files a test session is made of that Ardour's Lua API cannot make headless: the chord's
Standard MIDI File, its Source and Region in the session file, an LV2 preset bundle holding the
plug-in state, and a VST3 component state in the session file."""

import base64
import re
import struct
from pathlib import Path

SAMPLE_RATE = 48000
BPM = 120.0
SAMPLES_PER_BEAT = SAMPLE_RATE * 60.0 / BPM
ARDOUR_TICKS_PER_BEAT = 1920  # Ardour's beat time unit in the session file
SMF_TICKS_PER_BEAT = 480


def _vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def smf(notes, velocity=100):
    """A format-0 file of `notes`: (start in quarter notes, length in quarter notes, note number)
    or the same with the note's own velocity after the number."""
    events = []
    for start, length, note, *own in notes:
        on = int(round(start * SMF_TICKS_PER_BEAT))
        events.append((on, 1, bytes([0x90, note, own[0] if own else velocity])))
        events.append((on + int(round(length * SMF_TICKS_PER_BEAT)), 0, bytes([0x80, note, 0])))
    events.sort(key=lambda e: (e[0], e[1]))  # a release before a start at the same tick
    track = bytearray(_vlq(0) + bytes([0xFF, 0x51, 3]) + int(60e6 / BPM).to_bytes(3, "big"))
    now = 0
    for tick, _, message in events:
        track += _vlq(tick - now) + message
        now = tick
    track += _vlq(0) + bytes([0xFF, 0x2F, 0])
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, SMF_TICKS_PER_BEAT)
    return header + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)


def add_region(session_dir, name, start_beats, length_beats, notes):
    """Writes `notes` (times from the region's start) as the session's one MIDI file and places
    it at `start_beats` on the "Chords" track's playlist."""
    session_dir = Path(session_dir)
    midi_dir = session_dir / "interchange" / session_dir.name / "midifiles"
    midi_dir.mkdir(parents=True, exist_ok=True)
    (midi_dir / "chord.mid").write_bytes(smf(notes))

    state_file = session_dir / (name + ".ardour")
    text = state_file.read_text()
    source_id, whole_id, region_id = "990001", "990002", "990003"
    length = int(round(length_beats * ARDOUR_TICKS_PER_BEAT))
    start = int(round(start_beats * ARDOUR_TICKS_PER_BEAT))
    source = (f'<Source name="chord.mid" type="midi" flags="" id="{source_id}" captured-for="" '
              f'take-id="" natural-position="b0" origin=""/>')

    def region(rid, position, whole):
        return (f'<Region name="chord" muted="0" opaque="1" locked="0" video-locked="0" automatic="0" '
                f'whole-file="{whole}" import="0" external="0" sync-marked="0" left-of-split="0" '
                f'right-of-split="0" hidden="0" position-locked="0" valid-transients="0" start="b0" '
                f'length="b{length}@b{position}" sync-position="b0" ancestral-start="b0" '
                f'ancestral-length="b0@b0" stretch="1" shift="1" layering-index="0" tags="" contents="1" '
                f'id="{rid}" type="midi" first-edit="nothing" source-0="{source_id}" '
                f'master-source-0="{source_id}"/>')

    text = _replace_once(text, "<Sources/>", f"<Sources>{source}</Sources>")
    text = _replace_once(text, "<Regions/>", f"<Regions>{region(whole_id, 0, 1)}</Regions>")
    playlist = re.search(r'<Playlist [^>]*name="Chords"[^>]*?/>', text)
    if playlist is None:
        raise RuntimeError("the session has no empty \"Chords\" playlist")
    opened = playlist.group(0)[:-2] + ">"
    text = text[:playlist.start()] + opened + region(region_id, start, 0) + "</Playlist>" + text[playlist.end():]
    state_file.write_text(text)


def _replace_once(text, old, new):
    if text.count(old) != 1:
        raise RuntimeError(f"the session file does not hold exactly one {old}")
    return text.replace(old, new)


def plugin_state(sync, listen):
    """The plug-in's state document: one JSON line and a zero byte."""
    import json
    doc = {"version": "1.1.2", "sync": sync, "w": 1240, "h": 800, "sound": 0, "volume": 0.8,
           "listen": listen, "everyBeat": 0, "scFix": "", "scSpot": ""}
    return json.dumps(doc).encode() + b"\0"


_JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(data):
    """JUCE's own text form of a memory block: the size, a dot, then six bits a character
    taken from the lowest bit up."""
    whole = int.from_bytes(data, "little")
    count = (len(data) * 8 + 5) // 6
    return f"{len(data)}." + "".join(_JUCE_BASE64[(whole >> (6 * i)) & 63] for i in range(count))


def from_juce_base64(text):
    size, _, chars = text.partition(".")
    whole = 0
    for i, c in enumerate(chars):
        whole |= _JUCE_BASE64.index(c) << (6 * i)
    return (whole & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def write_lv2_preset(folder, plugin_uri, label, state):
    """A preset bundle Ardour finds on LV2_PATH; JUCE's LV2 wrapper reads the state from the
    "StateString" property in its own base64 form."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    uri = f"urn:tarovin-test:preset:{label}"
    prefixes = ('@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n'
                '@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n'
                '@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n'
                '@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n'
                '@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n')
    # The whole preset sits in the manifest: Ardour reads a preset's state from what lilv
    # loaded at start, without following rdfs:seeAlso.
    (folder / "manifest.ttl").write_text(
        prefixes + f'<{uri}>\n\ta pset:Preset ;\n\tlv2:appliesTo <{plugin_uri}> ;\n\trdfs:label "{label}" ;\n'
        f'\tstate:state [\n\t\t<{plugin_uri}:StateString> "{juce_base64(state)}"\n\t] .\n')


def vst3_chunk(class_id, component_state):
    """Ardour's saved VST3 state: a header naming the class, the component's own bytes, and a
    list of where they lie."""
    header_size = 48
    body = b"VST3" + struct.pack("<i", 1) + class_id.encode()
    assert len(body) == 40
    list_offset = header_size + len(component_state)
    entries = b"List" + struct.pack("<i", 1) + b"Comp" + struct.pack("<qq", header_size, len(component_state))
    return body + struct.pack("<q", list_offset) + component_state + entries


def component_state_of_chunk(chunk):
    """The component's bytes from Ardour's saved VST3 state."""
    list_offset = struct.unpack("<q", chunk[40:48])[0]
    count = struct.unpack("<i", chunk[list_offset + 4:list_offset + 8])[0]
    for i in range(count):
        entry = chunk[list_offset + 8 + 20 * i:list_offset + 28 + 20 * i]
        if entry[:4] == b"Comp":
            offset, size = struct.unpack("<qq", entry[4:])
            return chunk[offset:offset + size]
    raise RuntimeError("no component state in the chunk")


def set_vst3_state(session_dir, name, plugin_name, state):
    state_file = Path(session_dir) / (name + ".ardour")
    text = state_file.read_text()
    proc = re.search(r'<Processor [^>]*name="' + re.escape(plugin_name) + r'"[^>]*type="vst3" unique-id="([0-9A-F]{32})"'
                     r'.*?<chunk>(.*?)</chunk>', text, re.S)
    if proc is None:
        raise RuntimeError(f"no VST3 state of {plugin_name} in the session")
    chunk = base64.b64encode(vst3_chunk(proc.group(1), state)).decode()
    text = text[:proc.start(2)] + chunk + text[proc.end(2):]
    state_file.write_text(text)


def stored_state(session_dir, name, plugin_name, fmt):
    """The plug-in state Ardour stored in the session: the VST3 chunk's component bytes, or the
    LV2 state file's base64 string."""
    session_dir = Path(session_dir)
    text = (session_dir / (name + ".ardour")).read_text()
    if fmt == "vst3":
        proc = re.search(r'<Processor [^>]*name="' + re.escape(plugin_name) + r'"[^>]*type="vst3".*?<chunk>(.*?)</chunk>',
                         text, re.S)
        return component_state_of_chunk(base64.b64decode(proc.group(1)))
    proc = re.search(r'<Processor id="(\d+)" name="' + re.escape(plugin_name) + r'"[^>]*type="lv2".*?state-dir="([^"]+)"',
                     text, re.S)
    ttl = (session_dir / "plugins" / proc.group(1) / proc.group(2) / "state.ttl").read_text()
    value = re.search(r'StateString>\s*"([^"]*)"', ttl)
    return from_juce_base64(value.group(1))


def connect_to_master(session_dir, name):
    """Connects the "Chords" track's two audio outputs to the master bus, as Ardour's
    auto-connect would have."""
    state_file = Path(session_dir) / (name + ".ardour")
    text = state_file.read_text()
    for i in (1, 2):
        bare = f'<Port type="audio" name="Chords/audio_out {i}"/>'
        if bare in text:
            text = text.replace(bare, f'<Port type="audio" name="Chords/audio_out {i}">'
                                      f'<Connection other="Master/audio_in {i}"/></Port>')
        elif f'<Connection other="Master/audio_in {i}"/>' not in text:
            raise RuntimeError(f"the session has no Chords/audio_out {i}")
    state_file.write_text(text)


def make_range_the_sessions(session_dir, name):
    """Turns the one range marker the Lua script made into the session range the export uses."""
    state_file = Path(session_dir) / (name + ".ardour")
    text = state_file.read_text()
    marker = re.search(r'<Location [^>]*flags="IsRangeMarker"[^>]*/>', text)
    if marker is None:
        raise RuntimeError("the session has no range marker")
    patched = re.sub(r'name="[^"]*"', 'name="session"', marker.group(0), count=1)
    patched = patched.replace('flags="IsRangeMarker"', 'flags="IsSessionRange"')
    state_file.write_text(text[:marker.start()] + patched + text[marker.end():])
