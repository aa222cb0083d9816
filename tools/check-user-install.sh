#!/usr/bin/env bash
# Proves the install for one user (tools/install-user.sh) in a scratch home
# folder: the plug-ins land where hosts look for one user's plug-ins and load
# from there, the programs run from ~/.local/bin, the menu entry validates, and
# the uninstall leaves the home folder as empty as it found it.
#
# Reuses build/ (CI runs it after tools/test.sh). Prints PASS and FAIL lines
# and a closing count (tools/lib/common.sh); exits non-zero on any failure.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

bash "$root/tools/install-deps.sh" desktop-file-utils

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
trap 'exit 130' INT TERM

# The build's JUCE tree and compiler cache stay where they are; only the
# install's home folder changes.
as_user() {
    env HOME="$home" XDG_DATA_HOME= \
        GLOOMWICK_CACHE_DIR="${GLOOMWICK_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/gloomwick}" \
        CCACHE_DIR="$(ccache --get-config cache_dir)" \
        GLOOMWICK_BUILD_DIR="$build" "$@"
}

check "install-user.sh installs" as_user bash "$root/tools/install-user.sh"

in_place() {
    local path
    for path in .vst3/Gloomwick.vst3/Contents/x86_64-linux/Gloomwick.so .lv2/Gloomwick.lv2/libGloomwick.so .lv2/Gloomwick.lv2/manifest.ttl \
                .local/bin/gloomwick .local/bin/gloomwick-render .local/share/applications/gloomwick.desktop \
                .local/share/icons/hicolor/48x48/apps/gloomwick.png .local/share/icons/hicolor/scalable/apps/gloomwick.svg \
                .local/share/man/man1/gloomwick-render.1 .local/share/doc/gloomwick/docs/user-guide.md; do
        [ -e "$home/$path" ] || { echo "missing: ~/$path"; return 1; }
    done
}
check "plug-ins in ~/.vst3 and ~/.lv2, programs in ~/.local/bin, the rest under ~/.local/share" in_place
check "the installed README's links lead to the installed docs" doc_links "$home/.local/share/doc/gloomwick"

lv2_lists() { LV2_PATH="$home/.lv2" lv2ls | grep -xF "$lv2_uri" >/dev/null; }
check "lv2ls lists the plug-in from ~/.lv2" lv2_lists

lv2_host=$build/tests/hosts/gloomwick_lv2_host_test
if [ -x "$lv2_host" ]; then
    check "lilv host plays the LV2 in ~/.lv2" "$lv2_host" "$home/.lv2" "$lv2_uri"
else
    fail "no LV2 host test at $lv2_host (run tools/test.sh first)"
fi

vst3_host=$(find "$build/tests/hosts" -type f -name gloomwick_vst3_host_test -perm -u+x 2>/dev/null | head -n 1)
if [ -n "$vst3_host" ]; then
    check "VST3 host test loads ~/.vst3/Gloomwick.vst3" with_display "$vst3_host" "$home/.vst3/Gloomwick.vst3"
else
    fail "no VST3 host test under $build/tests/hosts (run tools/test.sh first)"
fi

# It lists the same presets as the build's renderer.
renders() {
    local expected
    expected=$(factory_preset_lines "$build_renderer") && [ -n "$expected" ] || { echo "no preset list from $build_renderer"; return 1; }
    diff <(echo "$expected") <(PATH="$home/.local/bin:$PATH" factory_preset_lines gloomwick-render)
}
check "gloomwick-render runs from ~/.local/bin and lists the build's presets" renders

entry() {
    desktop-file-validate "$home/.local/share/applications/gloomwick.desktop" &&
        grep -qx "Exec=$home/.local/bin/gloomwick" "$home/.local/share/applications/gloomwick.desktop"
}
check "the menu entry validates and starts ~/.local/bin/gloomwick" entry

check "install-user.sh --uninstall removes it" as_user bash "$root/tools/install-user.sh" --uninstall

# The scratch home started empty; only what the build's own tools write there
# (caches, settings) may stay.
nothing_left() {
    local left
    left=$(cd "$home" && find . -mindepth 1 \( -path ./.cache -o -path ./.config -o -path ./.local/state \) -prune -o -print | sort)
    [ -z "$left" ] || { echo "left behind:"; echo "$left"; return 1; }
}
check "nothing of it is left in the home folder" nothing_left

summary "user install"
