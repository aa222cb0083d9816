# Shared by the install checks (sourced, not run): the project's paths, the
# virtual display and the PASS/FAIL bookkeeping.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${GLOOMWICK_BUILD_DIR:-$root/build}
uri=$(sed -n 's/^set (GLOOMWICK_LV2_URI "\(.*\)")$/\1/p' "$root/cmake/PluginIdentity.cmake")
xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp")

passed=0
failed=0
pass() { echo "PASS: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

# check WHAT COMMAND...: one check, its output shown only when it fails.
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
