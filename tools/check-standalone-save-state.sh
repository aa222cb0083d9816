#!/usr/bin/env bash
# Checks that the stand-alone application's Options -> Save current state...
# starts in a folder that exists, on a home folder without Documents: at the
# first start with no state file remembered, and at a later start whose
# remembered state file's folder has since been deleted. Each time the
# settings must name an existing folder for the choosers to start in, and a
# name typed into the chooser (the app's own; the display offers no native
# one) must save the state into the home folder.
#
#   tools/check-standalone-save-state.sh
#
# Prints PASS and FAIL lines and a closing count; exits non-zero on any failure. A manual check on a
# private virtual display; see standalone-xvfb.sh for what it needs.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/standalone-xvfb.sh"

home="$work_dir/home"
settings="$home/.config/Gloomwick.settings"

# The start file the app's choosers read, from the settings it has saved
# (which it writes a few seconds after a change): waits up to 10 s for it to
# become the expected one, then prints it.
remembered_start() {
    local value=""
    for _ in $(seq 100); do
        value="$(sed -n 's/.*name="lastStateFile" val="\([^"]*\)".*/\1/p' "$settings")"
        [[ $value == "$1" ]] && break
        sleep 0.1
    done
    echo "$value"
}

start_display

for run in fresh gone; do
    rm -rf "$home" && mkdir -p "$home"
    # A later opening, so that no first-launch dialog covers the window.
    python3 "$tools_dir/standalone_state.py" write "$settings" --preset 0 --groove 44 --launch-count 3

    if [[ $run == gone ]]; then
        # A state file saved last time into a folder that has been deleted since.
        python3 - "$settings" "$home/gone/song.state" <<'PY'
import sys
path, remembered = sys.argv[1:3]
text = open(path).read()
open(path, "w").write(text.replace("</PROPERTIES>", '  <VALUE name="lastStateFile" val="%s"/>\n</PROPERTIES>' % remembered))
PY
    fi

    start_app "$home" "$run"
    window="$(wait_for_window '^Gloomwick$' 20)" || give_up "$run: the window did not appear"
    sleep 2

    check_equal "$run: the folder the choosers start in" "$home" "$(remembered_start "$home")"

    # Options, then its second item, Save current state...
    xdotool mousemove --window "$window" 30 12 click 1
    sleep 1
    xdotool key Down Return
    chooser="$(wait_for_window '^Save current state$' 10)" || give_up "$run: Save current state... opened no chooser"
    pass "$run: Save current state... opened a chooser"

    # The file name field sits above the chooser's buttons.
    eval "$(xdotool getwindowgeometry --shell "$chooser")"
    xdotool mousemove --window "$chooser" $((WIDTH / 2)) $((HEIGHT - 64)) click 1
    sleep 0.3
    xdotool type --delay 30 "state.bin"
    xdotool key Return
    sleep 1

    if [[ -s "$home/state.bin" ]]; then
        pass "$run: the state was saved into the home folder"
    else
        fail "$run: no state file in the home folder"
        ls -la "$home"
    fi

    close_app "$window" 15 || give_up "$run: the application did not quit when its window was closed"
done

summary "stand-alone save state"
