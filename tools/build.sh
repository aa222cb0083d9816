#!/usr/bin/env bash
# Configures and builds Gloomwick in Release. Usage: tools/build.sh [build-dir] [cmake args...] [-- targets...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
build=${1:-$build}
[ $# -gt 0 ] && shift

cmake_args=()
targets=()
while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
    cmake_args+=("$1"); shift
done

bash "$root/tools/install-deps.sh"

# Paths inside the clone are hashed relative to it, so another clone of the
# project (CI's, say) reuses the compiler cache.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
juce=$(bash "$root/tools/bootstrap-juce.sh")

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLOOMWICK_JUCE_DIR="$juce" "${cmake_args[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$build" -j"${GLOOMWICK_JOBS:-2}" --target "${targets[@]}"
else
    cmake --build "$build" -j"${GLOOMWICK_JOBS:-2}"
fi
