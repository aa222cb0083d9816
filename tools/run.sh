#!/usr/bin/env bash
# Builds the stand-alone app and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GLOOMWICK_BUILD_DIR:-$root/build}

bash "$root/tools/build.sh" "$build" -- Gloomwick_Standalone
exec "$build/Gloomwick_artefacts/Release/Standalone/Gloomwick" "$@"
