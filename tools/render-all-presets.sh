#!/usr/bin/env bash
# Renders the built-in demo phrase through every factory preset with a fixed
# seed, one WAV file per preset, so that two builds can be compared byte for byte.
#
# Usage: tools/render-all-presets.sh FOLDER [gloomwick-render options...]
#        tools/render-all-presets.sh --compare FOLDER_A FOLDER_B
#   The options go to every render after the script's own (default --seed 1).
#   --compare prints the files that differ or are missing and fails if any do.
#
# The tool is built first unless GLOOMWICK_RENDER names a built gloomwick-render.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = --compare ]; then
    [ $# -eq 3 ] || { echo "usage: $0 --compare FOLDER_A FOLDER_B" >&2; exit 2; }
    a=$2 b=$3 differ=0 count=0
    for file in "$a"/*.wav; do
        name=$(basename "$file")
        count=$((count + 1))
        if [ ! -f "$b/$name" ]; then
            echo "missing in $b: $name"; differ=$((differ + 1))
        elif ! cmp -s "$file" "$b/$name"; then
            echo "differs: $name"; differ=$((differ + 1))
        fi
    done
    for file in "$b"/*.wav; do
        [ -f "$a/$(basename "$file")" ] || { echo "missing in $a: $(basename "$file")"; differ=$((differ + 1)); }
    done
    echo "render-all-presets: $count renders compared, $differ differ"
    [ "$count" -gt 0 ] && [ "$differ" -eq 0 ]
    exit
fi

[ $# -ge 1 ] || { echo "usage: $0 FOLDER [gloomwick-render options...]" >&2; exit 2; }
out=$1
shift
build=${GLOOMWICK_BUILD_DIR:-$root/build}

render=${GLOOMWICK_RENDER:-}
if [ -z "$render" ]; then
    bash "$root/tools/build.sh" "$build" -- gloomwick-render >&2
    render=$build/source/render/gloomwick-render
fi
[ -x "$render" ] || { echo "render-all-presets: $render is not an executable gloomwick-render" >&2; exit 1; }

mkdir -p "$out"
count=0

# Factory presets only: the user's own (listed after them, without an index) are not demos.
while IFS=$'\t' read -r number name category; do
    "$render" --preset "$number" --seed 1 "$@" --out "$(printf '%s/%02d.wav' "$out" "$number")" \
        > /dev/null 2> >(grep -v '^gloomwick-render: note:' >&2)
    count=$((count + 1))
done < <("$render" --list-presets 2>/dev/null | awk -F'\t' '$1 ~ /^[0-9]+$/')

echo "render-all-presets: $count presets rendered into $out" >&2
