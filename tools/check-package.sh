#!/usr/bin/env bash
# Proves the Debian package on this machine, as root (CI runs it after
# tools/test.sh, whose build/ it reuses):
#
#   1. builds it (tools/package.sh) and runs lintian: an error fails;
#   2. installs it with dpkg;
#   3. checks it as hosts and users meet it: lv2ls lists the plug-in from
#      /usr/lib/lv2, lv2info and the lilv host test load it, the VST3 host test
#      loads /usr/lib/vst3/Gloomwick.vst3, the programs run from the PATH, the
#      desktop entry validates, the icons and manual pages are in place;
#   4. removes it and checks that none of its files is left.
#
# The package is removed again however the checks end (a gloomwick package
# installed before is replaced and removed too). Prints PASS and FAIL
# lines and a closing count (tools/lib/common.sh); exits non-zero on any failure.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

[ "$(id -u)" -eq 0 ] || { echo "check-package: run as root (it installs and removes the package)" >&2; exit 1; }
bash "$root/tools/install-deps.sh" lintian desktop-file-utils man-db

installed() {
    [ "$(dpkg-query -W -f='${Status}' gloomwick 2>/dev/null || true)" = "install ok installed" ]
}

scratch=$(mktemp -d)
cleanup() {
    if dpkg-query -W gloomwick >/dev/null 2>&1; then
        dpkg --purge gloomwick >/dev/null 2>&1 || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

#==============================================================================
# 1. Build and lint.

deb=$(bash "$root/tools/package.sh")
version=$(dpkg-deb -f "$deb" Version)
echo "check-package: $deb ($(du -h "$deb" | cut -f1), Depends: $(dpkg-deb -f "$deb" Depends))"

# lintian prints every tag it finds; only errors fail the check, the rest is
# listed for whoever reads the log.
lintian_log=$scratch/lintian.log
lintian --fail-on error --display-info "$deb" >"$lintian_log" 2>&1 && lint=0 || lint=$?
sed 's/^/    lintian: /' "$lintian_log"
if [ "$lint" -eq 0 ]; then
    pass "lintian reports no error ($(grep -c '^W:' "$lintian_log" || true) warnings, $(grep -c '^I:' "$lintian_log" || true) notes)"
else
    fail "lintian reports errors (exit $lint)"
fi

#==============================================================================
# 2. Install.

if dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1 || { apt-get install -f -y -qq >>"$scratch/dpkg.log" 2>&1 && installed; }; then
    pass "dpkg installs gloomwick $version"
else
    cat "$scratch/dpkg.log"
    give_up "dpkg cannot install $deb"
fi
dpkg -L gloomwick | sort >"$scratch/files"
factory_preset_lines "$build_renderer" >"$scratch/presets" || true

#==============================================================================
# 3. As hosts and users meet it.

lv2_lists() { LV2_PATH=/usr/lib/lv2 lv2ls | grep -xF "$lv2_uri" >/dev/null; }
check "lv2ls lists $lv2_uri from /usr/lib/lv2" lv2_lists

lv2_binary() {
    LV2_PATH=/usr/lib/lv2 lv2info "$lv2_uri" | grep -F "file:///usr/lib/lv2/Gloomwick.lv2/libGloomwick.so" >/dev/null
}
check "lv2info loads the plug-in's binary from /usr/lib/lv2/Gloomwick.lv2" lv2_binary
check "lv2info: instrument, the build's factory presets, eleven parameters" \
    bash "$root/tests/check-lv2-bundle.sh" /usr/lib/lv2 "$lv2_uri" "$build_renderer"

lv2_host=$build/tests/hosts/gloomwick_lv2_host_test
if [ -x "$lv2_host" ]; then
    check "lilv host plays the installed LV2" "$lv2_host" /usr/lib/lv2 "$lv2_uri"
else
    fail "no LV2 host test at $lv2_host (run tools/test.sh first)"
fi

vst3_host=$(find "$build/tests/hosts" -type f -name gloomwick_vst3_host_test -perm -u+x 2>/dev/null | head -n 1)
if [ -n "$vst3_host" ]; then
    check "VST3 host test loads /usr/lib/vst3/Gloomwick.vst3" with_display "$vst3_host" /usr/lib/vst3/Gloomwick.vst3
else
    fail "no VST3 host test under $build/tests/hosts (run tools/test.sh first)"
fi

on_path() { [ "$(command -v "$1")" = "/usr/bin/$1" ]; }
check "gloomwick is on the PATH in /usr/bin" on_path gloomwick
check "gloomwick-render is on the PATH in /usr/bin" on_path gloomwick-render

# The installed renderer lists the same presets, in the same order, as the build's.
presets_listed() {
    [ -s "$scratch/presets" ] || { echo "the build's renderer $build_renderer lists no presets"; return 1; }
    diff "$scratch/presets" <(factory_preset_lines gloomwick-render)
}
check "gloomwick-render --list-presets lists the build's $(wc -l <"$scratch/presets") presets" presets_listed
version_matches() { [ "$(gloomwick-render --version)" = "gloomwick-render $version" ]; }
check "gloomwick-render --version names the package's version $version" version_matches
renders() {
    gloomwick-render --preset "Night Drive Bass" --max-tail 0.5 --seed 1 --out "$scratch/demo.wav" &&
        [ "$(head -c 4 "$scratch/demo.wav")" = RIFF ]
}
check "gloomwick-render renders the demo phrase to a WAV file" renders

app_opens() {
    (
        export GLOOMWICK_APP=/usr/bin/gloomwick
        source "$root/tools/standalone-xvfb.sh"
        start_display
        mkdir -p "$work_dir/home"
        start_app "$work_dir/home" app
        wait_for_window '^Gloomwick$' 30 >/dev/null
    )
}
check "gloomwick opens its window" app_opens

check "desktop-file-validate accepts the menu entry" desktop-file-validate /usr/share/applications/gloomwick.desktop
menu_entry() {
    grep -qx 'Exec=gloomwick' /usr/share/applications/gloomwick.desktop &&
        grep -qx 'Icon=gloomwick' /usr/share/applications/gloomwick.desktop &&
        grep -Eq '^Categories=(.*;)?AudioVideo;(.*;)?Audio;' /usr/share/applications/gloomwick.desktop
}
check "menu entry runs gloomwick with its icon, in AudioVideo and Audio" menu_entry

icons() {
    local size
    [ -f /usr/share/icons/hicolor/scalable/apps/gloomwick.svg ] || return 1
    for size in 16 22 24 32 48 64 128 256 512; do
        [ "$(od -An -tu1 -j16 -N8 "/usr/share/icons/hicolor/${size}x${size}/apps/gloomwick.png" |
             awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')" = "${size}x${size}" ] ||
            { echo "hicolor/${size}x${size}: wrong size or missing"; return 1; }
    done
}
check "icons: the SVG and PNGs of 16 to 512 pixels, each its folder's size" icons
check "man finds gloomwick-render(1)" man -w gloomwick-render
check "man finds gloomwick(1)" man -w gloomwick
docs() { [ -f /usr/share/doc/gloomwick/README.md ] && [ -f /usr/share/doc/gloomwick/docs/user-guide.md ] && [ -f /usr/share/doc/gloomwick/copyright ]; }
check "README, user guide and copyright in /usr/share/doc/gloomwick" docs
check "the installed README's links lead to the installed docs" doc_links /usr/share/doc/gloomwick

#==============================================================================
# 4. Remove.

if dpkg --purge gloomwick >"$scratch/dpkg.log" 2>&1 && ! dpkg-query -W gloomwick >/dev/null 2>&1; then
    pass "dpkg removes gloomwick"
else
    fail "dpkg cannot remove gloomwick"
    cat "$scratch/dpkg.log"
fi

# Every path the package listed, except the shared folders it only used
# (/usr, /usr/lib/lv2, ...), must be gone.
left_over() {
    local left=()
    while IFS= read -r path; do
        [ -e "$path" ] || continue
        [ -d "$path" ] && [ "$(basename "$path")" != Gloomwick.vst3 ] && [ "$(basename "$path")" != Gloomwick.lv2 ] &&
            [ "$path" != /usr/share/doc/gloomwick ] && continue
        left+=("$path")
    done <"$scratch/files"
    [ ${#left[@]} -eq 0 ] || { printf 'left behind: %s\n' "${left[@]}"; return 1; }
}
check "nothing of the package is left ($(wc -l <"$scratch/files") paths checked)" left_over
no_lv2() { ! LV2_PATH=/usr/lib/lv2 lv2ls | grep -xF "$lv2_uri" >/dev/null; }
check "lv2ls no longer lists the plug-in" no_lv2

summary package
