#!/usr/bin/env bash
# Builds everything and runs the whole test suite (GUI tests under Xvfb when no
# display is set). Extra arguments go to CMake, e.g. -DGLOOMWICK_SANITIZERS=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GLOOMWICK_BUILD_DIR:-$root/build}

bash "$root/tools/build.sh" "$build" "$@"

ctest_cmd=(ctest --test-dir "$build" --output-on-failure --no-tests=error -j"${GLOOMWICK_JOBS:-2}")

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "${ctest_cmd[@]}"
fi
exec "${ctest_cmd[@]}"
