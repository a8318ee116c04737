#!/usr/bin/env python3
"""Synthesises the sound effects of Quillix into resources/sounds/.

Every effect is 44.1 kHz, 16-bit mono PCM, shorter than 0.4 s, and starts and
ends on a short fade so that it never clicks. The output is deterministic, so
running the script again after a change gives reviewable differences only where
an effect changed:

    python3 tools/make_sounds.py [folder]

With a folder, the effects go there instead (to check that the committed
ones are still what the script makes).
"""

import math
import os
import struct
import sys
import wave

RATE = 44100
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "sounds")


def seconds(n):
    return int(round(n * RATE))


class Noise:
    """A small linear congruential generator, so the noise is the same on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def envelope(i, n, attack, release):
    """Linear fade in over attack samples and out over release samples."""
    g = 1.0
    if i < attack:
        g = i / attack
    if i > n - release:
        g = min(g, max(0.0, (n - i) / release))
    return g


def fade(samples, attack=0.004, release=0.006):
    n = len(samples)
    a, r = max(1, seconds(attack)), max(1, seconds(release))
    return [s * envelope(i, n, a, r) for i, s in enumerate(samples)]


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def tone(freq, duration, decay, harmonics=((1, 1.0),), start_phase=0.0):
    """A struck tone: a few harmonics under an exponential decay (decay = time constant in s)."""
    n = seconds(duration)
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(a * math.sin(2 * math.pi * freq * k * t + start_phase) for k, a in harmonics)
        out.append(v * math.exp(-t / decay))
    return out


def sweep(f0, f1, duration, harmonics=((1, 1.0),), vibrato=0.0):
    """A sine sweep from f0 to f1 (exponential in pitch), phase kept continuous."""
    n = seconds(duration)
    out = []
    phase = 0.0
    for i in range(n):
        x = i / n
        freq = f0 * (f1 / f0) ** x
        if vibrato:
            freq *= 1.0 + vibrato * math.sin(2 * math.pi * 28 * i / RATE)
        phase += 2 * math.pi * freq / RATE
        out.append(sum(a * math.sin(k * phase) for k, a in harmonics))
    return out


def mix(*tracks):
    """Adds tracks given as (start in seconds, samples)."""
    length = max(seconds(start) + len(s) for start, s in tracks)
    out = [0.0] * length
    for start, s in tracks:
        o = seconds(start)
        for i, v in enumerate(s):
            out[o + i] += v
    return out


def click():
    """A soft, short tick: a damped high tone over a breath of noise."""
    noise = Noise(7)
    body = tone(1900, 0.035, 0.006, ((1, 1.0), (2, 0.25)))
    n = len(body)
    grit = [noise.next() * 0.35 * math.exp(-(i / RATE) / 0.002) for i in range(n)]
    low = tone(420, 0.035, 0.009)  # a little body under the tick
    return fade([b + g + 0.5 * l for b, g, l in zip(body, grit, low)], 0.0008, 0.008), 0.45


def correct():
    """Bright and rising: two bell-like notes a fifth apart, the second one ringing."""
    bell = ((1, 1.0), (2, 0.35), (3, 0.12), (4.2, 0.05))
    first = fade(tone(987.77, 0.12, 0.05, bell), 0.002, 0.04)  # B5
    second = fade(tone(1479.98, 0.21, 0.07, bell), 0.002, 0.03)  # F#6
    return fade(mix((0.0, first), (0.075, second)), 0.003, 0.03), 0.7


def incorrect():
    """Low and dull: a buzz that sags in pitch over a soft thud."""
    n = seconds(0.26)
    out = []
    phase = 0.0
    for i in range(n):
        x = i / n
        freq = 150 - 45 * x
        phase += 2 * math.pi * freq / RATE
        # A few odd harmonics make a buzz without the harshness of a true square.
        buzz = math.sin(phase) + math.sin(3 * phase) / 3 + math.sin(5 * phase) / 6 + math.sin(7 * phase) / 12
        out.append(buzz * (1 - x) ** 1.4)
    thud = tone(70, 0.26, 0.05)
    return fade([0.7 * b + 0.8 * t for b, t in zip(out, thud)], 0.003, 0.04), 0.7


def power_up():
    """A rising sweep with a little shimmer."""
    s = sweep(420, 1700, 0.32, ((1, 1.0), (2, 0.25), (3, 0.08)), vibrato=0.012)
    n = len(s)
    shaped = [v * (0.55 + 0.45 * math.sin(math.pi * min(1.0, i / (0.8 * n)))) for i, v in enumerate(s)]
    return fade(shaped, 0.01, 0.05), 0.65


def power_down():
    """A falling sweep, darker, that trails away."""
    s = sweep(1150, 230, 0.32, ((1, 1.0), (2, 0.3), (3, 0.1)), vibrato=0.012)
    n = len(s)
    shaped = [v * (1 - 0.6 * i / n) for i, v in enumerate(s)]
    return fade(shaped, 0.008, 0.06), 0.65


EFFECTS = {
    "click": click,
    "correct": correct,
    "incorrect": incorrect,
    "powerUp": power_up,
    "powerDown": power_down,
}


def write(name, samples, peak):
    samples = normalise(samples, peak)
    if len(samples) >= seconds(0.4):
        raise SystemExit(f"{name} is {len(samples) / RATE:.3f} s; effects stay under 0.4 s")
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in samples)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in EFFECTS.items():
        samples, peak = make()
        write(name, samples, peak)
    return 0


if __name__ == "__main__":
    if len(sys.argv) > 1:
        OUT = sys.argv[1]
    sys.exit(main())
