#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless through ctest.
#   BUILD_DIR=...   build directory (default: build)
#   ORV_SANITIZE=1  build and run under AddressSanitizer and UndefinedBehaviorSanitizer
#   --under-load    run the suite three times in a row beside a CPU load of four busy workers
#                   per core, as on a machine shared with parallel builds; fails if any run fails
set -euo pipefail
under_load=0
for arg in "$@"; do
  case "$arg" in
    --under-load) under_load=1 ;;
    *) echo "usage: $0 [--under-load]" >&2; exit 2 ;;
  esac
done
top=$(cd "$(dirname "$0")/.." && pwd)
# ansible-core: the suite runs the Ansible collection's playbooks too.
ORV_ANSIBLE=1 bash "$top/scripts/deps.sh"
sanitize=OFF
[ "${ORV_SANITIZE:-0}" = 1 ] && sanitize=ON
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=$sanitize -DORV_WERROR=ON
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd "$build"
if [ "$under_load" = 0 ]; then
  ctest --output-on-failure -j"$(nproc)"
  exit
fi

workers=$((4 * $(nproc)))
load_pids=()
stop_load() {
  [ ${#load_pids[@]} -eq 0 ] || kill "${load_pids[@]}" 2>/dev/null || true
  [ ${#load_pids[@]} -eq 0 ] || wait "${load_pids[@]}" 2>/dev/null || true
  load_pids=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM
if ORV_LOAD=1 bash "$top/scripts/deps.sh" && command -v stress-ng >/dev/null; then
  # Its own time limit ends the load should this script be killed before its trap runs.
  stress-ng --cpu "$workers" --timeout 3h --quiet &
  load_pids+=($!)
else
  echo "stress-ng is not to be had; loading the machine with $workers shell loops instead"
  for _ in $(seq "$workers"); do
    bash -c 'end=$((SECONDS + 10800)); while [ $SECONDS -lt $end ]; do :; done' &
    load_pids+=($!)
  done
fi
echo "CPU load: $workers workers on $(nproc) cores"

failed=0
for run in 1 2 3; do
  echo "=== under load: run $run of 3"
  if ctest --output-on-failure -j"$(nproc)"; then
    echo "=== run $run of 3 passed"
  else
    echo "=== run $run of 3 FAILED"
    failed=$((failed + 1))
  fi
done
stop_load
echo "=== under load: $((3 - failed)) of 3 runs passed"
[ "$failed" -eq 0 ]
