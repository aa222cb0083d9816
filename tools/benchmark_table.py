#!/usr/bin/env python3
"""Runs the benchmarks of two builds, before and after, interleaved in one run on
the same CPU, and prints the README's benchmark table (Markdown).

Usage: benchmark_table.py BEFORE_BUILD AFTER_BUILD [ROUNDS [SONG.mid]]

Each benchmark program already keeps the best of a few runs; this script runs
each pair ROUNDS times (default 3), alternating before and after, and keeps the
best figure of each. With SONG.mid (a real-world MIDI file), the renderer is
timed on that song too. It prints figures only and never judges them.
"""
import os
import re
import resource
import struct
import subprocess
import sys
import tempfile
import wave

SECONDS = 60.0
NOTES = 16


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def voice_figures(build):
    out = run([os.path.join(build, "benchmarks", "bench_VoiceBenchmark"), "--voice-only"])
    figures = {}
    for line in out.splitlines():
        m = re.match(r"(.+?)\s+cpu .*?\(([\d.]+) % of one core\), ([\d.]+) ns per voice-sample", line)
        if m:
            figures[m.group(1).strip()] = (float(m.group(3)), float(m.group(2)))
    return figures


def chain_figure(build):
    out = run([os.path.join(build, "benchmarks", "bench_EffectsBenchmark")])
    for line in out.splitlines():
        if line.startswith("default settings"):
            return float(re.search(r"thread CPU .*?\(([\d.]+) %\)", line).group(1))
    raise RuntimeError("no effects figure in:\n" + out)


def processor_figures(build):
    # The held notes only: that is the row of the table (a build from before
    # the benchmark took arguments times nothing else).
    out = run([os.path.join(build, "benchmarks", "bench_ProcessorBenchmark"), "held"])
    return {int(m.group(1)): float(m.group(2))
            for m in re.finditer(r"preset\s+(\d+).*?\(([\d.]+) % of one core\)", out)}


def write_held_notes(path):
    """A type 0 MIDI file: NOTES notes held for SECONDS at 120 bpm."""
    ticks = 480
    events = b""
    for i in range(NOTES):
        events += b"\x00" + bytes([0x90, 36 + 3 * i, 100])
    length = int(SECONDS * 2 * ticks)
    delta = bytearray()
    value = length
    delta.insert(0, value & 0x7F)
    value >>= 7
    while value:
        delta.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    for i in range(NOTES):
        events += (bytes(delta) if i == 0 else b"\x00") + bytes([0x80, 36 + 3 * i, 0])
    events += b"\x00\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, ticks))
        f.write(b"MTrk" + struct.pack(">I", len(events)) + events)


def renderer_speed(build, midi, out_dir, seconds=SECONDS):
    """Seconds of audio per CPU second; seconds=None takes the length of the file written."""
    # The renderer's sources moved from tools/ to source/; older commits build it in tools/render.
    tool = os.path.join(build, "source", "render", "gloomwick-render")
    if not os.path.exists(tool):
        tool = os.path.join(build, "tools", "render", "gloomwick-render")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([tool, "--midi", midi, "--out", os.path.join(out_dir, "render.wav"), "--max-tail", "0",
                    "--sample-rate", "48000", "--seed", "1"], check=True, capture_output=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if seconds is None:
        with wave.open(os.path.join(out_dir, "render.wav")) as w:
            seconds = w.getnframes() / w.getframerate()
    return seconds / cpu


def main():
    before_build, after_build = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    song = sys.argv[4] if len(sys.argv) > 4 else None
    best = {}

    def keep(key, value, lower_is_better=True):
        if key not in best or (value < best[key] if lower_is_better else value > best[key]):
            best[key] = value

    with tempfile.TemporaryDirectory() as tmp:
        midi = os.path.join(tmp, "held.mid")
        write_held_notes(midi)

        for _ in range(rounds):
            for side, build in (("before", before_build), ("after", after_build)):
                for name, (ns, percent) in voice_figures(build).items():
                    keep((side, name, "ns"), ns)
                    keep((side, name, "%"), percent)
                keep((side, "chain"), chain_figure(build))
                for preset, percent in processor_figures(build).items():
                    keep((side, "processor", preset), percent)
                keep((side, "renderer"), renderer_speed(build, midi, tmp), lower_is_better=False)
                if song:
                    keep((side, "song"), renderer_speed(build, song, tmp, seconds=None), lower_is_better=False)

    def voice(side, patch, what):
        # What each build plays: its voice bank where it has one (the 8-lane form
        # where the processor has AVX2), else its voices one at a time.
        names = [f"{patch}, bank 8 lanes", f"{patch}, bank 4 lanes", f"{patch}, GrooveVoice",
                 f"{patch}, one voice at a time"]
        for name in names:
            if (side, name, what) in best:
                return best[(side, name, what)]
        return float("nan")

    def baseline(patch, what, side="after"):
        return best.get((side, f"{patch}, bank 4 lanes", what), float("nan"))

    rows = [
        ("voice, default patch (ns per voice-sample)", voice("before", "default patch", "ns"),
         voice("after", "default patch", "ns"), baseline("default patch", "ns"), "{:.1f}", baseline("default patch", "ns", "before")),
        ("voice, four layers + sync (ns per voice-sample)", voice("before", "4 layers + sync", "ns"),
         voice("after", "4 layers + sync", "ns"), baseline("4 layers + sync", "ns"), "{:.1f}", baseline("4 layers + sync", "ns", "before")),
        ("16 voices, default patch (% of a core)", voice("before", "default patch", "%"),
         voice("after", "default patch", "%"), baseline("default patch", "%"), "{:.2f}", baseline("default patch", "%", "before")),
        ("effects chain, default settings (% of a core)", best[("before", "chain")], best[("after", "chain")],
         None, "{:.2f}"),
    ]
    for preset in sorted(k[2] for k in best if k[0] == "after" and k[1] == "processor"):
        rows.append((f"16 voices + chain, whole processor, preset {preset} (% of a core)",
                     best.get(("before", "processor", preset), float("nan")), best[("after", "processor", preset)],
                     None, "{:.2f}"))
    rows.append((f"renderer, {NOTES} notes held {SECONDS:.0f} s, 48 kHz (x real time)", best[("before", "renderer")],
                 best[("after", "renderer")], None, "{:.0f}"))
    if song:
        rows.append((f"renderer, real song {os.path.basename(song)}, 48 kHz (x real time)", best[("before", "song")],
                     best[("after", "song")], None, "{:.0f}"))

    print("| measure | before | after | 4-lane baseline, before | 4-lane baseline, after |")
    print("|---|---|---|---|---|")
    for name, b, a, base, fmt, *before_base in rows:
        cells = [fmt.format(b), fmt.format(a)]
        cells += ["", ""] if base is None else [fmt.format(before_base[0]) if before_base else "", fmt.format(base)]
        print(f"| {name} | {' | '.join(cells)} |")


if __name__ == "__main__":
    main()
