#!/usr/bin/env bash
# Runs the unit suites under AddressSanitizer with UndefinedBehaviorSanitizer
# and the threaded suites (preset changes, state restores and the stress run
# with a second thread) under ThreadSanitizer, each in its own build directory.
# Which suite runs where is decided by the suites' CTest labels, "unit" and
# "threaded", and the two targets that build them, gloomwick_unit_suites and
# gloomwick_threaded_suites; this script names no suite.
#
# Usage: tools/sanitizer-tests.sh [asan|tsan|all]   (default: all)
# Environment: GLOOMWICK_ASAN_DIR, GLOOMWICK_TSAN_DIR (default build-asan/, build-tsan/).
# Prints a PASS or FAIL line per build and per run and a closing count; exits
# non-zero on any failure (a failing ASan run does not keep TSan from running).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
which=${1:-all}
case "$which" in
    asan | tsan | all) ;;
    *) die "unknown choice '$which' (asan, tsan or all)" ;;
esac

# labelled_suites BUILD_DIR LABEL [VAR=VALUE...]: the suites with that CTest label.
labelled_suites() {
    local dir=$1 label=$2
    shift 2
    (
        [ $# -eq 0 ] || export "$@"
        with_display ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"${GLOOMWICK_JOBS:-2}" -L "^$label\$"
    )
}

# sanitize NAME BUILD_DIR CMAKE_SWITCH TARGET LABEL [VAR=VALUE...]
sanitize() {
    local name=$1 dir=$2 switch=$3 target=$4 label=$5 failed_before=$checks_failed
    shift 5
    step "$name: build $target in $dir" \
        bash "$root/tools/build.sh" "$dir" "$switch" -DGLOOMWICK_BUILD_BENCHMARKS=OFF -- "$target"
    [ "$checks_failed" -eq "$failed_before" ] || return 0
    step "$name: the suites labelled $label" labelled_suites "$dir" "$label" "$@"
}

if [ "$which" = asan ] || [ "$which" = all ]; then
    sanitize ASan+UBSan "${GLOOMWICK_ASAN_DIR:-$root/build-asan}" -DGLOOMWICK_SANITIZERS=ON gloomwick_unit_suites unit \
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

if [ "$which" = tsan ] || [ "$which" = all ]; then
    sanitize TSan "${GLOOMWICK_TSAN_DIR:-$root/build-tsan}" -DGLOOMWICK_TSAN=ON gloomwick_threaded_suites threaded \
        TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp"
fi

summary sanitizers
