#!/usr/bin/env bash
# Configures and builds Gloomwick in Release. Usage: tools/build.sh [build-dir] [cmake args...] [-- targets...]
#
# The Release build carries Debian's hardening flags (stack protector,
# _FORTIFY_SOURCE, format checks, full RELRO with immediate binding), the ones
# the distribution builds its own packages with, so the tests run the very
# binaries the package ships. dpkg's -O2 and -g are left out: Release keeps its
# own optimisation. The sanitizer builds (-DGLOOMWICK_SANITIZERS=ON,
# -DGLOOMWICK_TSAN=ON) go without them, since FORTIFY's checked copies of the C
# library's functions would stand between the sanitizers and the accesses they
# watch; GLOOMWICK_HARDENING=0 leaves them out of any build (for measuring what
# they cost).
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

hardening=${GLOOMWICK_HARDENING:-1}
case " ${cmake_args[*]} " in
    *" -DGLOOMWICK_SANITIZERS=ON "* | *" -DGLOOMWICK_TSAN=ON "*) hardening=0 ;;
esac
flag() {
    [ "$hardening" = 1 ] || return 0
    DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-all" \
        DEB_CFLAGS_MAINT_STRIP="-O2 -g" DEB_CXXFLAGS_MAINT_STRIP="-O2 -g" \
        dpkg-buildflags --get "$1"
}
cppflags=$(flag CPPFLAGS)
ldflags=$(flag LDFLAGS)
# Set on every configure, so a build folder follows the switch both ways.
flag_args=(-DCMAKE_C_FLAGS="$cppflags${cppflags:+ }$(flag CFLAGS)"
           -DCMAKE_CXX_FLAGS="$cppflags${cppflags:+ }$(flag CXXFLAGS)"
           -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
           -DCMAKE_SHARED_LINKER_FLAGS="$ldflags"
           -DCMAKE_MODULE_LINKER_FLAGS="$ldflags")

# Paths inside the clone are hashed relative to it, so another clone of the
# project (CI's, say) reuses the compiler cache.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
juce=$(bash "$root/tools/bootstrap-juce.sh")

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLOOMWICK_JUCE_DIR="$juce" "${flag_args[@]}" "${cmake_args[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$build" -j"${GLOOMWICK_JOBS:-2}" --target "${targets[@]}"
else
    cmake --build "$build" -j"${GLOOMWICK_JOBS:-2}"
fi
