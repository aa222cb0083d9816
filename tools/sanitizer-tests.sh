#!/usr/bin/env bash
# Runs the engine, processor, state and editor tests and the stress program under
# AddressSanitizer with UndefinedBehaviorSanitizer, and the threaded tests (preset changes, state restores and the stress run
# with a second thread) under ThreadSanitizer, each in its own build directory.
# Usage: tools/sanitizer-tests.sh [asan|tsan|all]   (default: all)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
which=${1:-all}
jobs=${GLOOMWICK_JOBS:-2}

# The engine, processor, state and editor suites and the stress program (the
# host tests load bundles and the render tool runs a separate program: plain build only).
asan_targets=(test_VoiceDspTests test_VoiceTests test_EffectsTests test_EffectsSettingsTests
              test_ProcessorTests test_StateTests test_PresetChangeTests test_PresetSelectionTests
              test_BlockSettingsTests test_AudioThreadTests test_MidiLearnTests gloomwick_stress
              test_EditorTests test_PresetBrowserTests test_OutputMeterTests test_HelpMenuTests test_FirstLaunchTests)
asan_tests='^(VoiceDspTests|VoiceTests|EffectsTests|EffectsSettingsTests|ProcessorTests|StateTests|PresetChangeTests|PresetSelectionTests|BlockSettingsTests|AudioThreadTests|MidiLearnTests|Stress|EditorTests|PresetBrowserTests|OutputMeterTests|HelpMenuTests|FirstLaunchTests)$'

run_ctest() {
    local build=$1; shift
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
            ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$jobs" "$@"
    else
        ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$jobs" "$@"
    fi
}

if [ "$which" = asan ] || [ "$which" = all ]; then
    build=${GLOOMWICK_ASAN_DIR:-$root/build-asan}
    bash "$root/tools/build.sh" "$build" -DGLOOMWICK_SANITIZERS=ON -DGLOOMWICK_BUILD_BENCHMARKS=OFF -- "${asan_targets[@]}"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_ctest "$build" -R "$asan_tests"
fi

if [ "$which" = tsan ] || [ "$which" = all ]; then
    build=${GLOOMWICK_TSAN_DIR:-$root/build-tsan}
    bash "$root/tools/build.sh" "$build" -DGLOOMWICK_TSAN=ON -DGLOOMWICK_BUILD_BENCHMARKS=OFF -- \
        test_PresetChangeTests test_StateTests gloomwick_stress
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
        run_ctest "$build" -R '^(PresetChangeTests|StateTests|Stress)$'
fi
