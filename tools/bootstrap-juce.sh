#!/usr/bin/env bash
# Provides a JUCE 8.0.x source tree and prints its path on stdout.
#
# Order of preference:
#   1. $GLOOMWICK_JUCE_DIR, a tree the user points at (checked, never modified);
#   2. a tree unpacked earlier into the cache directory (reused as is);
#   3. Debian's `juce` source package from the next release (trixie), fetched with
#      a private apt configuration so the machine's own apt setup stays untouched
#      (tools/lib/debian-source.sh). The archive address is taken from the
#      machine's own apt sources.
#
# A tree is only trusted once it is complete: unpacking happens in a scratch
# directory that is renamed into place as the very last step.
set -euo pipefail

want_major=8
suite=trixie
cache="${GLOOMWICK_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/gloomwick}"

die() { echo "bootstrap-juce: $*" >&2; exit 1; }

juce_version() {
    # Prints the version recorded in the tree's top-level CMakeLists.txt.
    sed -n 's/^project(JUCE VERSION \([0-9.]*\).*/\1/p' "$1/CMakeLists.txt" 2>/dev/null | head -n 1
}

check_tree() {
    local dir=$1 version
    [ -f "$dir/CMakeLists.txt" ] && [ -d "$dir/modules/juce_audio_processors" ] && [ -d "$dir/extras/Build/juceaide" ] \
        || return 1
    version=$(juce_version "$dir")
    case "$version" in
        "$want_major".0.*) return 0 ;;
        *) return 2 ;;
    esac
}

if [ -n "${GLOOMWICK_JUCE_DIR:-}" ]; then
    status=0; check_tree "$GLOOMWICK_JUCE_DIR" || status=$?
    [ $status -eq 0 ] || die "GLOOMWICK_JUCE_DIR=$GLOOMWICK_JUCE_DIR is not a JUCE ${want_major}.0.x source tree (found version '$(juce_version "$GLOOMWICK_JUCE_DIR")'); point it at one or unset it to fetch Debian's juce source package"
    echo "$GLOOMWICK_JUCE_DIR"
    exit 0
fi

tree="$cache/juce"
if check_tree "$tree"; then
    echo "$tree"
    exit 0
fi

command -v apt-get >/dev/null || die "apt-get not found; set GLOOMWICK_JUCE_DIR to a JUCE ${want_major}.0.x source tree"
command -v dpkg-source >/dev/null || die "dpkg-source not found; install the package dpkg-dev (apt-get install dpkg-dev) or set GLOOMWICK_JUCE_DIR"
source "$(dirname "${BASH_SOURCE[0]}")/lib/debian-source.sh"

mkdir -p "$cache"
scratch=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

debian_source_download bootstrap-juce juce "$suite" "$scratch" \
    || die "could not download the juce source package from $suite; set GLOOMWICK_JUCE_DIR to a JUCE ${want_major}.0.x source tree"

dsc=$(find "$scratch" -maxdepth 1 -name "juce_*.dsc" | head -n 1)
[ -n "$dsc" ] || die "the juce source package came without a .dsc file"
(cd "$scratch" && dpkg-source -x "$dsc" unpacked >&2) || die "dpkg-source could not unpack $dsc"

status=0; check_tree "$scratch/unpacked" || status=$?
[ $status -eq 0 ] || die "Debian's juce source package is not JUCE ${want_major}.0.x (found '$(juce_version "$scratch/unpacked")'); set GLOOMWICK_JUCE_DIR to a JUCE ${want_major}.0.x tree"

rm -rf "$tree"
mv "$scratch/unpacked" "$tree"
echo "bootstrap-juce: JUCE $(juce_version "$tree") ready in $tree" >&2
echo "$tree"
