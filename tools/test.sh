#!/usr/bin/env bash
# Builds everything and runs the whole test suite (GUI tests under Xvfb when no
# display is set). Extra arguments go to CMake, e.g. -DGLOOMWICK_SANITIZERS=ON.
# Prints a PASS or FAIL line for the build and for the suite and a closing
# count; exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

step "build in $build" bash "$root/tools/build.sh" "$build" "$@"
[ "$checks_failed" -eq 0 ] || give_up "the suite cannot run without a build"

step "ctest: every suite in $build" \
    with_display ctest --test-dir "$build" --output-on-failure --no-tests=error -j"${GLOOMWICK_JOBS:-2}"
summary test
