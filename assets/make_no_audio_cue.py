#!/usr/bin/env python3
"""Makes sounds/no_audio_cue.wav: the soft cue of the no-audio notice, two gentle rising tones
(16-bit PCM, 22,050 Hz, mono, about 0.4 s). Needs only Python; the result is committed."""
import math
import pathlib
import struct
import wave

RATE = 22050
PEAK = 0.22  # quiet: the cue must not startle a patient
FADE_S = 0.02


def tone(frequency, seconds):
    count = int(RATE * seconds)
    fade = int(RATE * FADE_S)
    samples = []
    for i in range(count):
        t = i / RATE
        # A little of the octave above makes the tone rounder than a bare sine.
        value = math.sin(2 * math.pi * frequency * t) + 0.2 * math.sin(4 * math.pi * frequency * t)
        edge = min(i, count - 1 - i)
        envelope = 0.5 - 0.5 * math.cos(math.pi * edge / fade) if edge < fade else 1.0
        samples.append(PEAK / 1.2 * value * envelope)
    return samples


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def main():
    samples = tone(660, 0.14) + silence(0.06) + tone(880, 0.18)
    target = pathlib.Path(__file__).resolve().parent / "sounds" / "no_audio_cue.wav"
    target.parent.mkdir(exist_ok=True)
    with wave.open(str(target), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", round(s * 32767)) for s in samples))
    print(f"{target.name}: {target.stat().st_size} bytes")


if __name__ == "__main__":
    main()
