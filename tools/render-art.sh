#!/usr/bin/env bash
# Renders the editor's embedded images from their SVG sources in resources/art:
#   gloomwick_dark.svg / gloomwick_light.svg      -> resources/gloomwick_{dark,light}_full.png (1024 x 421)
#   kelvorin_logo_dark.svg / kelvorin_logo_light.svg -> resources/kelvorin_logo_{dark,light}.png (640 x 214)
#
# The two panel SVGs are written by resources/art/make_panel_art.py; run that first
# after changing it (pass --generate to have this script do it).
#
# Needs rsvg-convert, python3 and the fonts named in the SVGs; missing Debian packages are
# installed quietly (as root, or through sudo when it is available).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
art="$root/resources/art"
out="$root/resources"

generate=0
for arg in "$@"; do
    case "$arg" in
        --generate) generate=1 ;;
        -h|--help) sed -n '2,10p' "${BASH_SOURCE[0]}"; exit 0 ;;
        *) echo "render-art: unknown option $arg" >&2; exit 2 ;;
    esac
done

#==============================================================================
# Tools and fonts

missing=()
command -v rsvg-convert >/dev/null 2>&1 || missing+=(librsvg2-bin)
command -v fc-list >/dev/null 2>&1 || missing+=(fontconfig)
command -v python3 >/dev/null 2>&1 || missing+=(python3)

has_family() {
    command -v fc-list >/dev/null 2>&1 && fc-list : family | tr ',' '\n' | grep -qx "$1"
}

# family -> package: the title face, the legend face, the wordmark face and the fallback
for pair in "Fantasma:fonts-fantasma" "Manrope:fonts-manrope" "Sora:fonts-sora" "DejaVu Sans:fonts-dejavu-core"; do
    has_family "${pair%%:*}" || missing+=("${pair#*:}")
done

if ((${#missing[@]})); then
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo_cmd=(sudo)
        else
            echo "render-art: please install: ${missing[*]}" >&2
            exit 1
        fi
    fi
    log="$(mktemp)"
    trap 'rm -f "$log"' EXIT
    if ! { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >"$log" 2>&1 ||
           { "${sudo_cmd[@]}" apt-get update -qq >>"$log" 2>&1 &&
             "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >>"$log" 2>&1; }; }; then
        cat "$log" >&2
        echo "render-art: could not install ${missing[*]}" >&2
        exit 1
    fi
    fc-cache -f >/dev/null 2>&1 || true
fi

#==============================================================================
# Rendering

if ((generate)); then
    python3 "$art/make_panel_art.py"
fi

# Checks a PNG's IHDR: width, height, 8 bits per channel, RGBA.
check_png() {
    local file="$1" want_w="$2" want_h="$3"
    local -a b
    read -r -a b <<<"$(od -An -tu1 -j16 -N10 "$file")"
    local w=$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))
    local h=$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))
    if [[ $w -ne $want_w || $h -ne $want_h || ${b[8]} -ne 8 || ${b[9]} -ne 6 ]]; then
        echo "render-art: $file is ${w}x${h}, depth ${b[8]}, colour type ${b[9]}; wanted ${want_w}x${want_h} 8-bit RGBA" >&2
        exit 1
    fi
}

# rsvg-convert writes fully opaque art as RGB; the editor's images are RGBA throughout,
# so an opaque result gets an alpha channel (255 everywhere) added here.
to_rgba() {
    python3 - "$1" <<'PY'
import struct, sys, zlib

path = sys.argv[1]
data = open(path, "rb").read()
pos, chunks = 8, []
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    chunks.append((kind, data[pos + 8:pos + 8 + n]))
    pos += 12 + n
ihdr = chunks[0][1]
w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", ihdr)
if ctype == 6:
    sys.exit(0)
if ctype != 2 or depth != 8 or interlace:
    sys.exit(f"{path}: unexpected PNG layout (type {ctype}, depth {depth}, interlace {interlace})")
raw = zlib.decompress(b"".join(c for k, c in chunks if k == b"IDAT"))
stride, bpp = w * 3, 3
prev = bytearray(stride)
rows = []
for y in range(h):
    ft = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if ft == 1:
            line[i] = (line[i] + a) & 255
        elif ft == 2:
            line[i] = (line[i] + b) & 255
        elif ft == 3:
            line[i] = (line[i] + ((a + b) >> 1)) & 255
        elif ft == 4:
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
out = bytearray()
prev = bytearray(w * 4)
for line in rows:
    rgba = bytearray(w * 4)
    rgba[0::4], rgba[1::4], rgba[2::4] = line[0::3], line[1::3], line[2::3]
    rgba[3::4] = b"\xff" * w
    # keep whichever of the Sub and Up filters packs this row better
    sub = bytes((rgba[i] - (rgba[i - 4] if i >= 4 else 0)) & 255 for i in range(len(rgba)))
    up = bytes((rgba[i] - prev[i]) & 255 for i in range(len(rgba)))
    score = lambda r: sum(v if v < 128 else 256 - v for v in r)
    out += b"\x01" + sub if score(sub) <= score(up) else b"\x02" + up
    prev = rgba

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

png = (data[:8] + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(bytes(out), 9)) + chunk(b"IEND", b""))
open(path, "wb").write(png)
PY
}

render() {
    local src="$1" dst="$2" w="$3" h="$4"
    rsvg-convert --format=png --width="$w" --height="$h" --output="$dst.tmp" "$src"
    to_rgba "$dst.tmp"
    mv "$dst.tmp" "$dst"
    check_png "$dst" "$w" "$h"
    echo "render-art: ${dst#"$root/"} (${w}x${h})"
}

render "$art/gloomwick_dark.svg" "$out/gloomwick_dark_full.png" 1024 421
render "$art/gloomwick_light.svg" "$out/gloomwick_light_full.png" 1024 421
render "$art/kelvorin_logo_dark.svg" "$out/kelvorin_logo_dark.png" 640 214
render "$art/kelvorin_logo_light.svg" "$out/kelvorin_logo_light.png" 640 214
