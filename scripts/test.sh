#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless through ctest.
#   BUILD_DIR=...   build directory (default: build)
#   ORV_SANITIZE=1  build and run under AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
sanitize=OFF
[ "${ORV_SANITIZE:-0}" = 1 ] && sanitize=ON
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=$sanitize -DORV_WERROR=ON
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd "$build" && ctest --output-on-failure -j"$(nproc)"
