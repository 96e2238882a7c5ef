#!/usr/bin/env python3
"""Measures how loud each sound of the game is where it plays, and checks the mix.

A clip's loudness is the RMS over its active part: the clip is decoded by sox into 50 ms
windows, and the windows within 20 dB of its loudest one are averaged in power. The quiet tail
of a decay and the silence around a sound do not count, so a short chop and a long jingle are
compared by what the ear hears of them. The volume the game plays the clip at (its sound
template's, or the audio source's that plays it) is added on top.

The mix the game keeps, against the mean of the effects (cuts, the knife's recolour by a board
line, misses):
  effects  each within 3 dB of that mean
  jingles  at most 3 dB above it (and no more than 6 dB below, so they are still heard)
  music    8 to 12 dB below it
and no clip peaks above -1 dBFS at its playing volume.

    python3 tools/sound_levels.py [--data data] [--check]

Prints the table; --check exits with status 1 and names each clip out of the mix.
"""
import argparse
import json
import math
import os
import subprocess
import sys

import numpy as np

RATE = 44100
WINDOW = 0.05      # seconds
ACTIVE_RANGE = 20  # dB below the loudest window still counted as the sound
PEAK_LIMIT = -1.0  # dBFS

# What each clip is in the mix. A clip of the game's audio folder missing here is an error, so
# a new sound is placed in the mix when it is added.
ROLES = {
    "cut_good": "effect",
    "cut_perfect": "effect",
    "cut_reverse_good": "effect",
    "cut_bad": "effect",
    "cut_miss": "effect",
    "knife_recolor": "effect",
    "level_win": "jingle",
    "level_lose": "jingle",
    "music_kitchen": "music",
}
EFFECT_SPREAD = 3.0
JINGLE_ABOVE, JINGLE_BELOW = 3.0, 6.0
MUSIC_BELOW = (8.0, 12.0)


def decode(path):
    """The clip's samples as mono floats at RATE, decoded by sox (WAV and OGG alike)."""
    try:
        raw = subprocess.run(["sox", path, "-t", "f32", "-c", "1", "-r", str(RATE), "-"],
                             check=True, capture_output=True).stdout
    except FileNotFoundError:
        sys.exit("sound_levels: sox is needed to decode the clips")
    except subprocess.CalledProcessError as e:
        sys.exit(f"sound_levels: {path}: sox could not read it: {e.stderr.decode(errors='replace').strip()}")
    return np.frombuffer(raw, dtype="<f4").astype(np.float64)


def db(power_or_amplitude, power=False):
    v = max(power_or_amplitude, 1e-12)
    return (10 if power else 20) * math.log10(v)


def active_loudness(samples):
    """RMS in dBFS over the windows within ACTIVE_RANGE dB of the loudest (no silence, no tail)."""
    n = int(WINDOW * RATE)
    count = max(1, len(samples) // n)
    windows = np.resize(samples[: count * n], (count, n)) if len(samples) >= n else samples.reshape(1, -1)
    power = np.mean(windows ** 2, axis=1)
    loudest = np.max(power)
    if loudest <= 0:
        return -120.0
    active = power[power >= loudest * 10 ** (-ACTIVE_RANGE / 10)]
    return db(float(np.mean(active)), power=True)


def clip_name(ref):
    return os.path.splitext(os.path.basename(ref))[0]


def playing_volumes(data):
    """Clip name -> the volume the game plays it at, read from the sound templates and scenes."""
    volumes = {}

    def note(ref, volume, where):
        name = clip_name(ref)
        if name in volumes and abs(volumes[name] - volume) > 1e-6:
            sys.exit(f"sound_levels: {where}: plays {ref} at volume {volume}, elsewhere at {volumes[name]}")
        volumes[name] = volume

    def walk(node, where, player_volume):
        if isinstance(node, dict):
            comps = node.get("components", [])
            source = next((c for c in comps if isinstance(c, dict) and c.get("type") == "AudioSource"), None)
            for c in comps:
                if not isinstance(c, dict):
                    continue
                if c.get("type") == "AudioSource" and c.get("clip"):
                    note(c["clip"], float(c.get("volume", 1.0)), where)
                if c.get("type") == "AudioPlayer" and source is not None:
                    player_volume[0] = float(source.get("volume", 1.0))
            for value in node.values():
                walk(value, where, player_volume)
        elif isinstance(node, list):
            for value in node:
                walk(value, where, player_volume)

    def stage_clips(node, out):
        if isinstance(node, dict):
            if node.get("type") == "StageSounds":
                out += [node[k] for k in ("winClip", "loseClip") if node.get(k)]
            for value in node.values():
                stage_clips(value, out)
        elif isinstance(node, list):
            for value in node:
                stage_clips(value, out)

    for folder in ("templates/sounds", "scenes"):
        base = os.path.join(data, folder)
        for file in sorted(os.listdir(base)):
            if not file.endswith(".json"):
                continue
            path = os.path.join(base, file)
            with open(path, encoding="utf-8") as f:
                try:
                    doc = json.load(f)
                except json.JSONDecodeError as e:
                    sys.exit(f"sound_levels: {path}: line {e.lineno}: {e.msg}")
            player = [1.0]
            walk(doc, path, player)
            jingles = []
            stage_clips(doc, jingles)
            for ref in jingles:  # one-shots through the audio player, at its source's volume
                note(ref, player[0], path)
    return volumes


def measure(data):
    """Rows of (name, role, file, clip dB, volume, loudness dB at volume, peak dBFS at volume)."""
    audio = os.path.join(data, "audio")
    volumes = playing_volumes(data)
    rows = []
    for file in sorted(os.listdir(audio)):
        name, ext = os.path.splitext(file)
        if ext not in (".wav", ".ogg"):
            continue
        if name not in ROLES:
            sys.exit(f"sound_levels: {os.path.join(audio, file)}: no place in the mix (add it to ROLES)")
        samples = decode(os.path.join(audio, file))
        volume = volumes.get(name, 1.0)
        clip = active_loudness(samples)
        gain = db(volume)
        rows.append((name, ROLES[name], file, clip, volume, clip + gain, db(float(np.max(np.abs(samples)))) + gain))
    return rows


def judge(rows):
    """The clips out of the mix, each with why."""
    effects = [r[5] for r in rows if r[1] == "effect"]
    if not effects:
        return ["no effects to measure the mix against"], None
    ref = sum(effects) / len(effects)
    faults = []
    for name, role, _, _, _, loud, peak in rows:
        rel = loud - ref
        if role == "effect" and abs(rel) > EFFECT_SPREAD:
            faults.append(f"{name}: {rel:+.1f} dB from the effects, more than {EFFECT_SPREAD:.0f}")
        if role == "jingle" and not -JINGLE_BELOW <= rel <= JINGLE_ABOVE:
            faults.append(f"{name}: {rel:+.1f} dB from the effects, outside -{JINGLE_BELOW:.0f}..+{JINGLE_ABOVE:.0f}")
        if role == "music" and not -MUSIC_BELOW[1] <= rel <= -MUSIC_BELOW[0]:
            faults.append(f"{name}: {rel:+.1f} dB from the effects, outside -{MUSIC_BELOW[1]:.0f}..-{MUSIC_BELOW[0]:.0f}")
        if peak > PEAK_LIMIT:
            faults.append(f"{name}: peaks at {peak:.1f} dBFS, above {PEAK_LIMIT:.0f}")
    return faults, ref


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--data", default=os.path.join(here, "..", "data"))
    parser.add_argument("--check", action="store_true", help="exit 1 when a clip is out of the mix")
    args = parser.parse_args()
    rows = measure(args.data)
    faults, ref = judge(rows)
    print(f"{'clip':<20} {'role':<7} {'clip dB':>8} {'volume':>7} {'played dB':>10} {'vs effects':>11} {'peak dBFS':>10}")
    for name, role, _, clip, volume, loud, peak in rows:
        rel = f"{loud - ref:+.1f}" if ref is not None else "-"
        print(f"{name:<20} {role:<7} {clip:8.1f} {volume:7.2f} {loud:10.1f} {rel:>11} {peak:10.1f}")
    if ref is not None:
        print(f"effects mean {ref:.1f} dBFS (RMS over the active part)")
    for f in faults:
        print("out of the mix: " + f, file=sys.stderr)
    if args.check and faults:
        sys.exit(1)


if __name__ == "__main__":
    main()
