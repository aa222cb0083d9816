# Shared by the stand-alone check scripts (source it, do not run it): a private
# virtual display and the application on it, driven as a user would.
#
# Needs: Xvfb, xdotool, python3. The app is the one in build/; GLOOMWICK_APP
# overrides its path.

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
tools_dir="$root/tools"
app="${GLOOMWICK_APP:-$build/Gloomwick_artefacts/Release/Standalone/Gloomwick}"

for tool in Xvfb xdotool python3; do
    command -v "$tool" > /dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
[[ -x "$app" ]] || { echo "no stand-alone executable at $app" >&2; exit 1; }

work_dir="$(mktemp -d)"
app_pid=""

stop_app() {
    if [[ -n "$app_pid" ]]; then
        kill "$app_pid" 2> /dev/null || true
        wait "$app_pid" 2> /dev/null || true
        app_pid=""
    fi
}

cleanup() {
    stop_app
    stop_xvfb
    rm -rf "$work_dir"
}
trap cleanup EXIT

# Starts Xvfb on a free display and makes the atoms the close request needs.
start_display() {
    start_xvfb 1280x800x24
    python3 "$tools_dir/x11_window.py" prepare
}

# start_app HOME_FOLDER LOG_NAME: starts the application with that home folder.
start_app() {
    HOME="$1" "$app" > "$work_dir/$2.log" 2>&1 &
    app_pid=$!
}

# wait_for_window NAME_REGEX SECONDS: prints the id of the first visible window
# whose name matches; returns 1 when none shows up in time.
wait_for_window() {
    local window=""
    for _ in $(seq $(($2 * 10))); do
        window="$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1 || true)"
        if [[ -n "$window" ]]; then
            echo "$window"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# close_app WINDOW SECONDS: closes the main window as its close button does and
# waits for the application to finish; returns 1 when it is still running.
close_app() {
    python3 "$tools_dir/x11_window.py" close "$1"
    for _ in $(seq $(($2 * 10))); do
        if ! kill -0 "$app_pid" 2> /dev/null; then
            wait "$app_pid" 2> /dev/null || true
            app_pid=""
            return 0
        fi
        sleep 0.1
    done
    return 1
}
