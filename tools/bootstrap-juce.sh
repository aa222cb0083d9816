#!/usr/bin/env bash
# Provides a JUCE 8.0.x source tree and prints its path on stdout.
#
# Order of preference:
#   1. $GLOOMWICK_JUCE_DIR, a tree the user points at (checked, never modified);
#   2. a tree unpacked earlier into the cache directory (reused as is);
#   3. Debian's `juce` source package from the next release (trixie), fetched with
#      a private apt configuration so the machine's own apt setup stays untouched.
#      The archive address is taken from the machine's own apt sources.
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

# The archive address: the first Debian archive URI among the machine's apt sources.
mirror=""
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    mirror=$(awk '/^URIs:/ { for (i = 2; i <= NF; ++i) if ($i !~ /security/) { print $i; exit } }' "$f")
    [ -n "$mirror" ] && break
done
if [ -z "$mirror" ]; then
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        mirror=$(awk '$1 == "deb" || $1 == "deb-src" { for (i = 2; i <= NF; ++i) if ($i ~ /^(https?|file|ftp):/ && $i !~ /security/) { print $i; exit } }' "$f")
        [ -n "$mirror" ] && break
    done
fi
[ -n "$mirror" ] || die "no Debian archive found in /etc/apt sources; set GLOOMWICK_JUCE_DIR to a JUCE ${want_major}.0.x source tree"

apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -f "$keyring" ] || die "Debian archive keyring missing ($keyring); install debian-archive-keyring"
echo "deb-src [signed-by=$keyring] $mirror $suite main" > "$apt_dir/sources.list"

apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
          -o "Dir::Etc::SourceParts=/dev/null"
          -o "Dir::State::Lists=$apt_dir/lists"
          -o "Dir::Cache::Archives=$apt_dir/archives"
          -o "APT::Sandbox::User=root"
          -o "Debug::NoLocking=1")

scratch=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

echo "bootstrap-juce: fetching Debian's juce source package ($suite)" >&2
apt-get -qq "${apt_opts[@]}" update >&2 || die "could not read the $suite source index from the archive in /etc/apt sources"
(cd "$scratch" && apt-get -qq "${apt_opts[@]}" --download-only source juce >&2) \
    || die "could not download the juce source package from $suite"

dsc=$(ls "$scratch"/juce_*.dsc 2>/dev/null | head -n 1)
[ -n "$dsc" ] || die "the juce source package came without a .dsc file"
(cd "$scratch" && dpkg-source -x "$dsc" unpacked >&2) || die "dpkg-source could not unpack $dsc"

status=0; check_tree "$scratch/unpacked" || status=$?
[ $status -eq 0 ] || die "Debian's juce source package is not JUCE ${want_major}.0.x (found '$(juce_version "$scratch/unpacked")'); set GLOOMWICK_JUCE_DIR to a JUCE ${want_major}.0.x tree"

rm -rf "$tree"
mv "$scratch/unpacked" "$tree"
echo "bootstrap-juce: JUCE $(juce_version "$tree") ready in $tree" >&2
echo "$tree"
