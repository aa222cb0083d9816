#!/usr/bin/env bash
# Installs the Debian packages Gloomwick builds and tests with, and only those
# that are missing, so a second run costs nothing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache dpkg-dev debian-archive-keyring
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxext-dev libxcursor-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev xvfb xauth xdotool jackd2 lilv-utils lv2-dev liblilv-dev
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
    command -v sudo >/dev/null || { echo "install-deps: missing packages ${missing[*]}; run as root or install them" >&2; exit 1; }
else
    sudo=
fi

echo "install-deps: installing ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
