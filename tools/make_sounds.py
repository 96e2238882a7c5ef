#!/usr/bin/env python3
"""Synthesises every sound of the game into data/audio/ (mono, 16-bit, 44.1 kHz).

Each sound is built from sine partials, filtered noise and envelopes with NumPy; nothing is
recorded. The noise comes from a fixed seed, so the WAV files are the same on every run. The
two jingles and the music loop are encoded to OGG Vorbis with sox (its encoder decides the exact
bytes). Every sound is scaled to its place in the mix (LOUDNESS below); tools/sound_levels.py
measures the result.

    python3 tools/make_sounds.py [--out data/audio]
"""
import argparse
import os
import shutil
import subprocess
import sys
import wave

import numpy as np

from sound_levels import active_loudness

RATE = 44100
PEAK = 0.70  # about -3 dBFS: loud enough, never clipping


def t_axis(seconds):
    return np.arange(int(round(seconds * RATE))) / RATE


def env_perc(t, attack, decay):
    """A fast rise over `attack` seconds, then an exponential fall with time constant `decay`."""
    rise = np.clip(t / max(attack, 1e-6), 0.0, 1.0)
    return rise * np.exp(-np.maximum(t - attack, 0.0) / decay)


def fade_out(x, seconds=0.01):
    n = min(len(x), int(seconds * RATE))
    if n > 0:
        x[-n:] *= np.linspace(1.0, 0.0, n)
    return x


def one_pole_lowpass(x, cutoff):
    a = np.exp(-2.0 * np.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc = (1.0 - a) * v + a * acc
        y[i] = acc
    return y


def bandpass(x, low, high):
    """Band-limited copy by FFT masking with soft edges."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1.0 / RATE)
    mask = np.clip((f - low * 0.7) / (low * 0.3 + 1e-9), 0, 1) * np.clip((high * 1.3 - f) / (high * 0.3), 0, 1)
    return np.fft.irfft(spectrum * mask, len(x))


def tone(freq, t, partials=((1, 1.0),), phase=0.0):
    out = np.zeros_like(t)
    for mult, amp in partials:
        out += amp * np.sin(2 * np.pi * freq * mult * t + phase)
    return out


def normalise(x, peak=PEAK):
    x = x - np.mean(x)
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def chop(rng, seconds=0.22, brightness=1.0):
    """A knife through something crisp: a bright noise snap and a short woody knock."""
    t = t_axis(seconds)
    snap = bandpass(rng.standard_normal(len(t)), 2500 * brightness, 9000) * env_perc(t, 0.001, 0.018)
    knock = tone(190 * brightness, t, ((1, 1.0), (2.3, 0.35))) * env_perc(t, 0.0015, 0.045)
    body = bandpass(rng.standard_normal(len(t)), 500, 2200) * env_perc(t, 0.002, 0.035)
    return fade_out(1.0 * snap + 0.8 * knock + 0.45 * body)


def cut_good(rng):
    return normalise(chop(rng))


def cut_reverse_good(rng):
    # A slightly lower chop with a short scrape before it: the knife caught the back end.
    t = t_axis(0.26)
    scrape = bandpass(rng.standard_normal(len(t)), 1500, 5000) * env_perc(t, 0.03, 0.03) * 0.35
    c = np.zeros_like(t)
    c[int(0.03 * RATE):] = chop(rng, 0.23, 0.85)[: len(t) - int(0.03 * RATE)]
    return normalise(fade_out(scrape + c))


def cut_perfect(rng):
    """The chop with a bright bell on top: two inharmonic partial sets an octave apart."""
    t = t_axis(0.75)
    c = np.zeros_like(t)
    ch = chop(rng, 0.22, 1.1)
    c[: len(ch)] = ch
    bell = (tone(1318.5, t, ((1, 1.0), (2.0, 0.4), (2.76, 0.25), (5.4, 0.08))) * env_perc(t, 0.003, 0.22)
            + 0.6 * tone(1975.5, t, ((1, 1.0), (2.76, 0.2))) * env_perc(t, 0.003, 0.16))
    delayed = np.zeros_like(t)
    d = int(0.012 * RATE)
    delayed[d:] = bell[:-d]
    return normalise(fade_out(0.55 * c + 0.9 * delayed, 0.05))


def cut_bad(rng):
    """A dull thud: a low sine falling in pitch under muffled noise."""
    t = t_axis(0.34)
    freq = 110 * np.exp(-t * 2.5) + 45
    phase = 2 * np.pi * np.cumsum(freq) / RATE
    thud = np.sin(phase) * env_perc(t, 0.003, 0.09)
    mud = one_pole_lowpass(rng.standard_normal(len(t)), 400) * env_perc(t, 0.002, 0.05) * 3.0
    buzz = np.sign(np.sin(2 * np.pi * 70 * t)) * env_perc(t, 0.004, 0.06) * 0.12
    return normalise(fade_out(thud + mud + buzz, 0.04))


def cut_miss(rng):
    """A whoosh: noise through a band that sweeps up and back, swelling and fading."""
    seconds = 0.38
    t = t_axis(seconds)
    noise = rng.standard_normal(len(t))
    out = np.zeros_like(t)
    # Sweep the band in short overlapping frames.
    frame, hop = 1024, 256
    window = np.hanning(frame)
    for start in range(0, len(t) - frame, hop):
        centre = 600 + 2600 * np.sin(np.pi * (start + frame / 2) / len(t))
        seg = bandpass(noise[start:start + frame] * window, centre * 0.6, centre * 1.4)
        out[start:start + frame] += seg * window
    swell = np.sin(np.pi * np.clip(t / seconds, 0, 1)) ** 1.5
    return normalise(fade_out(out * swell, 0.03))


def knife_recolor(rng):
    """A quick rising sparkle: three soft bell notes, a sixth apart, with a shimmer."""
    t = t_axis(0.42)
    out = np.zeros_like(t)
    for i, f in enumerate((1046.5, 1568.0, 2093.0)):
        start = int(i * 0.055 * RATE)
        tt = t[: len(t) - start]
        out[start:] += tone(f, tt, ((1, 1.0), (3.0, 0.12))) * env_perc(tt, 0.002, 0.09) * (0.8 + 0.1 * i)
    shimmer = bandpass(rng.standard_normal(len(t)), 6000, 12000) * env_perc(t, 0.05, 0.08) * 0.15
    return normalise(fade_out(out + shimmer, 0.03))


def note(freq, seconds, decay, partials):
    t = t_axis(seconds)
    return tone(freq, t, partials) * env_perc(t, 0.004, decay)


def place(out, sound, at):
    i = int(at * RATE)
    n = min(len(sound), len(out) - i)
    out[i:i + n] += sound[:n]


def level_win(rng):
    """A short major jingle: an arpeggio up to the octave and a bright closing chord."""
    out = np.zeros(int(1.35 * RATE))
    bright = ((1, 1.0), (2, 0.35), (3, 0.15), (4, 0.06))
    for i, f in enumerate((523.25, 659.25, 783.99)):
        place(out, note(f, 0.4, 0.14, bright), i * 0.11)
    for f in (1046.5, 1318.5, 1567.98):
        place(out, 0.6 * note(f, 1.0, 0.35, bright), 0.36)
    place(out, 0.3 * note(2093.0, 0.8, 0.25, ((1, 1.0),)), 0.40)
    return normalise(fade_out(out, 0.08))


def level_lose(rng):
    """Four soft notes stepping down, the last one sagging in pitch."""
    out = np.zeros(int(1.5 * RATE))
    warm = ((1, 1.0), (2, 0.25), (3, 0.1))
    for i, f in enumerate((392.0, 369.99, 349.23)):
        place(out, note(f, 0.42, 0.2, warm), i * 0.24)
    t = t_axis(0.8)
    freq = 329.63 * (1 - 0.06 * np.clip((t - 0.15) / 0.6, 0, 1))
    phase = 2 * np.pi * np.cumsum(freq) / RATE
    last = (np.sin(phase) + 0.25 * np.sin(2 * phase) + 0.1 * np.sin(3 * phase)) * env_perc(t, 0.006, 0.35)
    vibrato = 1 + 0.08 * np.sin(2 * np.pi * 5.5 * t) * np.clip((t - 0.2) / 0.3, 0, 1)
    place(out, last * vibrato, 0.72)
    return normalise(fade_out(out, 0.1))


def wrap_place(out, sound, at):
    """Adds `sound` at `at` seconds; what runs past the end continues from the start (a loop)."""
    i = int(round(at * RATE)) % len(out)
    n = len(sound)
    first = min(n, len(out) - i)
    out[i:i + first] += sound[:first]
    rest = sound[first:]
    while len(rest):
        k = min(len(rest), len(out))
        out[:k] += rest[:k]
        rest = rest[k:]


MIDI_A4 = 69


def hz(midi):
    return 440.0 * 2 ** ((midi - MIDI_A4) / 12)


def music_kitchen(rng):
    """The level's loop: a light, bouncy tune at 112 beats a minute, 16 bars in C major.

    A plucked bass on the beat, soft chords on the off-beats over a quiet held pad, a marimba
    line over them and a brushed kit (soft kick, hat on the eighths, a snap on two and four). Every note that rings
    past the end wraps to the start, so the loop has no seam.
    """
    bpm = 112
    beat = 60 / bpm
    bars = 16
    out = np.zeros(int(round(bars * 4 * beat * RATE)))
    # One chord a bar: I vi IV V, then I iii IV V, twice (roots as MIDI notes, chord tones above).
    progression = [(48, (0, 4, 7)), (45, (0, 3, 7)), (41, (0, 4, 7)), (43, (0, 4, 7)),
                   (48, (0, 4, 7)), (40, (0, 3, 7)), (41, (0, 4, 7)), (43, (0, 4, 7, 10))] * 2

    bass_partials = ((1, 1.0), (2, 0.45), (3, 0.12))
    keys_partials = ((1, 1.0), (2, 0.2), (4, 0.05))
    marimba_partials = ((1, 1.0), (4.0, 0.18), (9.2, 0.03))

    t_kick = t_axis(0.25)
    kick = np.sin(2 * np.pi * np.cumsum(55 + 90 * np.exp(-t_kick * 28)) / RATE) * env_perc(t_kick, 0.002, 0.07)
    t_hat = t_axis(0.06)
    hat = bandpass(rng.standard_normal(len(t_hat)), 7000, 14000) * env_perc(t_hat, 0.001, 0.012)
    t_snap = t_axis(0.18)
    snap = bandpass(rng.standard_normal(len(t_snap)), 1200, 5000) * env_perc(t_snap, 0.002, 0.035)

    # The marimba's line: scale steps of C major pentatonic, one phrase a bar, over two octaves.
    pentatonic = [60, 62, 64, 67, 69, 72, 74, 76, 79]
    phrases = [(0, 2, 4, 2), (5, 4, 2, 1), (3, 4, 5, 7), (6, 5, 4, 3),
               (4, 5, 7, 5), (4, 2, 1, 2), (3, 2, 3, 5), (4, 3, 1, 0)]
    rhythm = (0.0, 1.0, 1.5, 2.5)  # beats within the bar

    for bar, (root, chord) in enumerate(progression):
        start = bar * 4 * beat
        for b, offset in ((0, 0), (1.5, 12), (2, 0), (3.5, 7)):
            wrap_place(out, 0.55 * note(hz(root + offset - 12), 0.5, 0.16, bass_partials), start + b * beat)
        for b in (0.5, 1.5, 2.5, 3.5):
            for tone_step in chord:
                wrap_place(out, 0.11 * note(hz(root + 12 + tone_step), 0.35, 0.09, keys_partials), start + b * beat)
        # A soft pad holds the chord through the bar, so the loop never drops to silence between
        # its notes.
        t_pad = t_axis(4 * beat + 0.3)
        swell = np.clip(t_pad / 0.25, 0, 1) * np.clip((t_pad[-1] - t_pad) / 0.3, 0, 1)
        pad = sum(np.sin(2 * np.pi * hz(root + 12 + step_) * t_pad) for step_ in chord[:3])
        wrap_place(out, 0.05 * pad * swell, start)
        phrase = phrases[bar % len(phrases)]
        # The second half answers the first an octave up in its last four bars.
        lift = 12 if bar >= 12 and bar % 2 == 0 else 0
        for step, b in zip(phrase, rhythm):
            wrap_place(out, 0.30 * note(hz(pentatonic[step] + lift), 0.45, 0.11, marimba_partials), start + b * beat)
        for b in (0, 2):
            wrap_place(out, 0.7 * kick, start + b * beat)
        for b in (1, 3):
            wrap_place(out, 0.35 * snap, start + b * beat)
        for e in range(8):
            wrap_place(out, (0.10 if e % 2 else 0.16) * hat, start + e * beat / 2)
    return out - np.mean(out)


SOUNDS = {
    "cut_good": cut_good,
    "cut_perfect": cut_perfect,
    "cut_reverse_good": cut_reverse_good,
    "cut_bad": cut_bad,
    "cut_miss": cut_miss,
    "knife_recolor": knife_recolor,
    "level_win": level_win,
    "level_lose": level_lose,
    "music_kitchen": music_kitchen,
}
# Shipped as OGG Vorbis, at the encoder's quality (the music is long: a lower quality keeps it small).
OGG = {"level_win": 5, "level_lose": 5, "music_kitchen": 3}

# The mix, baked into the clips: each sound's loudness in dBFS as RMS over its active part
# (measured as tools/sound_levels.py measures it), played at volume 1. The effects sit together,
# the jingles just above them, the music well under them.
EFFECTS_DB = -19.5
LOUDNESS = {
    "cut_good": EFFECTS_DB,
    "cut_perfect": EFFECTS_DB,
    "cut_reverse_good": EFFECTS_DB,
    "cut_bad": EFFECTS_DB,
    "cut_miss": EFFECTS_DB,
    "knife_recolor": EFFECTS_DB,
    "level_win": EFFECTS_DB + 1.0,
    "level_lose": EFFECTS_DB + 1.0,
    "music_kitchen": EFFECTS_DB - 10.0,
}
PEAK_LIMIT = 0.89  # -1 dBFS


def mix(name, samples):
    """Scales a sound to its loudness in the mix; a sound that would peak over the limit is an error."""
    gain = 10 ** ((LOUDNESS[name] - active_loudness(samples)) / 20)
    out = samples * gain
    peak = np.max(np.abs(out))
    if peak > PEAK_LIMIT:
        sys.exit(f"make_sounds: {name} would peak at {20 * np.log10(peak):.1f} dBFS at its loudness in the mix")
    return out


def write_wav(path, samples):
    data = np.clip(np.round(samples * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "data", "audio"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    if OGG and not shutil.which("sox"):
        sys.exit("make_sounds: sox is needed to encode the OGG files")
    for index, (name, make) in enumerate(SOUNDS.items()):
        rng = np.random.default_rng(1000 + index)
        samples = mix(name, make(rng))
        wav = os.path.join(args.out, name + ".wav")
        write_wav(wav, samples)
        if name in OGG:
            ogg = os.path.join(args.out, name + ".ogg")
            subprocess.run(["sox", wav, "-C", str(OGG[name]), ogg], check=True)
            os.remove(wav)
            print(f"{name}.ogg  {len(samples) / RATE:.3f} s")
        else:
            print(f"{name}.wav  {len(samples) / RATE:.3f} s")


if __name__ == "__main__":
    main()
