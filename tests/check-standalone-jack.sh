#!/usr/bin/env bash
# The stand-alone application on JACK: a private JACK server (dummy driver, so
# no sound card is needed) and a settings file that selects JACK, as the
# Audio/MIDI Settings window leaves it. The application must register its two
# outputs with the server and connect them to the system playback ports, let go
# of them when its window is closed, and still have JACK selected in the
# settings it saved on the way out.
#
#   tests/check-standalone-jack.sh [STANDALONE_EXECUTABLE]
#
# Prints PASS and FAIL lines and a closing count; exits non-zero on any failure.

set -euo pipefail
[[ $# -gt 0 ]] && export GLOOMWICK_APP="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../tools/standalone-xvfb.sh"

for tool in jackd jack_lsp; do
    command -v "$tool" > /dev/null || give_up "$tool is not installed (Debian package jackd2)"
done

# A server of our own, so a musician's running JACK session is never touched.
export JACK_DEFAULT_SERVER="gloomwick-check-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd_pid=""

stop_jack() {
    if [[ -n "$jackd_pid" ]]; then
        kill "$jackd_pid" 2> /dev/null || true
        wait "$jackd_pid" 2> /dev/null || true
    fi
    cleanup
}
trap stop_jack EXIT

home="$work_dir/home"
settings="$home/.config/Gloomwick.settings"

# Each output port's line and the ports it is connected to, e.g.
# "Gloomwick:out_1 -> system:playback_1".
connections() {
    jack_lsp -c 2> /dev/null | awk '/^[^ \t]/ { port = $0; print port; next } { sub (/^[ \t]+/, ""); print port " -> " $0 }'
}

jackd --no-realtime -d dummy -r 44100 -p 128 > "$work_dir/jackd.log" 2>&1 &
jackd_pid=$!

for _ in $(seq 100); do
    jack_lsp > /dev/null 2>&1 && break
    sleep 0.1
done
if ! jack_lsp 2> /dev/null | grep -q '^system:playback_1$'; then
    cat "$work_dir/jackd.log"
    give_up "the JACK server did not start"
fi
pass "JACK server $JACK_DEFAULT_SERVER is running (dummy driver, 44100 Hz, 128 frames)"

start_display
python3 "$tools_dir/standalone_state.py" write "$settings" --preset 5 --groove 44 --launch-count 3 \
    --audio JACK:system --rate 44100 --block 128
start_app "$home" app

if ! window="$(wait_for_window '^Gloomwick$' 20)"; then
    cat "$work_dir/app.log"
    give_up "the window did not appear"
fi

expected=("Gloomwick:out_1 -> system:playback_1" "Gloomwick:out_2 -> system:playback_2")
for _ in $(seq 100); do
    seen="$(connections)"
    all=1
    for line in "${expected[@]}"; do
        grep -qxF "$line" <<< "$seen" || all=0
    done
    [[ $all -eq 1 ]] && break
    sleep 0.1
done
for line in "${expected[@]}"; do
    if grep -qxF "$line" <<< "$seen"; then
        pass "$line"
    else
        fail "no connection $line; the server has:"
        echo "$seen"
    fi
done

audio_port() { jack_lsp -t Gloomwick:out_1 | grep -q "audio"; }
check "Gloomwick:out_1 is an audio port" audio_port

sleep 1 # a few hundred JACK cycles through the synth

close_app "$window" 15 || give_up "the application did not quit when its window was closed"
pass "the application quit when its window was closed"

ports_gone() { ! jack_lsp 2> /dev/null | grep '^Gloomwick:'; }
check "the application's ports went with it" ports_gone
check "the JACK server is still running" kill -0 "$jackd_pid"

saved_type="$(python3 "$tools_dir/standalone_state.py" read "$settings" | sed -n 's/^audio.type=//p')"
check_equal "the saved audio setup's device type" JACK "$saved_type"
summary "stand-alone on JACK"
