#!/usr/bin/env bash
# Builds the frame decoder's libFuzzer target with clang and runs it for a bounded time.
#   FUZZ_SECONDS=...  how long to run (default 60)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
ORV_FUZZ=1 bash "$top/scripts/deps.sh"
build=${BUILD_DIR:-$top/build-fuzz}
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON
cmake --build "$build" -j"$(nproc)" --target fuzz_frame
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
"$build/bin/fuzz_frame" -max_total_time="${FUZZ_SECONDS:-60}" -max_len=70000 -print_final_stats=1 "$corpus"
