#!/usr/bin/env bash
# Prints the README's benchmark table: the benchmarks and the offline renderer of
# this tree ("after") and of an earlier commit ("before", built from a git
# worktree), run alternately in one run on the same CPU. The renderer also plays
# a real song of the OpenMSX set (see openmsx_songs in lib/common.sh) when the
# package can be fetched.
# Usage: tools/benchmark-table.sh [before-commit] [rounds]   (default: 4c6a048, 3)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
before=${1:-4c6a048}
rounds=${2:-3}
targets=(bench_VoiceBenchmark bench_EffectsBenchmark bench_ProcessorBenchmark gloomwick-render)

after_build=$build
before_src=$root/build-before/src
before_build=$root/build-before/build

bash "$root/tools/build.sh" "$after_build" -- "${targets[@]}" >&2

if [ ! -d "$before_src" ]; then
    git -C "$root" worktree add --detach "$before_src" "$before" >&2
else
    git -C "$before_src" checkout --quiet --detach "$before"
fi
bash "$before_src/tools/build.sh" "$before_build" -- "${targets[@]}" >&2

echo "before: $(git -C "$before_src" log --oneline -1)" >&2
echo "after:  $(git -C "$root" log --oneline -1)$(git -C "$root" diff --quiet HEAD || echo ' (with local changes)')" >&2
song=()
if songs=$(openmsx_songs); then
    song=("$songs/run_for_your_life.mid")
else
    echo "no real song to render: the table leaves that row out" >&2
fi
python3 "$root/tools/benchmark_table.py" "$before_build" "$after_build" "$rounds" "${song[@]}"
