#!/usr/bin/env bash
# Checks the first-launch quick tour in the stand-alone application: with a
# fresh home folder the tour opens on the first start (a screenshot of the
# screen is saved), the closed application has saved the tour as seen, and a
# second start shows no dialog.
#
#   tools/check-standalone-tour.sh [SCREENSHOT_PNG]    (default /tmp/gw_shots/tour.png)
#
# Prints PASS and FAIL lines and a closing count; exits non-zero on any failure. Needs ImageMagick's
# `import` besides what standalone-xvfb.sh needs.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/standalone-xvfb.sh"

command -v import > /dev/null || die "missing tool: import"

shot="${1:-/tmp/gw_shots/tour.png}"
mkdir -p "$(dirname "$shot")"

home="$work_dir/home"
mkdir -p "$home"
tour_title='^Gloomwick, the 60-second tour$'

start_display

# First start: the tour comes up over the window.
start_app "$home" first
window="$(wait_for_window '^Gloomwick$' 20)" || give_up "the window did not appear"

wait_for_window "$tour_title" 10 > /dev/null || give_up "no quick tour on the first start"
sleep 1 # let the dialog paint
import -window root "$shot"
pass "the quick tour opened on the first start (screenshot: $shot)"

close_app "$window" 15 || give_up "the application did not quit when its window was closed"

tour_seen() {
    local saved
    saved="$(python3 "$tools_dir/standalone_state.py" read "$home/.config/Gloomwick.settings")" || return 1
    grep -qx 'key.gwTourSeen=1' <<< "$saved" && grep -qx 'key.gwLaunchCount=1' <<< "$saved" || { echo "$saved"; return 1; }
}
check "the saved state marks the tour as seen after one opening" tour_seen

# Second start: nothing pops up.
start_app "$home" second
window="$(wait_for_window '^Gloomwick$' 20)" || give_up "the window did not appear again"

if wait_for_window "$tour_title|^Enjoying Gloomwick\\?$" 3 > /dev/null; then
    fail "a dialog opened on the second start"
else
    pass "no dialog on the second start"
fi

close_app "$window" 15 || give_up "the application did not quit on the second close"
pass "the application quit on the second close"
summary "quick tour"
