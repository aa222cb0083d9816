#!/usr/bin/env bash
# Checks the built LV2 bundle as a host sees it: lv2info finds an instrument with
# the factory presets (the same names as the renderer of the same build lists)
# and a mailto: author address, and the bundle declares the eleven parameters
# in host order with their names, ranges and defaults.
#
#   tests/check-lv2-bundle.sh BUNDLE_FOLDER LV2_URI [GLOOMWICK_RENDER]
#
# The renderer defaults to the one of the build the bundle folder belongs to
# (build/Gloomwick_artefacts/Release/LV2 -> build/source/render). Prints PASS
# and FAIL lines and a closing count; exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/lib/common.sh"
bundle_dir=$1
uri=$2
renderer=${3:-$bundle_dir/../../../source/render/gloomwick-render}
ttl="$bundle_dir/Gloomwick.lv2/dsp.ttl"

[ -f "$ttl" ] || give_up "no $ttl (LV2 bundle not built)"

export LV2_PATH="$bundle_dir:/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2"
info=$(lv2info "$uri") || give_up "lv2info does not find $uri"
instrument() { grep -q 'Class: *Instrument Plugin' <<<"$info" || { grep Class <<<"$info"; return 1; }; }
check "lv2info sees an instrument" instrument

# The same names as the factory preset table; lv2info sorts them its own way.
presets_match() {
    local expected
    expected=$(factory_presets "$renderer") || { echo "no preset list from $renderer"; return 1; }
    [ -n "$expected" ] || { echo "$renderer lists no presets"; return 1; }
    awk '/Presets:/ { on = 1; sub(/.*Presets:/, "") } on && /^\t[A-Z]/ && !/Presets:/ { on = 0 } on { gsub(/^[ \t]+/, ""); if (length) print }' <<<"$info" |
        sort | diff <(sort <<<"$expected") -
}
check "lv2info lists the $(factory_presets "$renderer" 2>/dev/null | grep -c . || true) factory presets that $(basename "$renderer") lists" presets_match

mailto() { grep -qE 'Author Email: *mailto:[^/ ]+@' <<<"$info" || { grep 'Author Email' <<<"$info"; return 1; }; }
check "the author's e-mail address is a mailto: link" mailto

# id|label|minimum|maximum|default, in host order.
expected='groove|Groove|0|100|52
fright|Fright|0|100|18
neon|Neon|0|100|35
punch|Punch|0|100|68
space|Space|0|100|12
age|Age|0|100|22
output_gain|Master Volume|-24|12|0
tempo_sync|Tempo Sync|0|1|1
bypass|Bypass|0|1|0
theme|Theme|0|1|0
ui_size|UI Size|75|150|100'

actual=$(awk '
    /^plug:[a-z_]+$/ { id = substr($1, 6); label = min = max = def = "" }
    id != "" && label == "" && /rdfs:label/ { match($0, /"[^"]*"/); label = substr($0, RSTART + 1, RLENGTH - 2) }
    id != "" && /lv2:default/ { def = $2 }
    id != "" && /lv2:minimum/ { min = $2 }
    id != "" && /lv2:maximum/ { max = $2 }
    id != "" && /\.$/ && label != "" { print id "|" label "|" min "|" max "|" def; id = "" }
' "$ttl" | sed 's/ *;//g')

check "the eleven parameters in host order, with names, ranges and defaults" diff <(echo "$expected") <(echo "$actual")
summary "LV2 bundle"
