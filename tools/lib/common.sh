# Shared by the tools' scripts and the shell tests (source it, do not run it):
# the project's paths, the targets a musician installs, the virtual display,
# and one way of reporting checks.
#
#   source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"     (from tools/)
#
# Paths
#   root                the clone's top folder
#   build               the Release build: $GLOOMWICK_BUILD_DIR or build/
#   installed_targets   what the install rules need built (package, per-user install)
#   lv2_uri             the plug-in's LV2 URI, as cmake/PluginIdentity.cmake fixes it
#   build_renderer      the build's gloomwick-render
#
# Display
#   with_display CMD... runs CMD on $DISPLAY, or under xvfb-run when there is none
#   start_xvfb [SCREEN] starts a private Xvfb on a free display and exports DISPLAY;
#                       stop_xvfb ends it (call it from the script's EXIT trap)
#
# Checks: every check prints one "PASS: what" or "FAIL: what" line; the script
# ends with `summary [NAME]`, which prints "NAME: P passed, F failed" (NAME
# defaults to the script's) and returns non-zero when anything failed or nothing
# was checked at all. Recording a result always returns 0, so a failed check
# does not end a script that runs under `set -e`.
#   check WHAT CMD...               CMD's success; its output is shown only when it fails
#   check_equal WHAT EXPECTED ACTUAL
#   step WHAT CMD...                like check, for long commands whose output is shown as it comes
#   pass WHAT / fail WHAT           a result worked out by the script itself
#   give_up WHAT                    a failure the rest cannot go on from: FAIL, summary, exit 1
#   die MESSAGE                     a usage or set-up error (not a check): one line on stderr, exit 1

[ -n "${gloomwick_common_loaded:-}" ] && return 0
gloomwick_common_loaded=1

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${GLOOMWICK_BUILD_DIR:-$root/build}

# The stand-alone app, the two plug-in formats and the renderer.
installed_targets=(Gloomwick_Standalone Gloomwick_VST3 Gloomwick_LV2 gloomwick-render)

lv2_uri=$(sed -n 's/^set (GLOOMWICK_LV2_URI "\(.*\)")$/\1/p' "$root/cmake/PluginIdentity.cmake")
build_renderer=$build/source/render/gloomwick-render

die() {
    echo "$(basename "$0" .sh): $*" >&2
    exit 1
}

# factory_presets RENDERER: the factory presets' names, one a line, as that
# renderer lists them. The build's renderer is the reference the installed
# programs and bundles are compared with, so the number of presets is written
# nowhere but in the preset table.
factory_presets() {
    factory_preset_lines "$1" | cut -f 2
}

# factory_preset_lines RENDERER: its --list-presets without the user's own
# presets (listed after the factory ones, with "-" for an index), so that what
# someone has saved never enters a comparison or a batch of renders.
factory_preset_lines() {
    "$1" --list-presets 2>/dev/null | awk -F'\t' '$1 ~ /^[0-9]+$/'
}

# openmsx_songs: the folder of real-world songs the renderer is timed on, the
# OpenMSX music set (multi-track General MIDI, GPL-2) from Debian's
# openttd-openmsx, fetched with `apt-get download` and unpacked into the build
# folder the first time. Nothing of it goes into the clone.
openmsx_songs() {
    local work=$build/bench-midi
    local dir=$work/usr/share/games/openttd/baseset/openmsx
    if [ ! -d "$dir" ]; then
        mkdir -p "$work"
        (cd "$work" && apt-get download openttd-openmsx >/dev/null 2>&1) \
            || die "apt-get download openttd-openmsx failed (run apt-get update first?)"
        dpkg-deb -x "$work"/openttd-openmsx_*.deb "$work"
    fi
    echo "$dir"
}

#==============================================================================
# Display

xvfb_screen="1920x1080x24"

with_display() {
    if [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 $xvfb_screen -nolisten tcp" "$@"
    fi
}

xvfb_pid=""

# -noreset keeps atoms that a client made (x11_window.py's) alive after it left.
# A display number another script took a moment earlier makes Xvfb quit at
# once; the next number is tried then.
start_xvfb() {
    local screen=${1:-$xvfb_screen} number=90 tries
    for tries in $(seq 20); do
        while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
            number=$((number + 1))
        done
        Xvfb ":$number" -screen 0 "$screen" -nolisten tcp -noreset >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 100); do
            if [ -e "/tmp/.X11-unix/X$number" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
                export DISPLAY=":$number"
                return 0
            fi
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        stop_xvfb
        number=$((number + 1))
    done
    echo "Xvfb could not start on any display from :90 to :$number" >&2
    return 1
}

stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}

#==============================================================================
# Checks

checks_passed=0
checks_failed=0

pass() {
    echo "PASS: $*"
    checks_passed=$((checks_passed + 1))
}

fail() {
    echo "FAIL: $*"
    checks_failed=$((checks_failed + 1))
}

check() {
    local what=$1 output
    shift
    if output=$("$@" 2>&1); then
        pass "$what"
    else
        fail "$what"
        sed 's/^/    /' <<<"$output" | tail -n 40
    fi
}

check_equal() {
    if [ "$3" = "$2" ]; then
        pass "$1 is $3"
    else
        fail "$1 is '$3', expected '$2'"
    fi
}

step() {
    local what=$1
    shift
    if "$@"; then
        pass "$what"
    else
        fail "$what (exit $?)"
    fi
}

summary() {
    echo "${1:-$(basename "$0" .sh)}: $checks_passed passed, $checks_failed failed"
    [ "$checks_failed" -eq 0 ] && [ "$checks_passed" -gt 0 ]
}

give_up() {
    fail "$*"
    summary || true
    exit 1
}

# doc_links FOLDER: every relative link in the Markdown files under FOLDER
# (not web addresses, mail addresses or anchors) leads to a file that is there.
doc_links() {
    local folder=$1 file target broken=()
    while IFS= read -r file; do
        while IFS= read -r target; do
            target=${target%%#*}
            [ -z "$target" ] && continue
            [ -e "$(dirname "$file")/$target" ] || broken+=("${file#"$folder"/}: $target")
        done < <(grep -o '\]([^)]*)' "$file" | sed 's/^](//; s/)$//' | grep -Ev '^(https?:|mailto:|#)')
    done < <(find "$folder" -name '*.md')
    [ ${#broken[@]} -eq 0 ] || { printf 'broken link: %s\n' "${broken[@]}"; return 1; }
}
