#!/usr/bin/env bash
# Runs every test: the Windows build under Wine (DLL, tables, tests), the native sanitizer build
# and a short fuzz run. Does its own set-up on a fresh Debian machine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
. scripts/wine-env.sh
wine_start
trap wine_stop EXIT

echo "== Windows build, tests under Wine"
cmake --preset windows
cmake --build --preset windows
ctest --preset windows

echo "== Native build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset native
cmake --build --preset native
ctest --preset native

echo "== Fuzzing the settings reader"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

echo "== All tests passed"
