#!/usr/bin/env bash
# Checks the built LV2 bundle as a host sees it: lv2info finds an instrument with
# the 34 factory presets and a mailto: author address, and the bundle declares
# the eleven parameters in host order with their names, ranges and defaults.
set -euo pipefail
bundle_dir=$1
uri=$2
ttl="$bundle_dir/Gloomwick.lv2/dsp.ttl"
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$ttl" ] || fail "no $ttl (LV2 bundle not built)"

export LV2_PATH="$bundle_dir:/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2"
info=$(lv2info "$uri") || fail "lv2info does not find $uri"
grep -q 'Class: *Instrument Plugin' <<<"$info" || fail "not an instrument: $(grep Class <<<"$info" | head -n 1)"
presets=$(awk '/Presets:/ { on = 1; sub(/.*Presets:/, "") } on && /^\t[A-Z]/ && !/Presets:/ { on = 0 } on { gsub(/^[ \t]+/, ""); if (length) print }' <<<"$info")
count=$(grep -c . <<<"$presets" || true)
[ "$count" -eq 34 ] || fail "expected 34 presets, lv2info lists $count"
grep -qx 'Midnight Growl Bass' <<<"$presets" || fail "preset 'Midnight Growl Bass' missing"
grep -qE 'Author Email: *mailto:[^/ ]+@' <<<"$info" || fail "author e-mail is not a mailto: link: $(grep 'Author Email' <<<"$info")"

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

if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "LV2 parameters differ from the host parameter layout"
fi
echo "LV2 bundle OK: instrument, 34 presets, 11 parameters"
