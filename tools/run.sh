#!/usr/bin/env bash
# Builds the stand-alone app and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

bash "$root/tools/build.sh" "$build" -- Gloomwick_Standalone
exec "$build/Gloomwick_artefacts/Release/Standalone/Gloomwick" "$@"
