#!/usr/bin/env python3
"""Synthesizes the game's five sound effects into resources/sounds/*.wav.

Short, clean effects: 44.1 kHz, 16-bit mono, each under 0.4 s. Deterministic,
so running it again gives the same files byte for byte.

    python3 scripts/make_sounds.py
"""
import math
import os
import random
import struct
import wave

RATE = 44100
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "sounds")


def envelope(t, length, attack, release):
    """Linear attack, then a smooth (raised-cosine) release to silence at the end."""
    if t < attack:
        return t / attack
    if t > length - release:
        x = (length - t) / release
        return 0.5 - 0.5 * math.cos(math.pi * max(0.0, x))
    return 1.0


def tone(freq_at, length, partials=((1, 1.0),), attack=0.004, release=0.05, decay=0.0):
    """A tone whose frequency may move (freq_at(t)), with harmonic partials.

    The phase is integrated sample by sample so sweeps stay click-free.
    """
    n = int(length * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * freq_at(t) / RATE
        s = sum(a * math.sin(k * phase) for k, a in partials)
        s *= envelope(t, length, attack, release) * math.exp(-decay * t)
        out.append(s)
    return out


def mix(*tracks):
    n = max(len(offset_track[1]) + offset_track[0] for offset_track in tracks)
    out = [0.0] * n
    for offset, track in tracks:
        for i, s in enumerate(track):
            out[offset + i] += s
    return out


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def write(name, samples):
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
        w.writeframes(frames)
    print(f"{path}: {len(samples) / RATE:.3f} s")


def click():
    # A soft tick: a short damped 1.8 kHz ping with a breath of filtered noise.
    rng = random.Random(7)
    length = 0.035
    ping = tone(lambda t: 1800, length, ((1, 1.0), (2, 0.15)), attack=0.0008, release=0.01, decay=140)
    noise = []
    smooth = 0.0
    for i in range(int(length * RATE)):
        t = i / RATE
        smooth += 0.25 * (rng.uniform(-1, 1) - smooth)  # one-pole low-pass
        noise.append(smooth * math.exp(-260 * t) * min(1.0, t / 0.0008))
    return normalise(mix((0, ping), (0, [0.6 * s for s in noise])), 0.35)


def correct():
    # Bright and rising: two bell-like notes a fourth apart (E6 then A6).
    bright = ((1, 1.0), (2, 0.35), (3, 0.12))
    first = tone(lambda t: 1318.5, 0.11, bright, attack=0.003, release=0.04, decay=9)
    second = tone(lambda t: 1760.0, 0.2, bright, attack=0.003, release=0.09, decay=7)
    return normalise(mix((0, first), (int(0.085 * RATE), second)), 0.5)


def incorrect():
    # Low and dull: a short falling buzz of odd harmonics, like a soft "bzz".
    buzz = ((1, 1.0), (3, 0.33), (5, 0.14), (7, 0.06))
    low = tone(lambda t: 150 - 40 * t, 0.3, buzz, attack=0.006, release=0.1, decay=2)
    under = tone(lambda t: 75 - 20 * t, 0.3, ((1, 1.0),), attack=0.006, release=0.1, decay=2)
    return normalise(mix((0, low), (0, [0.5 * s for s in under])), 0.55)


def sweep(start, end, length):
    # Exponential glide with a light vibrato, so it sounds like one gesture.
    ratio = end / start

    def freq(t):
        return start * ratio ** (t / length) * (1 + 0.012 * math.sin(2 * math.pi * 28 * t))

    return tone(freq, length, ((1, 1.0), (2, 0.25), (3, 0.08)), attack=0.01, release=0.08)


def power_up():
    return normalise(sweep(420, 1680, 0.34), 0.45)


def power_down():
    return normalise(sweep(1260, 260, 0.34), 0.45)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("click", click())
    write("correct", correct())
    write("incorrect", incorrect())
    write("powerUp", power_up())
    write("powerDown", power_down())


if __name__ == "__main__":
    main()
