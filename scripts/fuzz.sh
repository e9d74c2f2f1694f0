#!/usr/bin/env bash
# Fuzzes the settings reader: scripts/fuzz.sh [seconds] (default 60). Builds the fuzz preset with clang
# and runs settings_fuzz on a working copy of fuzz/corpus (fuzz/corpus-work, not kept in git).
# DRAV_FUZZ_BUILD_DIR chooses another build directory than the preset's build/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"

build_dir="${DRAV_FUZZ_BUILD_DIR:-build/fuzz}"

cmake --preset fuzz -B "$build_dir"
cmake --build "$build_dir" --target settings_fuzz

rm -rf fuzz/corpus-work
mkdir -p fuzz/corpus-work
cp fuzz/corpus/* fuzz/corpus-work/

# Inputs up to 64 KiB: a full settings file with every section fits.
"$build_dir/bin/settings_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=30 -rss_limit_mb=4096 \
  -dict=fuzz/settings.dict -print_final_stats=1 fuzz/corpus-work
