#!/usr/bin/env bash
# Proves the installed tree and the Debian packages work from outside the source tree:
#  1. installs a built tree into a temporary prefix (nothing outside it), and into a read-only
#     one (must fail with CMake's message);
#  2. builds examples/ against the prefix with find_package and with pkg-config, and runs it
#     against the installed simulator;
#  3. builds the .deb packages with CPack (for systems without debhelper; scripts/debian.sh
#     builds and checks the Debian packages as Debian builds them), checks their dependencies and contents, unpacks
#     them into a scratch root and runs the programs from there (help, man pages, a screenshot
#     of the installed host in German, which must show the installed tree arrows).
#   BUILD_DIR=...   an already configured build tree (default: build); it is brought up to date
#   KEEP=1          keep the work folder and print where it is
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD_DIR:-$top/build}" && pwd)
work=$(mktemp -d)
sim_pid=""
cleanup()
{
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  if [ "${KEEP:-0}" = 1 ]; then echo "work folder: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
# shellcheck source=scripts/installed-sim.sh
source "$top/scripts/installed-sim.sh"
fail() { echo "package check FAILED: $*" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
bash "$top/scripts/deps.sh"

cmake --build "$build" -j"$(nproc)" >/dev/null

echo "== install into a temporary prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
outside=$(grep -v "^$prefix/" "$build/install_manifest.txt" || true)
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
for f in lib/liborvconfig.so.1 lib/orvconfig1/libkvnetsdk.so.1 include/orvconfig/OrvConfig.h include/orvconfig/OrvConfigVersion.h \
         lib/cmake/OrvConfig/OrvConfigConfig.cmake lib/cmake/OrvConfig/OrvConfigConfigVersion.cmake \
         lib/pkgconfig/orvconfig.pc bin/orvconfig-host bin/orv-recorder-sim bin/orvconfig-cli \
         libexec/orvconfig/Resources/Images/arrowTop.png libexec/orvconfig/Resources/Images/arrowBottom.png \
         share/orvconfig/profiles/local8.json share/man/man1/orvconfig-host.1.gz share/man/man1/orv-recorder-sim.1.gz; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
soname=$(objdump -p "$prefix/lib/liborvconfig.so.1" | awk '/SONAME/ {print $2}')
[ "$soname" = liborvconfig.so.1 ] || fail "SONAME is $soname"

echo "== a prefix without write access"
readonly_dir=$work/readonly
mkdir -p "$readonly_dir"
chmod 555 "$readonly_dir"
chmod 755 "$work"
as_user=()
readonly_prefix=$readonly_dir/usr
if [ "$(id -u)" -eq 0 ]; then
  # root writes anywhere: the attempt runs as nobody, when nobody can read the build tree;
  # otherwise the prefix lies below a plain file, which nobody can make a folder in.
  if setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$build/cmake_install.cmake" 2>/dev/null; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  else
    chmod 755 "$readonly_dir"
    : >"$readonly_dir/file"
    readonly_prefix=$readonly_dir/file/usr
  fi
fi
if "${as_user[@]}" cmake --install "$build" --prefix "$readonly_prefix" >"$work/readonly.log" 2>&1; then
  fail "installing into a read-only prefix succeeded"
fi
grep -q "CMake Error" "$work/readonly.log" && grep -q "$readonly_prefix" "$work/readonly.log" \
  || { cat "$work/readonly.log"; fail "no CMake error naming the read-only prefix"; }
[ -z "$(ls -A "$readonly_dir" | grep -vx file)" ] || fail "something was written beside the read-only prefix"

echo "== the example, built with find_package(OrvConfig)"
cmake -S "$top/examples" -B "$work/example" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >"$work/example.log"
cmake --build "$work/example" -j"$(nproc)" >>"$work/example.log"
[ -f "$work/example/Resources/Images/arrowTop.png" ] || fail "the example's Resources folder was not copied"

echo "== the example, compiled with pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ -d "$(pkg-config --variable=resourcesdir orvconfig)/Images" ] || fail "pkg-config resourcesdir is wrong"
# shellcheck disable=SC2046
c++ -std=c++17 -fPIC -o "$work/example-pc" "$top/examples/main.cpp" $(pkg-config --cflags --libs orvconfig) \
  -Wl,-rpath,"$(pkg-config --variable=libdir orvconfig)"
cp -r "$(pkg-config --variable=resourcesdir orvconfig)" "$work/Resources"

echo "== the example against the installed simulator"
start_installed_sim "$prefix/bin/orv-recorder-sim" "$prefix/share/orvconfig/profiles/local8.json" "$work"
run_examples "$work/example/orvconfig-example" "$work/example-pc"
stop_installed_sim

echo "== Debian packages"
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
runtime_deb=$(ls "$work"/deb/orvconfig_*.deb)
dev_deb=$(ls "$work"/deb/orvconfig-dev_*.deb)
depends=$(dpkg-deb -f "$runtime_deb" Depends)
echo "orvconfig depends on: $depends"
for lib in libqt5core5a libqt5gui5 libqt5widgets5 libqt5xml5 libqt5network5 libssl3 libc6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "orvconfig does not depend on $lib"
done
grep -q "orvconfig (= " <<<"$(dpkg-deb -f "$dev_deb" Depends)" || fail "orvconfig-dev does not depend on orvconfig"
dpkg-deb -c "$runtime_deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/runtime.list"
dpkg-deb -c "$dev_deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/dev.list"
for f in /usr/lib/liborvconfig.so.1 /usr/lib/liborvconfig.so.1.0.0 /usr/lib/orvconfig1/libkvnetsdk.so.1 \
         /usr/libexec/orvconfig/orvconfig-host /usr/libexec/orvconfig/Resources /usr/bin/orvconfig-host \
         /usr/bin/orv-recorder-sim /usr/bin/orvconfig-cli /usr/share/orvconfig1/Resources/Images/arrowTop.png \
         /usr/share/man/man1/orvconfig-cli.1.gz \
         /usr/share/man/man1/orvconfig-host.1.gz /usr/share/man/man1/orv-recorder-sim.1.gz; do
  grep -qx "$f" "$work/runtime.list" || fail "orvconfig lacks $f"
done
for f in /usr/include/orvconfig/OrvConfig.h /usr/lib/liborvconfig.so /usr/lib/cmake/OrvConfig/OrvConfigConfig.cmake \
         /usr/lib/pkgconfig/orvconfig.pc; do
  grep -qx "$f" "$work/dev.list" || fail "orvconfig-dev lacks $f"
done
if grep -q '/usr/include\|/cmake/\|pkgconfig' "$work/runtime.list"; then fail "development files in orvconfig"; fi

echo "== the packages unpacked into a scratch root"
root=$work/root
dpkg -x "$runtime_deb" "$root"
dpkg -x "$dev_deb" "$root"
for program in orv-recorder-sim orvconfig-host orvconfig-cli; do
  help=$("$root/usr/bin/$program" --help)
  if [ "$program" != orvconfig-cli ]; then
    "$root/usr/bin/$program" --version | grep -q "1\.0" || fail "$program --version"
  fi
  options=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
  page_options=$(zcat "$root/usr/share/man/man1/$program.1.gz" | sed 's/\\-/-/g' | grep -o -- '--[a-z][a-z-]*' | sort -u)
  missing=$(comm -23 <(echo "$options") <(echo "$page_options"))
  [ -z "$missing" ] || fail "the man page of $program lacks $missing"
  unknown=$(comm -13 <(echo "$options") <(echo "$page_options"))
  [ -z "$unknown" ] || fail "the man page of $program names options --help does not have: $unknown"
done
"$root/usr/bin/orvconfig-host" --demo --lang de --screenshot "$work/installed.png" 2>"$work/host.log" \
  || { cat "$work/host.log"; fail "the installed host's screenshot"; }
# Without the images the tree arrows are missing: the installed host must have read them.
mv "$root/usr/share/orvconfig1/Resources" "$root/usr/share/orvconfig1/Resources.away"
"$root/usr/bin/orvconfig-host" --demo --lang de --screenshot "$work/no-arrows.png" 2>>"$work/host.log"
mv "$root/usr/share/orvconfig1/Resources.away" "$root/usr/share/orvconfig1/Resources"
cmp -s "$work/installed.png" "$work/no-arrows.png" && fail "the installed host did not read its tree arrows"
"$root/usr/bin/orvconfig-host" --demo --lang fr --screenshot "$work/fallback.png" 2>"$work/fallback.log"
[ "$(grep -c . "$work/fallback.log" | tr -d ' ')" -ge 1 ] && grep -q "English" "$work/fallback.log" \
  || fail "no note for a language without translation"
[ "$(grep -c "translation" "$work/fallback.log")" -eq 1 ] || fail "more than one line about the language"
ls -l "$runtime_deb" "$dev_deb" | awk '{print $5, $9}'
echo "package check passed"
