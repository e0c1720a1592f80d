#!/usr/bin/env bash
# Builds everything and opens the console logged in to an embedded simulated recorder.
# Extra arguments go to orvconfig-host (for example --profile FILE or --screenshot FILE).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target orvconfig-host orv-recorder-sim
exec "$build/bin/orvconfig-host" --demo "$@"
