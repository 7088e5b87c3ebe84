#!/usr/bin/env python3
"""End-to-end check of the sound path on the sound test set.

Runs quorvel headless with --wav, reads the WAV file back with the standard
`wave` module and checks, for every command that the test game sends at its
scheduled vertical blank: when the sound starts (and ends, for the samples),
its pitch, and for the ADPCM samples the two tones they hold, in order.

usage: sound_demo.py QUORVEL ROM_DIR WAV_FILE            (run quorvel, then check)
       sound_demo.py --driver DRIVER ROM_DIR WAV_FILE   (the sound subsystem alone)
"""
import os
import subprocess
import sys
import wave

CYCLES_PER_FRAME = 202752
VBLANK_CYCLE = 768 * 240 + 574          # into the frame
CPU_CLOCK = 12_000_000
SAMPLE_RATE = 4_000_000 / 72            # the chip's output rate, 55,555.6 Hz
WAV_RATE = 55555                        # as the WAV header names it
FRAMES = 170
ADPCM_A_RATE = 8_000_000 / 432
ADPCM_B_RATE = 8_000_000 / 144 * 0x5555 / 65536
TIMER_B_PERIOD = 256 * 1152 / 4_000_000  # seconds


def command_time(vblank):
    """Seconds at which the game's vertical blank `vblank` (from 1) sends."""
    return ((vblank - 1) * CYCLES_PER_FRAME + VBLANK_CYCLE) / CPU_CLOCK


def index(seconds):
    return int(round(seconds * SAMPLE_RATE))


failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def read_wav(path):
    with wave.open(path, "rb") as w:
        check(w.getnchannels() == 2, "WAV is not stereo")
        check(w.getsampwidth() == 2, "WAV is not 16-bit")
        check(w.getframerate() == WAV_RATE, f"WAV rate {w.getframerate()}")
        raw = w.readframes(w.getnframes())
    values = memoryview(raw).cast("h")
    return list(values[0::2]), list(values[1::2])


def peak(samples):
    mean = sum(samples) / len(samples)
    return max(abs(s - mean) for s in samples)


def frequency(samples):
    """Pitch by rising crossings with hysteresis (robust to coding noise)."""
    mean = sum(samples) / len(samples)
    level = 0.3 * peak(samples)
    rising = []
    low = False
    for i, s in enumerate(samples):
        s -= mean
        if s < -level:
            low = True
        elif s > level and low:
            low = False
            rising.append(i)
    if len(rising) < 3:
        return 0.0
    return (len(rising) - 1) * SAMPLE_RATE / (rising[-1] - rising[0])


def onset(left, start, end, threshold=400):
    """First sample in [start, end) that leaves the silence before start."""
    base = sum(left[start - 200:start - 50]) / 150
    for i in range(start, end):
        if abs(left[i] - base) > threshold:
            return i
    return None


def sound_end(left, start, end, threshold=400, quiet=200):
    """First sample in [start, end) after which `quiet` samples stay quiet."""
    run = 0
    for i in range(start, end):
        if abs(left[i]) > threshold:
            run = 0
        else:
            run += 1
            if run == quiet:
                return i - quiet + 1
    return None


def check_pitch(left, name, first, last, expected):
    window = left[index(first):index(last)]
    measured = frequency(window)
    check(abs(measured - expected) <= expected * 0.01,
          f"{name}: {measured:.1f} Hz, expected {expected:.1f} Hz")
    check(peak(window) > 2000, f"{name}: too quiet ({peak(window)})")


def check_onset(left, name, vblank):
    expected = index(command_time(vblank))
    found = onset(left, expected - 60, expected + index(0.02))
    if check(found is not None, f"{name}: no sound after vertical blank {vblank}"):
        # The chip is written within a few Z80 instructions of the command.
        check(expected - 2 <= found <= expected + index(0.003),
              f"{name}: starts at sample {found}, expected {expected}")
    return found


def check_silent(left, name, first, last):
    window = left[index(first):index(last)]
    check(peak(window) < 200, f"{name}: not silent ({peak(window)})")


def main():
    if len(sys.argv) == 4:
        program, rom_dir, wav_path = sys.argv[1:4]
        command = [program, "--headless", "--frames", str(FRAMES), "--wav", wav_path,
                   "--rom-path", rom_dir]
    elif len(sys.argv) == 5 and sys.argv[1] == "--driver":
        program, rom_dir, wav_path = sys.argv[2:5]
        command = [program, rom_dir, wav_path]
    else:
        print(__doc__)
        return 2
    if os.path.exists(wav_path):
        os.remove(wav_path)  # an old file must not pass for this run's
    run = subprocess.run(command, capture_output=True, text=True, timeout=300)
    if run.returncode != 0 or not os.path.exists(wav_path):
        print(run.stderr)
        print(f"{program} exited with {run.returncode}; WAV written: {os.path.exists(wav_path)}")
        return 1
    left, right = read_wav(wav_path)
    check(left == right, "left and right differ (every sound is panned to both)")
    # 938.67 frames per video frame; the last frame's samples are all there.
    expected_frames = FRAMES * CYCLES_PER_FRAME // 3 // 72
    check(abs(len(left) - expected_frames) <= 1, f"{len(left)} frames, expected {expected_frames}")

    t = command_time
    check_silent(left, "before the first note", 0.01, t(10) - 0.001)

    # FM A4 on channel 1 (bank 0), then E5 on channel 5 (bank 1).
    check_onset(left, "FM A4", 10)
    check_pitch(left, "FM A4", t(10) + 0.02, t(30) - 0.01, 1038 * 8_000_000 * 8 / (144 * 2**20))
    check_silent(left, "after FM A4", t(30) + 0.02, t(35) - 0.001)
    check_onset(left, "FM E5", 35)
    check_pitch(left, "FM E5", t(35) + 0.02, t(55) - 0.01, 1555 * 8_000_000 * 8 / (144 * 2**20))
    check_silent(left, "after FM E5", t(55) + 0.02, t(60) - 0.001)

    # SSG tone A: 8 MHz / (64 x 125).
    check_onset(left, "SSG", 60)
    check_pitch(left, "SSG", t(60) + 0.02, t(80) - 0.01, 1000.0)
    check_silent(left, "after SSG", t(80) + 0.02, t(85) - 0.001)

    # ADPCM-A: 600 Hz then 1500 Hz, 5,120 samples in all, then silence.
    start = check_onset(left, "ADPCM-A", 85)
    if start is not None:
        half = 2560 / ADPCM_A_RATE
        s = start / SAMPLE_RATE
        check_pitch(left, "ADPCM-A first tone", s + 0.01, s + half - 0.01, 600.0)
        check_pitch(left, "ADPCM-A second tone", s + half + 0.01, s + 2 * half - 0.01, 1500.0)
        end = sound_end(left, start, index(t(110)))
        expected_end = start + index(2 * half)
        if check(end is not None, "ADPCM-A does not end"):
            check(abs(end - expected_end) <= index(0.003),
                  f"ADPCM-A ends at sample {end}, expected {expected_end}")

    # ADPCM-B from the second sample ROM: 900 Hz then 2000 Hz, 5,632 samples.
    start = check_onset(left, "ADPCM-B", 110)
    if start is not None:
        half = 2816 / ADPCM_B_RATE
        s = start / SAMPLE_RATE
        check_pitch(left, "ADPCM-B first tone", s + 0.01, s + half - 0.01, 900.0)
        check_pitch(left, "ADPCM-B second tone", s + half + 0.01, s + 2 * half - 0.01, 2000.0)
        end = sound_end(left, start, index(t(135)))
        expected_end = start + index(2 * half)
        if check(end is not None, "ADPCM-B does not end"):
            check(abs(end - expected_end) <= index(0.003),
                  f"ADPCM-B ends at sample {end}, expected {expected_end}")

    # The arpeggio: one note per timer B period (73.7 ms), stepped by the Z80's IRQ.
    start = check_onset(left, "arpeggio", 135)
    if start is not None:
        s = start / SAMPLE_RATE
        notes = [(1235, 4), (1555, 4), (1850, 4), (1235, 5)]
        for n, (fnum, block) in enumerate(notes):
            expected = fnum * 2 ** (block - 1) * 8_000_000 / (144 * 2**20)
            first = s + n * TIMER_B_PERIOD + 0.008
            check_pitch(left, f"arpeggio note {n + 1}", first, first + TIMER_B_PERIOD - 0.016, expected)
        end = sound_end(left, start, index(t(160)))
        expected_end = start + index(4 * TIMER_B_PERIOD)
        if check(end is not None, "arpeggio does not end"):
            # Key-off at the fourth overflow, then a short release.
            check(expected_end <= end <= expected_end + index(0.02),
                  f"arpeggio ends at sample {end}, expected {expected_end}")

    check_silent(left, "at the end", t(160) + 0.05, FRAMES * CYCLES_PER_FRAME / CPU_CLOCK - 0.01)

    for failure in failures:
        print("FAIL:", failure)
    print(f"sound demo: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
