#!/usr/bin/env bash
# Runs the VST3 SDK's own validator on the build's Gloomwick.vst3 (or the
# bundle given), first its standard tests, then its extensive mode (-e). The
# validator comes from tools/bootstrap-vst3-validator.sh, built once into the
# cache. CI runs this after tools/test.sh, whose build/ it reuses.
#
# Usage: tools/check-vst3-validator.sh [BUNDLE]
#
# A run passes when the validator exits with 0 and its closing line counts
# some tests passed and none failed. Prints PASS and FAIL lines and a closing
# count (tools/lib/common.sh); exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

bundle=${1:-$build/Gloomwick_artefacts/Release/VST3/Gloomwick.vst3}
[ -d "$bundle" ] || give_up "no VST3 bundle at $bundle (run tools/test.sh first)"

validator=$(bash "$root/tools/bootstrap-vst3-validator.sh") || give_up "the VST3 validator could not be built"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# validate NAME [OPTIONS...]: one run; the log is shown when it fails.
validate() {
    local name=$1 log="$scratch/$1.log" status=0 result
    shift
    with_display timeout 1200 "$validator" "$@" "$bundle" >"$log" 2>&1 || status=$?
    result=$(grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed' "$log" | tail -n 1 || true)
    if [ "$status" -eq 0 ] && [[ "$result" =~ ^Result:\ ([1-9][0-9]*)\ tests\ passed,\ 0\ tests\ failed ]]; then
        pass "VST3 validator, $name: ${BASH_REMATCH[1]} tests passed on $bundle"
    else
        fail "VST3 validator, $name: exit $status, ${result:-no result line} on $bundle"
        grep -E -B 3 -A 3 '\[Failed\]|^ERROR|Error:' "$log" | tail -n 60 | sed 's/^/    /' || tail -n 40 "$log" | sed 's/^/    /'
    fi
}

validate "standard tests"
validate "extensive tests (-e)" -e
summary vst3-validator
