#!/usr/bin/env python3
"""Synthesises every sound of the game from code and writes content/Audio/Clips/*.ogg.

Nothing is sampled: each clip is built from oscillators, noise and envelopes below, mixed in
pure Python, and encoded with oggenc (Debian's vorbis-tools) at a fixed serial number, so
running this twice writes the same bytes. Music loops wrap their tails round to the start,
so they loop without a click.

Run from anywhere: python3 tools/gen_audio.py
"""
import array
import io
import math
import os
import subprocess
import sys
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Audio", "Clips")
TAU = 2.0 * math.pi


class Noise:
    """A fixed linear congruential generator: the same noise on every run and machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def buffer(seconds):
    return array.array("d", bytes(8 * int(seconds * RATE)))


def midi(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def add(buf, start, samples, wrap=False):
    """Mixes `samples` into `buf` from sample `start`; with `wrap`, what runs past the end
    comes back in at the start (for seamless loops)."""
    n = len(buf)
    for i, s in enumerate(samples):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += s


def envelope(i, n, attack, release):
    a = int(attack * RATE)
    r = int(release * RATE)
    if i < a:
        return i / max(1, a)
    if i > n - r:
        return max(0.0, (n - i) / max(1, r))
    return 1.0


# ---- instruments ----------------------------------------------------------------------------

def tone(freq, seconds, amp=0.5, attack=0.005, release=0.05, harmonics=(1.0,), vibrato=0.0, decay=0.0, sweep=0.0):
    """Additive tone; `sweep` bends the pitch by that many octaves over the note, `decay` is an
    exponential fade rate per second."""
    n = int(seconds * RATE)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (2.0 ** (sweep * i / n)) * (1.0 + vibrato * math.sin(TAU * 5.5 * t))
        phase += TAU * f / RATE
        s = 0.0
        for k, h in enumerate(harmonics):
            s += h * math.sin((k + 1) * phase)
        out[i] = amp * s * envelope(i, n, attack, release) * math.exp(-decay * t)
    return out


def lowpassed_saw(freq, seconds, amp, cutoff, attack=0.01, release=0.1, decay=0.0):
    n = int(seconds * RATE)
    out = [0.0] * n
    phase = 0.0
    y = 0.0
    alpha = 1.0 - math.exp(-TAU * cutoff / RATE)
    for i in range(n):
        phase = (phase + freq / RATE) % 1.0
        y += alpha * ((2.0 * phase - 1.0) - y)
        out[i] = amp * y * envelope(i, n, attack, release) * math.exp(-decay * i / RATE)
    return out


def noise_burst(seconds, amp, seed, decay=20.0, cutoff=None, highpass=False, attack=0.001, cutoff_end=None):
    n = int(seconds * RATE)
    rng = Noise(seed)
    out = [0.0] * n
    y = 0.0
    prev = 0.0
    for i in range(n):
        x = rng.next()
        if cutoff:
            c = cutoff if cutoff_end is None else cutoff + (cutoff_end - cutoff) * i / n
            y += (1.0 - math.exp(-TAU * c / RATE)) * (x - y)
            x = y
        if highpass:
            x, prev = x - prev, x
        out[i] = amp * x * math.exp(-decay * i / RATE) * min(1.0, i / max(1, attack * RATE))
    return out


def kick(amp=0.9):
    n = int(0.28 * RATE)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        phase += TAU * (45.0 + 85.0 * math.exp(-t * 30.0)) / RATE
        out[i] = amp * math.sin(phase) * math.exp(-t * 11.0)
    return out


def snare(seed, amp=0.34):
    body = tone(190.0, 0.16, amp * 0.5, attack=0.001, release=0.02, decay=25.0)
    rattle = noise_burst(0.18, amp, seed, decay=22.0, cutoff=5000.0)
    return [a + b for a, b in zip(body, rattle)]


def hat(seed, amp=0.1):
    return noise_burst(0.045, amp, seed, decay=80.0, highpass=True)


# ---- clips ----------------------------------------------------------------------------------

def mix(parts, seconds):
    buf = buffer(seconds)
    for start, samples in parts:
        add(buf, int(start * RATE), samples)
    return buf


def button_positive():
    bell = (1.0, 0.3, 0.1)
    return mix([(0.0, tone(midi(81), 0.07, 0.4, harmonics=bell, decay=20)),
                (0.06, tone(midi(88), 0.12, 0.4, harmonics=bell, decay=18))], 0.2)


def button_negative():
    return mix([(0.0, tone(midi(67), 0.09, 0.4, harmonics=(1.0, 0.4), decay=15)),
                (0.08, tone(midi(60), 0.16, 0.4, harmonics=(1.0, 0.4), decay=12))], 0.26)


def auto_button():
    return mix([(0.0, tone(2100.0, 0.03, 0.45, attack=0.0005, release=0.01, decay=120)),
                (0.0, noise_burst(0.012, 0.25, 11, decay=300, highpass=True))], 0.04)


def talk():
    return mix([(0.0, tone(320.0, 0.06, 0.35, attack=0.004, release=0.02, harmonics=(1.0, 0.6, 0.35, 0.2), sweep=0.15))], 0.07)


def new_record():
    bell = (1.0, 0.4, 0.15, 0.05)
    notes = [72, 76, 79, 84]
    parts = [(0.09 * k, tone(midi(n), 0.5 if k == 3 else 0.14, 0.32, harmonics=bell, decay=5 if k == 3 else 10))
             for k, n in enumerate(notes)]
    return mix(parts, 0.85)


def countdown_beep():
    return mix([(0.0, tone(midi(76), 0.16, 0.45, harmonics=(1.0, 0.2), release=0.04))], 0.18)


def countdown_go():
    return mix([(0.0, tone(midi(83), 0.42, 0.4, harmonics=(1.0, 0.35, 0.15), release=0.15, decay=2)),
                (0.0, tone(midi(88), 0.42, 0.2, harmonics=(1.0, 0.2), release=0.15, decay=2))], 0.45)


def lane_whoosh():
    return mix([(0.0, noise_burst(0.32, 0.9, 23, decay=3.0, cutoff=400.0, cutoff_end=3500.0, attack=0.12))], 0.34)


def shove_bump():
    thump = tone(95.0, 0.22, 0.8, attack=0.001, release=0.05, decay=14, sweep=-0.8)
    smack = noise_burst(0.05, 0.5, 31, decay=70, cutoff=2500.0)
    return mix([(0.0, thump), (0.0, smack)], 0.24)


def crash():
    boom = tone(70.0, 0.6, 0.8, attack=0.001, release=0.1, decay=6, sweep=-0.7)
    debris = noise_burst(0.9, 0.7, 47, decay=4.5, cutoff=3000.0, cutoff_end=500.0)
    clatter = noise_burst(0.25, 0.35, 53, decay=12, highpass=True)
    return mix([(0.0, boom), (0.0, debris), (0.05, clatter)], 0.95)


def photo_finish_swell():
    n = 1.6
    chord = [midi(60), midi(64), midi(67), midi(72)]
    parts = []
    for f in chord:
        note = lowpassed_saw(f, n, 0.16, 1400.0, attack=1.2, release=0.35)
        parts.append((0.0, note))
    return mix(parts, n)


def confetti_pop():
    return mix([(0.0, noise_burst(0.035, 0.6, 61, decay=90, highpass=True)),
                (0.0, tone(1250.0, 0.06, 0.3, attack=0.0005, release=0.02, decay=50, sweep=0.5))], 0.07)


def finish_fanfare():
    melody = [(0.0, 67, 0.16), (0.17, 72, 0.16), (0.34, 76, 0.16), (0.51, 79, 0.9)]
    parts = []
    for start, note, length in melody:
        parts.append((start, lowpassed_saw(midi(note), length, 0.28, 2200.0, attack=0.02, release=0.12)))
        parts.append((start, lowpassed_saw(midi(note - 12), length, 0.14, 1200.0, attack=0.02, release=0.12)))
    parts.append((0.51, tone(midi(55), 0.9, 0.2, harmonics=(1.0, 0.3), release=0.3)))
    return mix(parts, 1.5)


# ---- music ----------------------------------------------------------------------------------

def song(bpm, bars, progression, melody, bass_pattern, drums, lead_harmonics, pad_level, lead_level, seed):
    """A loop of `bars` bars of 4/4. `progression` gives each bar's chord as MIDI notes (root
    first); `melody` is a list of bars, each eight eighth-note slots of chord-tone indices
    (None: rest, a tuple (index, eighths): a held note)."""
    beat = 60.0 / bpm
    eighth = beat / 2.0
    bar = beat * 4.0
    seconds = bar * bars
    buf = buffer(seconds)

    def put(t, samples):
        add(buf, int(round(t * RATE)), samples, wrap=True)

    for b in range(bars):
        chord = progression[b % len(progression)]
        t0 = b * bar
        # Pad: the chord held for the bar, soft.
        for note in chord[1:]:
            put(t0, lowpassed_saw(midi(note), bar, pad_level, 900.0, attack=0.25, release=0.3))
        # Bass: the root an octave down, on the pattern's eighths.
        for k, on in enumerate(bass_pattern):
            if on:
                octave = 12 if on == 2 else 0
                put(t0 + k * eighth, tone(midi(chord[0] - 12 + octave), eighth * 0.9, 0.34, attack=0.004, release=0.04,
                                          harmonics=(1.0, 0.5, 0.2), decay=3.0))
        # Melody over the chord's tones, an octave up.
        tones = [chord[1] + 12, chord[2] + 12, chord[3] + 12, chord[1] + 24, chord[2] + 24]
        for k, slot in enumerate(melody[b % len(melody)]):
            if slot is None:
                continue
            index, length = slot if isinstance(slot, tuple) else (slot, 1)
            put(t0 + k * eighth, tone(midi(tones[index]), eighth * length * 0.95, lead_level, attack=0.01, release=0.08,
                                      harmonics=lead_harmonics, vibrato=0.004))
        # Drums.
        for k in range(8):
            t = t0 + k * eighth
            kind = drums[k]
            if "k" in kind:
                put(t, kick())
            if "s" in kind:
                put(t, snare(seed + b * 8 + k))
            if "h" in kind:
                put(t, hat(seed + 1000 + b * 8 + k))
        if b % 4 == 3:  # a fill of hats on the last half-beat of every fourth bar
            put(t0 + 7.5 * eighth, hat(seed + 5000 + b, 0.12))
    return buf


C, Dm, Em, F, G, Am = [48, 60, 64, 67], [50, 62, 65, 69], [52, 64, 67, 71], [53, 65, 69, 72], [55, 67, 71, 74], [45, 57, 60, 64]


def music_menu():
    # Relaxed: 100 bpm, C – Am – F – G, a lilting tune that answers itself every two bars.
    melody = [
        [0, None, 1, 2, (3, 2), None, 2],
        [(2, 3), None, None, 1, 0, None],
        [1, None, 2, 3, (4, 2), None, 3],
        [(2, 2), 1, None, (0, 3), None, None],
    ]
    return song(100, 16, [C, Am, F, G], melody, [1, 0, 0, 1, 1, 0, 0, 0],
                ["kh", "", "h", "", "sh", "", "h", ""], (1.0, 0.25, 0.1), 0.055, 0.2, 7)


def music_race():
    # Driving: 140 bpm, Am – F – C – G, busier tune and a four-on-the-floor beat.
    melody = [
        [0, 1, 2, 1, 3, 2, 1, 2],
        [(2, 2), 1, 0, (1, 2), None, 2],
        [3, 2, 1, 2, (4, 2), 3, 2],
        [(1, 2), 2, 3, (2, 3), None, None],
    ]
    return song(140, 20, [Am, F, C, G], melody, [1, 1, 2, 1, 1, 1, 2, 1],
                ["kh", "h", "ksh", "h", "kh", "h", "ksh", "hh"], (1.0, 0.5, 0.25, 0.12), 0.045, 0.17, 19)


CLIPS = {
    "ButtonPositive": button_positive,
    "ButtonNegative": button_negative,
    "AutoButton": auto_button,
    "Talk": talk,
    "NewRecord": new_record,
    "CountdownBeep": countdown_beep,
    "CountdownGo": countdown_go,
    "LaneWhoosh": lane_whoosh,
    "ShoveBump": shove_bump,
    "Crash": crash,
    "PhotoFinishSwell": photo_finish_swell,
    "ConfettiPop": confetti_pop,
    "FinishFanfare": finish_fanfare,
    "MusicMenu": music_menu,
    "MusicMain": music_race,
}

# Music is long, so it gets the lowest quality that still sounds clean; cues are short.
QUALITY = {"MusicMenu": "1", "MusicMain": "1"}
PEAK = 0.89


def to_wav(samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = PEAK / peak
    pcm = array.array("h", (int(round(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples))
    if sys.byteorder != "little":
        pcm.byteswap()
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
    return out.getvalue()


def encode(name, wav):
    path = os.path.join(OUT, name + ".ogg")
    # A fixed serial and no comments: the same input gives the same file.
    subprocess.run(["oggenc", "--quiet", "--serial", "1", "--discard-comments", "-q", QUALITY.get(name, "2"), "-o", path, "-"],
                   input=wav, check=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    names = sys.argv[1:] or list(CLIPS)
    for name in names:
        encode(name, to_wav(CLIPS[name]()))


if __name__ == "__main__":
    main()
