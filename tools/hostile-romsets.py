#!/usr/bin/env python3
"""Runs quorvel on hostile ROM sets and reports every crash, hang, sanitizer
report and unexpected exit code.

Each set starts from a good set of ours (the demo set by default) under the
game's file names; a random choice of its ROM kinds (program, system program,
sound, system sound, sprites, fix, system fix, zoom table, samples) is
replaced by random bytes or by one byte repeated, now and then at a size
other than the usual one. Files left alone are links to the good set, so that
a set whose program and system ROM stay ours still runs its recompiled
routines (and --verify checks them). Every set runs headless for a few
hundred frames, in turn plainly, with --interp and with --verify, under a time
limit. Use the sanitizer build (build/sanitize), where ASan and UBSan report.

A run is fine when it ends with 0 (and, under --verify, without mismatches),
or with 1 after an "error: " line (a set that start-up refuses: a program
file too short, a missing file). Anything else is a finding: the set, its command line and the end of its output are
kept in the output directory, and the script exits with 1.

  tools/hostile-romsets.py [--quorvel build/sanitize/quorvel] [--base DIR]
      [--sets N] [--frames N] [--seed S] [--jobs N] [--out DIR]

This is a script rather than a CTest test: one pass spawns hundreds of
sanitizer-build processes for many minutes, keeps whatever it finds for
reproduction, and means something only against the sanitizer build.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

# ROM kinds: name -> (files, usual size in bytes or None for "as in the base set").
ROM_KINDS = {
    "program": (["417-p1.p1", "417-sp2.sp2"], None),
    "system": (["sysrom-e2.bin"], None),
    "sound": (["417-m1.m1"], None),
    "system_sound": (["syssnd.bin"], None),
    "sprites": (["417-c1.c1", "417-c2.c2", "417-c3.c3", "417-c4.c4", "417-c5.c5", "417-c6.c6"], 0x40000),
    "fix": (["417-s1.s1"], None),
    "system_fix": (["sysglyph.bin"], None),
    "zoom": (["syszoom.bin"], None),
    "samples": (["417-v1.v1", "417-v2.v2", "417-v3.v3"], 0x40000),
}
ALL_FILES = [name for files, _ in ROM_KINDS.values() for name in files]

# Bytes that mean something to one of the processors or decoders when repeated:
# 68000 TRAP/NOP/BRA halves, Z80 prefixes, HALT, RST 38, all bits clear or set.
FILL_BYTES = [0x00, 0xFF, 0x4E, 0x60, 0x71, 0xAA, 0x55, 0xDD, 0xFD, 0xCB, 0xED, 0x76, 0x80, 0x7F]
MODES = [[], ["--interp"], ["--verify"]]
REPLACE_PERCENT = 45      # chance that one kind is replaced in a set
ODD_SIZE_PERCENT = 15     # chance that a replaced kind gets another size
TIME_LIMIT_PER_FRAME = 0.5  # seconds, on top of a fixed start-up allowance
START_UP_SECONDS = 60
OUTPUT_TAIL_LINES = 40


def hostile_bytes(rng, size, fills):
    """Random bytes or one repeated byte, with a word's worth of random now and then."""
    if rng.random() < 0.5:
        return rng.randbytes(size)
    fill = rng.choice(fills) if rng.random() < 0.85 else rng.randrange(256)
    while fill not in fills and fill in FILL_BYTES:
        fill = rng.choice(fills)
    data = bytearray([fill]) * size
    for _ in range(rng.randrange(4)):
        if size:
            at = rng.randrange(size)
            data[at:at + 2] = rng.randbytes(2)[: max(0, size - at)]
    return bytes(data)


def odd_size(choice, usual):
    return [0, 1, 31, 127, 129, usual - 1, usual + 1, usual // 2, usual * 2 + 3][choice]


def build_set(rng, base, directory, fills):
    """Writes one hostile set into directory; returns a short description of it."""
    described = []
    replaced = {}
    for kind, (files, usual) in ROM_KINDS.items():
        if rng.randrange(100) >= REPLACE_PERCENT:
            continue
        # One odd size for all files of a kind, so that sprite pairs stay pairs.
        odd_choice = rng.randrange(9) if rng.randrange(100) < ODD_SIZE_PERCENT else None
        for name in files:
            base_path = os.path.join(base, name)
            size = usual if usual is not None else os.path.getsize(base_path)
            if odd_choice is not None:
                size = odd_size(odd_choice, size)
            replaced[name] = hostile_bytes(rng, size, fills)
        described.append(kind)
    for name in ALL_FILES:
        path = os.path.join(directory, name)
        if name in replaced:
            with open(path, "wb") as f:
                f.write(replaced[name])
        else:
            os.symlink(os.path.abspath(os.path.join(base, name)), path)
    return ",".join(described) or "none"


def classify(returncode, timed_out, output):
    """None for a fine run, else the reason it is a finding."""
    if timed_out:
        return "hang (time limit)"
    for marker in ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer", "fatal: "):
        if marker in output:
            return "report: " + marker.rstrip(": ")
    mismatches = re.search(r"\[verify\] \d+ blocks checked, (\d+) mismatches", output)
    if mismatches and int(mismatches.group(1)) > 0:
        return "verification mismatch"
    if returncode == 0:
        return None
    if returncode == 1 and "error: " in output:
        return None
    if returncode < 0:
        return "signal %d" % -returncode
    return "exit code %d" % returncode


def crash_site(output):
    """The innermost frame of our own code in a crash report or sanitizer report."""
    for line in output.splitlines():
        stripped = line.strip()
        if "/src/" in stripped and ("(" in stripped or stripped.startswith("#")):
            return stripped.split(" in ", 1)[-1][:120]
    return "no frame"


def run_one(args, index):
    rng = random.Random("%d/%d" % (args.seed, index))
    directory = tempfile.mkdtemp(prefix="hostile-%d-" % index, dir=args.work)
    described = build_set(rng, args.base, directory, args.fills)
    mode = MODES[index % len(MODES)]
    command = [args.quorvel, "--headless", "--frames", str(args.frames), "--rom-path", directory] + mode
    if rng.random() < 0.3:
        command += ["--wav", os.path.join(directory, "out.wav"),
                    "--screenshot", "%d:%s" % (args.frames - 1, os.path.join(directory, "last.png"))]
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    env["VK_RTC"] = "2024-02-29 13:45:07"
    limit = START_UP_SECONDS + TIME_LIMIT_PER_FRAME * args.frames
    timed_out = False
    try:
        done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=limit, check=False)
        output = done.stdout.decode("utf-8", "replace")
        returncode = done.returncode
    except subprocess.TimeoutExpired as expired:
        output = (expired.output or b"").decode("utf-8", "replace")
        returncode = None
        timed_out = True
    finding = classify(returncode, timed_out, output)
    if finding is None:
        shutil.rmtree(directory, ignore_errors=True)
        return index, described, mode, None, "refused" if returncode == 1 else "ran"
    kept = os.path.join(args.out, "set-%04d" % index)
    shutil.rmtree(kept, ignore_errors=True)
    shutil.copytree(directory, kept, symlinks=True)
    shutil.rmtree(directory, ignore_errors=True)
    finding = "%s at %s" % (finding, crash_site(output))
    tail = "\n".join(output.splitlines()[-OUTPUT_TAIL_LINES:])
    with open(os.path.join(kept, "finding.txt"), "w") as f:
        f.write("%s\n%s\n\n%s\n" % (finding, " ".join(command).replace(directory, kept), tail))
    return index, described, mode, finding, kept


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quorvel", default="build/sanitize/quorvel")
    parser.add_argument("--base", default=None, help="good set to start from (default: the build's demo set)")
    parser.add_argument("--sets", type=int, default=30)
    parser.add_argument("--frames", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--first", type=int, default=0, help="index of the first set (to resume or repeat one)")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--out", default="hostile-findings")
    parser.add_argument("--avoid-fills", default="", metavar="HEX,...",
                        help="fill bytes not to use (to look past a known fault)")
    args = parser.parse_args()
    avoided = {int(b, 16) for b in args.avoid_fills.split(",") if b}
    args.fills = [b for b in FILL_BYTES if b not in avoided]
    if args.base is None:
        args.base = os.path.join(os.path.dirname(args.quorvel), "roms", "demo")
    for name in ALL_FILES:
        if not os.path.exists(os.path.join(args.base, name)):
            print("error: %s has no %s" % (args.base, name), file=sys.stderr)
            return 2
    os.makedirs(args.out, exist_ok=True)
    args.work = tempfile.mkdtemp(prefix="hostile-romsets-")
    findings = 0
    outcomes = {"ran": 0, "refused": 0}
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            runs = [pool.submit(run_one, args, i) for i in range(args.first, args.first + args.sets)]
            for future in concurrent.futures.as_completed(runs):
                index, described, mode, finding, detail = future.result()
                if not finding:
                    outcomes[detail] += 1
                else:
                    findings += 1
                    print("set %d (%s; %s): %s, kept in %s" % (index, described, " ".join(mode) or "plain",
                                                             finding, detail), flush=True)
    finally:
        shutil.rmtree(args.work, ignore_errors=True)
    print("hostile-romsets: %d ran to the end, %d refused at start-up" % (outcomes["ran"], outcomes["refused"]))
    print("hostile-romsets: %d passed, %d failed" % (args.sets - findings, findings))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
