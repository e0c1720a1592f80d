#!/usr/bin/env bash
# Compares the ABI of a built liborvconfig.so.1 with the baseline kept in abi/ (abigail-tools,
# as the symbols file sees only removals): a removed or changed function, or a change of what a
# host sees of OrvConfig (its size and members), fails; an added function is only reported, and
# the baseline should then be written anew.
#   scripts/abi.sh [LIBRARY]            default: BUILD_DIR/bin/liborvconfig.so.1 (BUILD_DIR: build)
#   scripts/abi.sh --update [LIBRARY]   writes the baseline from LIBRARY
# The library needs its debugging information (a RelWithDebInfo or Debug build).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
update=0
if [ "${1:-}" = --update ]; then update=1; shift; fi
lib=${1:-${BUILD_DIR:-$top/build}/bin/liborvconfig.so.1}
baseline=$top/abi/liborvconfig.so.1.abi
[ -f "$lib" ] || { echo "abi.sh: no library $lib" >&2; exit 2; }
command -v abidw >/dev/null || bash "$top/scripts/deps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Only what the public header defines is the ABI: OrvConfig's layout and members. Everything
# else (the console behind OrvConfig's pointer among it) is dropped from the dump. The header
# is named by every path the build compiled it through (its layer folders link to console/).
headers=(--header-file "$top/console/OrvConfig.h")
layers=$(dirname "$(dirname "$lib")")/layers
if [ -d "$layers" ]; then
  while IFS= read -r h; do headers+=(--header-file "$h"); done < <(find -L "$layers" -name OrvConfig.h)
fi
abidw "${headers[@]}" --drop-private-types --drop-undefined-syms --no-corpus-path --no-show-locs --no-comp-dir-path \
  --out-file "$work/current.abi" "$lib"
grep -q "<class-decl name='OrvConfig' size-in-bits=" "$work/current.abi" \
  || { echo "abi.sh: the dump of $lib holds no OrvConfig from console/OrvConfig.h" >&2; exit 1; }
# Source paths are written relative to the tree, so the baseline does not depend on where it
# was built.
sed -i "s|path='$top/|path='|g" "$work/current.abi"
if [ "$update" = 1 ]; then
  cp "$work/current.abi" "$baseline"
  echo "abi.sh: baseline written from $lib"
  exit 0
fi

# Added functions are left out: what a host built against the baseline uses must stay as it
# was. abidiff's status: bit 1 an error, 2 a usage error, 4 an ABI change, 8 an incompatible one.
status=0
abidiff --no-added-syms "$baseline" "$work/current.abi" >"$work/report" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/report"
  echo "abi.sh: $lib changes the ABI of abi/liborvconfig.so.1.abi (abidiff status $status)" >&2
  exit 1
fi
added=$(abidiff "$baseline" "$work/current.abi" | sed -n 's/^Functions changes summary: .*, \([0-9]*\) Added.*/\1/p' || true)
if [ "${added:-0}" != 0 ]; then
  echo "abi.sh: $added functions added; write the baseline anew with scripts/abi.sh --update"
fi
echo "abi.sh: liborvconfig.so.1 keeps the ABI of its baseline"
