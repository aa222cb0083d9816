#!/usr/bin/env bash
# Times gloomwick-render on long real-world MIDI files: songs of the OpenMSX
# music set, multi-track General MIDI arrangements of two to four minutes,
# licensed GPL-2 and shipped by Debian as openttd-openmsx. The package is
# fetched with `apt-get download` and unpacked into the build folder; nothing
# of it is kept in the clone. Each song is rendered `rounds` times with the
# default preset at 48 kHz, no tail, pinned to one CPU; the best of the CPU
# time of the whole process (user + system, start-up included) gives the
# figure in times real time. Prints figures only.
#
#   tools/benchmark-render-midi.sh [rounds] [song.mid ...]
#       (default: 3 rounds; run_for_your_life.mid, 4 min 6 s, and
#        keep_on_rolling.mid, 3 min 16 s, the most notes of the set)
#
# Needs the build's gloomwick-render (tools/build.sh build -- gloomwick-render)
# and Debian's package lists (apt-get update) for the download.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

rounds=${1:-3}
[ $# -gt 0 ] && shift
songs=("$@")
[ ${#songs[@]} -gt 0 ] || songs=(run_for_your_life.mid keep_on_rolling.mid)

[ -x "$build_renderer" ] || die "no $build_renderer: build it first (tools/build.sh build -- gloomwick-render)"

set_dir=$(openmsx_songs)
work=$build/bench-midi
for song in "${songs[@]}"; do
    [ -f "$set_dir/$song" ] || die "no $song in the set: its songs are in $set_dir"
done

echo "renderer: $build_renderer ($(git -C "$root" log --oneline -1))"
echo "songs: $(ls "$work"/openttd-openmsx_*.deb | xargs -n 1 basename), licence GPL-2 (see $work/usr/share/doc/openttd-openmsx/copyright)"

pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)

python3 - "$rounds" "$work" "${pin[@]}" -- "$build_renderer" "${songs[@]/#/$set_dir/}" <<'EOF'
import os
import resource
import subprocess
import sys
import wave

rounds, work = int(sys.argv[1]), sys.argv[2]
split = sys.argv.index("--")
pin, renderer, songs = sys.argv[3:split], sys.argv[split + 1], sys.argv[split + 2:]
out = os.path.join(work, "render.wav")

print(f"{'song':28s} {'audio s':>8s} {'best CPU s':>10s} {'x real time':>11s}   rounds (x real time)")
for song in songs:
    figures = []
    for _ in range(rounds):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(pin + [renderer, "--midi", song, "--out", out, "--max-tail", "0",
                              "--sample-rate", "48000", "--seed", "1"], check=True, capture_output=True)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        with wave.open(out) as w:
            seconds = w.getnframes() / w.getframerate()
        figures.append((cpu, seconds))
    cpu, seconds = min(figures)
    each = " ".join(f"{s / c:.1f}" for c, s in figures)
    print(f"{os.path.basename(song):28s} {seconds:8.1f} {cpu:10.2f} {seconds / cpu:11.1f}   {each}")
os.remove(out)
EOF
