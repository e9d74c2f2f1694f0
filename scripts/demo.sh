#!/usr/bin/env bash
# The main job: builds the DLL and runs the demo host on it with the shipped settings file.
# Extra arguments go to demo_host (--game-version HEX, --dir DIRECTORY).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
. scripts/wine-env.sh
wine_start
trap wine_stop EXIT

cmake --preset windows >/dev/null
cmake --build --preset windows --target SKSE_Drav_Halvorn demo_host
wine build/windows/bin/demo_host.exe "$@"
