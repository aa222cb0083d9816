#!/usr/bin/env bash
# Checks that our C++ sources (source/, tests/, benchmarks/; not JUCE, which
# lives outside the clone, nor anything a build generates) follow .clang-format:
# `clang-format --dry-run --Werror`, with Debian's clang-format (installed when
# missing). Changes nothing; `clang-format -i FILE` applies the style.
#
#   tools/check-format.sh [FILE...]     (default: every tracked C++ file of ours)
#
# Prints a FAIL line per file that differs, with its first places, a PASS line
# when all follow the style and a closing count; exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

command -v clang-format >/dev/null || bash "$root/tools/install-deps.sh" clang-format

if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git -C "$root" ls-files source tests benchmarks | grep -E '\.(cpp|h)$' | sed "s|^|$root/|")
fi
[ ${#files[@]} -gt 0 ] || die "no C++ files to check"

echo "check-format: $(clang-format --version) on ${#files[@]} files"
for file in "${files[@]}"; do
    if ! output=$(clang-format --dry-run --Werror --style=file "$file" 2>&1); then
        fail "${file#"$root/"}: $(grep -c 'error:' <<<"$output" || true) places differ from .clang-format"
        grep 'error:' <<<"$output" | sed "s|^$root/||; s/^/    /" | head -n 5
    fi
done
[ "$checks_failed" -gt 0 ] || pass "all ${#files[@]} files follow .clang-format"
summary format
