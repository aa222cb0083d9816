#!/usr/bin/env bash
# Takes screenshots of the stand-alone Gloomwick window on a private virtual
# display: the README's two, Dark and Light at 100 % (screenshot-dark.png and
# screenshot-light.png), and with --all also Dark at 150 % and Light at 75 %,
# then the same window being played from the keyboard and the mouse, at 100 %
# and 150 % in both themes: the focus outline on SYNC (reached with Tab), the
# value read-out over GROOVE (the mouse resting on it), and the browser opened
# on the FX preset the state was saved with.
#
#   tools/screenshots.sh [--all] [OUTPUT_FOLDER]     (default folder: docs/)
#
# Each shot starts the application with a fresh home folder whose settings file
# holds a saved plug-in state with the wanted "theme" and "ui_size" (and the
# first-launch keys set, so no welcome dialog covers the window).
#
# Needs: Xvfb, ImageMagick's `import`, python3; xdotool is used when present to
# grab just the window (otherwise the whole virtual screen is saved). Missing
# Debian packages are installed. The app is the one in build/ (tools/run.sh or
# tools/test.sh builds it); GLOOMWICK_APP overrides its path.

set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
script_dir="$root/tools"
app="${GLOOMWICK_APP:-$build/Gloomwick_artefacts/Release/Standalone/Gloomwick}"

all=0
if [[ "${1:-}" == "--all" ]]; then
    all=1
    shift
fi
if [[ $# -gt 1 ]]; then
    echo "usage: $0 [--all] [OUTPUT_FOLDER]" >&2
    exit 2
fi
out_dir="${1:-$root/docs}"

command -v import > /dev/null || bash "$root/tools/install-deps.sh" imagemagick

for tool in Xvfb import python3; do
    command -v "$tool" > /dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
[[ -x "$app" ]] || { echo "no stand-alone executable at $app" >&2; exit 1; }

mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"
work_dir="$(mktemp -d)"

app_pid=""

cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2> /dev/null || true
    stop_xvfb
    rm -rf "$work_dir"
}
trap cleanup EXIT

start_xvfb 1920x1080x24

# Writes the stand-alone shell's settings file with a saved plug-in state.
write_settings() {
    local home="$1" theme="$2" ui_size="$3" preset="${4:-0}"
    mkdir -p "$home/.config"
    python3 "$script_dir/write_standalone_state.py" "$home/.config/Gloomwick.settings" "$theme" "$ui_size" "$preset"
}

# Tab four times from the editor (to SYNC), then rest the mouse on GROOVE, whose
# knob centre is at (329, 345) in the 1024 x 421 design. The editor sits at the
# bottom of the window, centred, below the shell's title bar. Input goes through
# the XTEST extension, as a real keyboard and mouse would.
interact() {
    local window="$1" ui_size="$2"
    command -v xdotool > /dev/null || { echo "xdotool is needed for the interaction shots" >&2; exit 1; }

    local x y width height
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr 'A-Z' 'a-z')"
    local editor_width=$(( (1024 * ui_size + 50) / 100 )) editor_height=$(( (421 * ui_size + 50) / 100 ))
    local border=$(( (width - editor_width) / 2 ))
    local left=$(( x + border )) top=$(( y + height - border - editor_height ))

    # A click on the painted scene (design 600, 150) gives the window the keys.
    xdotool mousemove --sync $(( left + 600 * ui_size / 100 )) $(( top + 150 * ui_size / 100 )) click 1
    sleep 0.3
    for _ in 1 2 3 4; do
        xdotool key Tab
        sleep 0.2
    done
    xdotool mousemove --sync $(( left + 329 * ui_size / 100 )) $(( top + 345 * ui_size / 100 ))
    sleep 0.2
    xdotool mousemove_relative 1 0
}

find_window() {
    command -v xdotool > /dev/null || return 1
    xdotool search --onlyvisible --name "^Gloomwick$" 2> /dev/null | head -n 1
}

shoot() {
    local name="$1" theme="$2" ui_size="$3" mode="${4:-}"
    local home="$work_dir/home-$name"

    if [[ "$mode" == "interact" ]]; then
        write_settings "$home" "$theme" "$ui_size" 30
    else
        write_settings "$home" "$theme" "$ui_size"
    fi

    HOME="$home" "$app" > "$work_dir/$name.log" 2>&1 &
    app_pid=$!

    local window=""
    for _ in $(seq 100); do
        window="$(find_window || true)"
        [[ -n "$window" ]] && break
        sleep 0.1
    done

    # Let the first paints and a few timer ticks happen.
    sleep 2

    if [[ "$mode" == "interact" && -n "$window" ]]; then
        interact "$window" "$ui_size"
        sleep 0.5
    fi

    if [[ -n "$window" ]]; then
        import -window "$window" "$out_dir/$name.png"
    else
        import -window root "$out_dir/$name.png"
    fi

    kill "$app_pid" 2> /dev/null || true
    wait "$app_pid" 2> /dev/null || true
    app_pid=""
    echo "$out_dir/$name.png"
}

shoot screenshot-dark 0 100
shoot screenshot-light 1 100

if ((all)); then
    shoot dark-150 0 150
    shoot light-75 1 75
    shoot dark-100-playing 0 100 interact
    shoot light-100-playing 1 100 interact
    shoot dark-150-playing 0 150 interact
    shoot light-150-playing 1 150 interact
fi
