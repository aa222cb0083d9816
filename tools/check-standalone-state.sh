#!/usr/bin/env bash
# Checks that the stand-alone application keeps the plug-in state across a
# restart: a settings file holding preset 3 with GROOVE at 27.5 is loaded,
# the window is closed as a user closes it, and after a second start and close
# the settings file still holds preset 3 and GROOVE 27.5. The editor's launch
# count, saved with the same state, must have gone up by one per start.
#
#   tools/check-standalone-state.sh
#
# Prints PASS and FAIL lines and a closing count; exits non-zero on any failure. A manual check on a
# private virtual display; see standalone-xvfb.sh for what it needs.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/standalone-xvfb.sh"

home="$work_dir/home"
settings="$home/.config/Gloomwick.settings"
value_of() {
    python3 "$tools_dir/standalone_state.py" read "$settings" | sed -n "s/^$1=//p"
}

start_display
python3 "$tools_dir/standalone_state.py" write "$settings" --preset 3 --groove 27.5 --launch-count 1

for run in 1 2; do
    start_app "$home" "run$run"

    window="$(wait_for_window '^Gloomwick$' 20)" || give_up "run $run: the window did not appear"

    sleep 2 # a few editor ticks, as a user would look at it

    close_app "$window" 15 || give_up "run $run: the application did not quit when its window was closed"
    pass "run $run: the application quit when its window was closed"

    check_equal "run $run: preset index" 3 "$(value_of factoryPresetIndex)"
    check_equal "run $run: groove" 27.5 "$(value_of param.groove)"
    check_equal "run $run: launch count" $((run + 1)) "$(value_of key.gwLaunchCount)"
done

summary "stand-alone state"
