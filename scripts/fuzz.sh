#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one named (all when none is) for a
# bounded time, one after the other:
#   scripts/fuzz.sh [TARGET...]   targets: frame requests profile state page_version page_tcpip page_encode page_recordplan page_storage ...
#   FUZZ_SECONDS=...  how long each target runs (default 60)
#   FUZZ_RUNS=...     stop a target after this many inputs instead
# The working corpus of each target lives in the build directory, seeded from fuzz/corpus/;
# a finding stops the script with the input saved under BUILD_DIR/findings/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
ORV_FUZZ=1 bash "$top/scripts/deps.sh"
build=${BUILD_DIR:-$top/build-fuzz}
jobs=${FUZZ_BUILD_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/bin/fuzz_*; do targets+=("$(basename "$exe")"); done
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
summary=()
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  exe="$build/bin/fuzz_$name"
  [ -x "$exe" ] || { echo "fuzz.sh: no target $t" >&2; exit 2; }
  corpus="$build/corpus/$name"
  findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings"
  [ -d "$top/fuzz/corpus/$name" ] && cp -n "$top/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  args=(-max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 -artifact_prefix="$findings/")
  [ -n "${FUZZ_RUNS:-}" ] && args=(-runs="$FUZZ_RUNS" -print_final_stats=1 -artifact_prefix="$findings/")
  [ -f "$top/fuzz/$name.dict" ] && args+=(-dict="$top/fuzz/$name.dict")
  asan=$ASAN_OPTIONS
  case $name in
    frame) args+=(-max_len=70000) ;;
    # Right-sized blocks are made by the target itself; longer inputs only slow it down.
    requests) args+=(-max_len=8192) ;;
    # Widgets grow caches as they go, so a leak check would run after nearly every input
    # and slow a page target a hundredfold.
    page_*) args+=(-max_len=70000); asan=detect_leaks=0 ;;
    # Qt 5's JSON parser itself loses memory on some malformed documents, so memory grows
    # slowly over millions of inputs.
    profile|state) args+=(-max_len=16384 -rss_limit_mb=4096); asan=detect_leaks=0 ;;
    # Freed texts of ever longer inputs fill the sanitizer's quarantine: over a million
    # inputs that passes 2 GB, while without the quarantine the target stays near 100 MB.
    document) args+=(-max_len=16384 -rss_limit_mb=4096) ;;
    *) args+=(-max_len=16384) ;;
  esac
  log="$build/fuzz-$name.log"
  echo "== fuzz_$name"
  set +e
  ASAN_OPTIONS=$asan "$exe" "${args[@]}" "$corpus" >"$log" 2>&1
  status=$?
  set -e
  grep -E "^(#[0-9]+ +DONE|==[0-9]+==ERROR|SUMMARY|stat::)" "$log" || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$name: FINDING after ${runs:-?} inputs; see $log and $findings" >&2
    exit 1
  fi
  summary+=("fuzz_$name: ${runs:-?} inputs, no finding")
done
printf '%s\n' "${summary[@]}"
