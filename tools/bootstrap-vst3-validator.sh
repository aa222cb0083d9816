#!/usr/bin/env bash
# Provides the VST3 SDK's validator, the command-line program that runs the
# SDK's own conformance tests on a plug-in, and prints its path on stdout.
#
# Order of preference:
#   1. $GLOOMWICK_VST3_VALIDATOR, a validator the user points at (used as is);
#   2. one built earlier into the cache directory (reused as is, so a second
#      run costs nothing);
#   3. built from Debian's `vst3sdk` source package from trixie, fetched like
#      JUCE's (tools/lib/debian-source.sh). Only the validator is built: the
#      SDK's hosting samples (its editor host wants GTK 3), plug-in samples and
#      VSTGUI stay out, so nothing beyond a compiler and CMake is needed.
#
# When the archive serves the upstream tarballs but not Debian's own files
# (the .dsc and the packaging), the tarballs, which apt has checked against
# the signed index like any file, are unpacked as dpkg-source would lay them
# out; Debian's patches concern its packaging and tests, not the validator.
#
# The program is only trusted once it is complete: it is built in a scratch
# directory, and its folder is renamed into place as the very last step.
set -euo pipefail

suite=trixie
cache="${GLOOMWICK_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/gloomwick}"
home="$cache/vst3-validator"

die() { echo "bootstrap-vst3-validator: $*" >&2; exit 1; }

if [ -n "${GLOOMWICK_VST3_VALIDATOR:-}" ]; then
    [ -x "$GLOOMWICK_VST3_VALIDATOR" ] || die "GLOOMWICK_VST3_VALIDATOR=$GLOOMWICK_VST3_VALIDATOR is not an executable"
    echo "$GLOOMWICK_VST3_VALIDATOR"
    exit 0
fi

if [ -x "$home/validator" ]; then
    echo "$home/validator"
    exit 0
fi

for tool in apt-get dpkg-source cmake c++ make; do
    command -v "$tool" >/dev/null || die "$tool not found (tools/install-deps.sh installs what the build needs)"
done
source "$(dirname "${BASH_SOURCE[0]}")/lib/debian-source.sh"

mkdir -p "$cache"
scratch=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/files"
started=$(date +%s)

fetched=0
debian_source_download bootstrap-vst3-validator vst3sdk "$suite" "$scratch/files" || fetched=$?

dsc=$(find "$scratch/files" -maxdepth 1 -name "vst3sdk_*.dsc" | head -n 1)
if [ "$fetched" -eq 0 ] && [ -n "$dsc" ]; then
    (cd "$scratch/files" && dpkg-source -x "$dsc" "$scratch/sdk" >&2) || die "dpkg-source could not unpack $dsc"
else
    # Every upstream tarball the index lists must be here; apt has checked each.
    mapfile -t tarballs < <(debian_source_files bootstrap-vst3-validator vst3sdk "$suite" | grep '\.orig.*\.tar\.')
    [ ${#tarballs[@]} -gt 0 ] || die "could not download the vst3sdk source package from $suite"
    for tarball in "${tarballs[@]}"; do
        [ -f "$scratch/files/$tarball" ] || die "could not download $tarball of the vst3sdk source package from $suite"
    done
    echo "bootstrap-vst3-validator: the archive has the upstream tarballs without Debian's .dsc; unpacking those" >&2
    mkdir "$scratch/sdk"
    for tarball in "${tarballs[@]}"; do
        # name.orig.tar.gz is the top folder, name.orig-COMPONENT.tar.gz goes into COMPONENT/.
        component=$(sed -n 's/.*\.orig-\([A-Za-z0-9-]*\)\.tar\..*/\1/p' <<<"$tarball")
        mkdir -p "$scratch/sdk/$component"
        tar -xf "$scratch/files/$tarball" -C "$scratch/sdk/$component" --strip-components=1
    done
fi

# Debian names the component public-sdk; the SDK's CMake files expect public.sdk
# (Debian's own build links it the same way).
[ -d "$scratch/sdk/public-sdk" ] && [ ! -e "$scratch/sdk/public.sdk" ] && ln -s public-sdk "$scratch/sdk/public.sdk"
[ -f "$scratch/sdk/public.sdk/samples/vst-hosting/validator/CMakeLists.txt" ] \
    || die "the vst3sdk source package has no validator (public.sdk/samples/vst-hosting/validator)"

# The validator is declared with the hosting samples but does not depend on
# the switch that brings the others in.
echo "bootstrap-vst3-validator: building the validator" >&2
cmake -S "$scratch/sdk" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release \
    -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
    -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_RUN_VST_VALIDATOR=OFF >"$scratch/configure.log" 2>&1 \
    || { tail -n 40 "$scratch/configure.log" >&2; die "the SDK's CMake configuration failed"; }
cmake --build "$scratch/build" --target validator -j"${GLOOMWICK_JOBS:-2}" >"$scratch/build.log" 2>&1 \
    || { tail -n 40 "$scratch/build.log" >&2; die "the validator did not build"; }

built=$(find "$scratch/build" -type f -name validator -perm -u+x | head -n 1)
[ -n "$built" ] || die "the build made no validator program"
"$built" -selftest >"$scratch/selftest.log" 2>&1 || { tail -n 40 "$scratch/selftest.log" >&2; die "the validator fails its own self-test"; }

mkdir "$scratch/done"
cp "$built" "$scratch/done/validator"
sed -n 's/^Version: //p' "$dsc" 2>/dev/null >"$scratch/done/VERSION" || true
[ -s "$scratch/done/VERSION" ] || basename "${tarballs[0]}" | sed 's/^vst3sdk_//; s/\.orig.*//' >"$scratch/done/VERSION"
rm -rf "$home"
mv "$scratch/done" "$home"
echo "bootstrap-vst3-validator: validator of vst3sdk $(cat "$home/VERSION") ready in $home ($(($(date +%s) - started)) s to fetch and build)" >&2
echo "$home/validator"
