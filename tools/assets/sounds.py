# Sound effects and music, synthesised here (no recorded material) and
# encoded to real OGG Vorbis (oggenc) and MP3 (lame) with fixed settings.
import array
import functools
import math
import os
import random
import shutil
import subprocess
import tempfile
import wave

RATE = 22050


class Buffer:
    def __init__(self, seconds):
        self.n = int(round(seconds * RATE))
        self.s = [0.0] * self.n

    def add(self, start, samples):
        i0 = int(round(start * RATE))
        s = self.s
        for k, v in enumerate(samples):
            i = i0 + k
            if i >= self.n:
                break
            s[i] += v

    def seconds(self):
        return self.n / RATE


def env(i, n, attack, release):
    """Linear attack over `attack` samples and a linear fade over the last
    `release` samples: every note starts and ends at zero."""
    a = min(1.0, i / attack) if attack else 1.0
    r = min(1.0, (n - 1 - i) / release) if release else 1.0
    return a * r


@functools.lru_cache(maxsize=None)  # tunes repeat notes: synthesise each once
def bell(freq, dur, amp=0.5, decay=6.0, partials=((1, 1.0), (2.76, 0.35), (5.4, 0.12))):
    n = int(dur * RATE)
    out = [0.0] * n
    w = [2 * math.pi * freq * p / RATE for p, _ in partials]
    g = [a for _, a in partials]
    atk = int(0.004 * RATE)
    rel = int(0.02 * RATE)
    for i in range(n):
        t = i / RATE
        v = 0.0
        for k in range(len(w)):
            v += g[k] * math.sin(w[k] * i) * math.exp(-decay * t * (1 + k * 0.8))
        out[i] = amp * v * env(i, n, atk, rel)
    return tuple(out)


def marimba(freq, dur, amp=0.4):
    return bell(freq, dur, amp, decay=7.0, partials=((1, 1.0), (4.0, 0.25), (10.0, 0.05)))


@functools.lru_cache(maxsize=None)
def pad(freq, dur, amp=0.12):
    n = int(dur * RATE)
    out = [0.0] * n
    atk = int(0.25 * RATE)
    rel = int(0.35 * RATE)
    w1 = 2 * math.pi * freq / RATE
    w2 = 2 * math.pi * freq * 1.003 / RATE
    w3 = 2 * math.pi * freq * 2 / RATE
    for i in range(n):
        v = math.sin(w1 * i) + 0.8 * math.sin(w2 * i) + 0.25 * math.sin(w3 * i)
        out[i] = amp * v * env(i, n, atk, rel)
    return tuple(out)


@functools.lru_cache(maxsize=None)
def bass(freq, dur, amp=0.3):
    n = int(dur * RATE)
    out = [0.0] * n
    w = 2 * math.pi * freq / RATE
    atk = int(0.01 * RATE)
    rel = int(0.06 * RATE)
    for i in range(n):
        t = i / RATE
        v = math.sin(w * i) + 0.3 * math.sin(2 * w * i)
        out[i] = amp * v * math.exp(-2.5 * t) * env(i, n, atk, rel)
    return tuple(out)


@functools.lru_cache(maxsize=None)
def sweep(f0, f1, dur, amp=0.4, decay=8.0, harm=0.3):
    n = int(dur * RATE)
    out = [0.0] * n
    ph = 0.0
    atk = int(0.003 * RATE)
    rel = int(0.01 * RATE)
    for i in range(n):
        t = i / n
        f = f0 * (f1 / f0) ** t
        ph += 2 * math.pi * f / RATE
        v = math.sin(ph) + harm * math.sin(2 * ph)
        out[i] = amp * v * math.exp(-decay * t) * env(i, n, atk, rel)
    return tuple(out)


def note(name):
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    base = names[name[0]]
    k = 1
    if name[1] == "#":
        base += 1
        k = 2
    elif name[1] == "b":
        base -= 1
        k = 2
    octave = int(name[k:])
    return 440.0 * 2 ** ((base + (octave - 4) * 12) / 12)


# ---------------------------------------------------------------- effects


def s_correct():
    b = Buffer(0.55)
    b.add(0.0, bell(note("C6"), 0.3, 0.45))
    b.add(0.08, bell(note("G6"), 0.45, 0.45))
    return b


def s_incorrect():
    b = Buffer(0.4)
    b.add(0.0, sweep(260, 200, 0.18, 0.45, 4.0, 0.6))
    b.add(0.17, sweep(200, 140, 0.22, 0.45, 5.0, 0.6))
    return b


def s_hint():
    b = Buffer(1.0)
    for k, nm in enumerate(("E6", "G#6", "B6", "E7", "G#7")):
        b.add(k * 0.07, bell(note(nm), 0.6, 0.25, 5.0))
    b.add(0.05, pad(note("E5"), 0.9, 0.08))
    return b


def s_button():
    b = Buffer(0.14)
    b.add(0.0, sweep(950, 480, 0.13, 0.55, 12.0, 0.2))
    return b


def s_level_button():
    b = Buffer(0.22)
    b.add(0.0, bell(720, 0.2, 0.5, 22.0, ((1, 1.0), (2.3, 0.4), (4.1, 0.15))))
    return b


def s_setting_button():
    b = Buffer(0.16)
    b.add(0.0, bell(1250, 0.15, 0.4, 30.0, ((1, 1.0), (3.0, 0.2))))
    return b


def s_startup_button():
    b = Buffer(0.8)
    b.add(0.0, sweep(300, 1200, 0.45, 0.3, 1.5, 0.4))
    b.add(0.4, bell(note("C7"), 0.4, 0.35, 7.0))
    return b


def s_other_button():
    b = Buffer(0.16)
    b.add(0.0, sweep(650, 380, 0.15, 0.55, 10.0, 0.35))
    return b


def s_particle(rng):
    b = Buffer(1.8)
    for k, nm in enumerate(("C5", "E5", "G5", "C6")):
        b.add(k * 0.1, marimba(note(nm), 0.9, 0.35))
    b.add(0.4, pad(note("C4"), 1.3, 0.10))
    b.add(0.4, pad(note("G4"), 1.3, 0.08))
    for _ in range(14):
        b.add(rng.uniform(0.3, 1.3), bell(rng.uniform(2500, 4200), 0.25, 0.1, 14.0))
    return b


def s_title():
    # A short jingle: the game's name in a little marimba tune over a pad.
    b = Buffer(4.2)
    tune = [("G5", 0.0), ("C6", 0.25), ("E6", 0.5), ("D6", 0.75), ("C6", 1.0), ("E6", 1.5), ("G6", 1.75),
            ("A6", 2.0), ("G6", 2.5), ("E6", 2.75), ("C6", 3.0)]
    for nm, t in tune:
        b.add(t, marimba(note(nm), 0.9, 0.32))
    for root, t in (("C3", 0.0), ("F3", 1.0), ("A2", 2.0), ("C3", 3.0)):
        b.add(t, bass(note(root), 1.0, 0.28))
    b.add(0.0, pad(note("E4"), 2.0, 0.07))
    b.add(2.0, pad(note("C4"), 2.2, 0.07))
    return b


def s_music():
    # Sixteen seconds that loop: Am F C G, arpeggios on marimba, a pad and a
    # bass. Every note starts and ends inside the loop and fades to zero, so
    # the seam is silent rather than a click.
    beat = 0.5
    bars = [("A", ("A3", "C4", "E4")), ("F", ("F3", "A3", "C4")), ("C", ("C4", "E4", "G4")), ("G", ("G3", "B3", "D4"))]
    b = Buffer(16.0)
    pattern = [0, 1, 2, 1, 2, 1, 0, 2]
    melody = {0: [("E5", 0), ("C5", 2), ("A4", 4)], 1: [("F5", 0), ("C5", 3)],
              2: [("G5", 0), ("E5", 2), ("C5", 4)], 3: [("D5", 0), ("B4", 2), ("G4", 4), ("B4", 6)]}
    for rep in range(2):
        for k, (root, chord) in enumerate(bars):
            t0 = (rep * 4 + k) * 4 * beat
            last = rep == 1 and k == 3
            b.add(t0, bass(note(root + "2"), 2 * beat * 1.9, 0.26))
            b.add(t0 + 2 * beat, bass(note(root + "2"), 2 * beat * (0.9 if last else 1.9), 0.22))
            for j, p in enumerate(pattern):
                up = chord[p]
                freq = note(up[:-1] + str(int(up[-1]) + 1))
                length = 0.45 if not (last and j >= 6) else 0.2
                b.add(t0 + j * beat / 2, marimba(freq, length, 0.16))
            b.add(t0, pad(note(chord[0]), 4 * beat - (0.3 if last else 0.05), 0.05))
            b.add(t0, pad(note(chord[2]), 4 * beat - (0.3 if last else 0.05), 0.04))
            for nm, at in melody[k]:
                if last and at >= 6:
                    continue
                b.add(t0 + at * beat / 2, bell(note(nm), 0.7, 0.16, 4.0))
    return b


EFFECTS = {
    "correct.ogg": s_correct,
    "incorrect.ogg": s_incorrect,
    "Hint.ogg": s_hint,
    "Button.ogg": s_button,
    "Particle.ogg": s_particle,
    "Level Button.ogg": s_level_button,
    "Setting Button.ogg": s_setting_button,
    "Startup Button.ogg": s_startup_button,
    "other button.mp3": s_other_button,
    "Brambleton.ogg": s_title,
    "HiddenMainScreen.mp3": s_music,
}
MUSIC = {"HiddenMainScreen.mp3"}
# Peaks as a fraction of full scale. The music loops under every screen and the
# mixer adds an effect on top, so the two together stay below full scale.
EFFECT_PEAK = 0.55
MUSIC_PEAK = 0.35


def write_wav(buf, path, target_peak):
    # Every effect is brought to one loudness; music sits a little below them.
    peak = max(1e-9, max(abs(v) for v in buf.s))
    k = target_peak / peak
    data = array.array("h", (int(max(-32767, min(32767, v * k * 32767))) for v in buf.s))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def encode(wav, dest):
    if dest.endswith(".ogg"):
        tool = shutil.which("oggenc")
        if not tool:
            raise RuntimeError("oggenc not found (Debian package vorbis-tools)")
        # A fixed stream serial number: otherwise oggenc picks a random one.
        cmd = [tool, "--quiet", "-q", "4", "--serial", "20161", "-o", dest, wav]
    else:
        tool = shutil.which("lame")
        if not tool:
            raise RuntimeError("lame not found (Debian package lame)")
        cmd = [tool, "--quiet", "-m", "m", "-b", "64", "--noreplaygain", wav, dest]
    subprocess.run(cmd, check=True, stdin=subprocess.DEVNULL)


def build_one(name, out):
    rng = random.Random(sum(map(ord, name)))
    fn = EFFECTS[name]
    buf = fn(rng) if fn is s_particle else fn()
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "x.wav")
        write_wav(buf, wav, MUSIC_PEAK if name in MUSIC else EFFECT_PEAK)
        encode(wav, os.path.join(out, name))
    kind = "music" if name in MUSIC else "sound"
    return [(kind, name, "%.3f" % buf.seconds())]
