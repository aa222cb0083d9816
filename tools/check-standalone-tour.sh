#!/usr/bin/env bash
# Checks the first-launch quick tour in the stand-alone application: with a
# fresh home folder the tour opens on the first start (a screenshot of the
# screen is saved), the closed application has saved the tour as seen, and a
# second start shows no dialog.
#
#   tools/check-standalone-tour.sh [SCREENSHOT_PNG]    (default /tmp/gw_shots/tour.png)
#
# Prints PASS or FAIL lines and exits non-zero on failure. Needs ImageMagick's
# `import` besides what standalone-xvfb.sh needs.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/standalone-xvfb.sh"

command -v import > /dev/null || { echo "missing tool: import" >&2; exit 1; }

shot="${1:-/tmp/gw_shots/tour.png}"
mkdir -p "$(dirname "$shot")"

home="$work_dir/home"
mkdir -p "$home"
tour_title='^Gloomwick, the 60-second tour$'

start_display

# First start: the tour comes up over the window.
start_app "$home" first
window="$(wait_for_window '^Gloomwick$' 20)" || { echo "FAIL: the window did not appear"; exit 1; }

if ! wait_for_window "$tour_title" 10 > /dev/null; then
    echo "FAIL: no quick tour on the first start"
    exit 1
fi

sleep 1 # let the dialog paint
import -window root "$shot"
echo "PASS: the quick tour opened on the first start (screenshot: $shot)"

close_app "$window" 15 || { echo "FAIL: the application did not quit when its window was closed"; exit 1; }

saved="$(python3 "$tools_dir/standalone_state.py" read "$home/.config/Gloomwick.settings" || true)"
if grep -qx 'key.gwTourSeen=1' <<< "$saved" && grep -qx 'key.gwLaunchCount=1' <<< "$saved"; then
    echo "PASS: the saved state marks the tour as seen after one opening"
else
    echo "FAIL: the saved state does not mark the tour as seen:"
    echo "$saved"
    exit 1
fi

# Second start: nothing pops up.
start_app "$home" second
window="$(wait_for_window '^Gloomwick$' 20)" || { echo "FAIL: the window did not appear again"; exit 1; }

if wait_for_window "$tour_title|^Enjoying Gloomwick\\?$" 3 > /dev/null; then
    echo "FAIL: a dialog opened on the second start"
    exit 1
fi
echo "PASS: no dialog on the second start"

close_app "$window" 15 || { echo "FAIL: the application did not quit on the second close"; exit 1; }
echo "PASS"
