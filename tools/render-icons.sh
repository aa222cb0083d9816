#!/usr/bin/env bash
# Renders the application icon from its editable source, resources/icons/gloomwick.svg,
# into the PNG sizes the desktop's hicolor icon theme uses:
#   resources/icons/png/gloomwick-<size>.png, size 16 to 512 pixels square.
# The PNGs are committed, so a build never needs the SVG renderer; run this
# after changing the SVG.
#
# Needs rsvg-convert (Debian package librsvg2-bin); it is installed when missing.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source_svg="$root/resources/icons/gloomwick.svg"
out="$root/resources/icons/png"
sizes=(16 22 24 32 48 64 128 256 512)

command -v rsvg-convert >/dev/null 2>&1 || bash "$root/tools/install-deps.sh" librsvg2-bin

mkdir -p "$out"
for size in "${sizes[@]}"; do
    png="$out/gloomwick-$size.png"
    rsvg-convert --format=png --width="$size" --height="$size" --output="$png.tmp" "$source_svg"

    # The desktop's icon lookup trusts the folder name, so the pixels must match it.
    read -r w h <<<"$(od -An -tu1 -j16 -N8 "$png.tmp" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')"
    if [[ "$w" -ne "$size" || "$h" -ne "$size" ]]; then
        echo "render-icons: $png came out ${w}x${h}, wanted ${size}x${size}" >&2
        rm -f "$png.tmp"
        exit 1
    fi

    mv "$png.tmp" "$png"
    echo "render-icons: ${png#"$root/"} (${size}x${size})"
done
