#!/usr/bin/env bash
# Builds the Debian packages from a clean copy of the tree and checks them as a user gets them:
#  1. the source package and the binary packages (dpkg-buildpackage -us -uc -b, tests left to
#     scripts/test.sh), built twice in two places, which must give identical packages;
#  2. lintian --pedantic on every package and the source: any error or warning fails;
#  3. the packages installed with apt on this machine: examples/ built against /usr with CMake
#     and with pkg-config and run against the installed simulator, the installed host's
#     screenshot of it, the version header;
#  4. purged again: nothing of ours may be left.
# Needs root (or sudo) for the installation; meant for CI and a scratch machine.
#   KEEP=1          keep the work folder and print where it is
#   DEB_ONCE=1      build once, without the second build that checks reproducibility
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
packages=(liborvconfig1 liborvconfig-dev orvconfig-tools orv-recorder-sim)
sim_pid=""
installed=0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
purge() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >"$work/purge.log" 2>&1; }
cleanup()
{
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  [ "$installed" = 1 ] && { purge || cat "$work/purge.log"; }
  if [ "${KEEP:-0}" = 1 ]; then echo "work folder: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
# shellcheck source=scripts/installed-sim.sh
source "$top/scripts/installed-sim.sh"
fail() { echo "debian check FAILED: $*" >&2; exit 1; }
bash "$top/scripts/deps.sh"
export QT_QPA_PLATFORM=offscreen

# The tracked files as they are now (changes not yet committed included), nothing built.
copy_tree()
{
  mkdir -p "$1"
  (cd "$top" && git ls-files -z --cached --others --exclude-standard | grep -zv '^build' \
     | xargs -0 -I{} sh -c 'test -e "{}" && printf "%s\0" "{}"' | tar --null -T - -cf -) | tar -C "$1" -xf -
}

build_packages()
{
  local dir=$1
  copy_tree "$dir/orvconfig"
  (cd "$dir/orvconfig" && dpkg-source -b . >"$dir/source.log" 2>&1) || { cat "$dir/source.log"; fail "dpkg-source"; }
  (cd "$dir/orvconfig" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc -b >"$dir/build.log" 2>&1) \
    || { tail -50 "$dir/build.log"; fail "dpkg-buildpackage in $dir"; }
}

start=$(date +%s)
echo "== dpkg-buildpackage"
build_packages "$work/a"
echo "built in $(( $(date +%s) - start )) s"
if [ "${DEB_ONCE:-0}" != 1 ]; then
  echo "== a second build in another folder gives the same packages"
  build_packages "$work/b/deeper"
  differ=()
  for deb in "$work"/a/*.deb; do
    other="$work/b/deeper/$(basename "$deb")"
    [ -f "$other" ] || fail "the second build made no $(basename "$deb")"
    cmp -s "$deb" "$other" || differ+=("$(basename "$deb")")
  done
  [ ${#differ[@]} -eq 0 ] || fail "differ between two builds: ${differ[*]}"
  echo "identical: $(cd "$work/a" && ls ./*.deb | wc -l) packages"
fi

echo "== lintian --pedantic"
lintian --pedantic --fail-on error,warning --tag-display-limit 0 \
  "$work"/a/orvconfig_*.dsc "$work"/a/orvconfig_*_*.changes >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log"; fail "lintian"; }
grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings"
sed -n 's/^\([IPX]\): /lintian \1: /p' "$work/lintian.log"

debs=()
for p in "${packages[@]}"; do debs+=("$(ls "$work"/a/"${p}"_*.deb)"); done
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && fail "$p is installed already"
done
echo "== apt-get install of the four packages"
installed=1
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${debs[@]}" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; fail "apt-get install"; }
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=/usr/lib/$multiarch
for f in "$libdir/liborvconfig.so.1" "$libdir/orvconfig/libkvnetsdk.so" /usr/include/orvconfig/OrvConfigVersion.h \
         "$libdir/cmake/OrvConfig/OrvConfigConfig.cmake" "$libdir/pkgconfig/orvconfig.pc" /usr/bin/orvconfig-host \
         /usr/bin/orvconfig-cli /usr/bin/orv-recorder-sim /usr/share/orvconfig/profiles/local8.json \
         /usr/share/man/man3/OrvConfig.3.gz /usr/share/man/man5/orvconfig-settings.5.gz; do
  [ -e "$f" ] || fail "not installed: $f"
done
[ ! -e "$libdir/libkvnetsdk.so" ] || fail "the device library is public"
grep -q kvnetsdk "$libdir"/cmake/OrvConfig/*.cmake && fail "the CMake package names the device library"
grep -q '^shlibs:Depends=.*liborvconfig1 (>= ' "$work/a/orvconfig/debian/orvconfig-tools.substvars" \
  || fail "dpkg-shlibdeps gave orvconfig-tools no versioned dependency on liborvconfig1"
cflags=$(pkg-config --cflags orvconfig)
grep -q -- '-I/usr/include\( \|$\)' <<<"$cflags " && fail "pkg-config --cflags prints -I/usr/include: $cflags"
[ "$(PKG_CONFIG_SYSROOT_DIR=/opt/root pkg-config --variable=libdir orvconfig)" = "/opt/root$libdir" ] \
  || fail "pkg-config's libdir does not follow PKG_CONFIG_SYSROOT_DIR"

echo "== exit statuses as the man pages give them"
for args in "--port abc" "--bogus" "--port" "--channel 0"; do
  # shellcheck disable=SC2086
  status=0; env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb orvconfig-host $args >/dev/null 2>"$work/status.log" || status=$?
  [ "$status" = 2 ] && grep -q '^orvconfig-host: ' "$work/status.log" \
    || { cat "$work/status.log"; fail "orvconfig-host $args without a display ended with $status"; }
done
for args in "--bogus" "--refuse-login 3" "--profile"; do
  # shellcheck disable=SC2086
  status=0; orv-recorder-sim $args >/dev/null 2>&1 </dev/null || status=$?
  [ "$status" = 2 ] || fail "orv-recorder-sim $args ended with $status"
done
codes() { grep -o '[0-9], [0-9, ]* or [0-9]' | head -1; }
help_codes=$(orv-recorder-sim --help | grep -A1 -- '--refuse-login' | tr '\n' ' ' | codes)
page_codes=$(zcat /usr/share/man/man1/orv-recorder-sim.1.gz | sed 's/\\-/-/g' | grep -A2 -- '--refuse-login' | tr '\n' ' ' | codes)
[ -n "$help_codes" ] && [ "$help_codes" = "$page_codes" ] \
  || fail "--refuse-login codes: --help says '$help_codes', the man page '$page_codes'"

echo "== examples/ against /usr: CMake and pkg-config"
cmake -S "$top/examples" -B "$work/example" -DCMAKE_BUILD_TYPE=Release >"$work/example.log" 2>&1 \
  && cmake --build "$work/example" -j"$(nproc)" >>"$work/example.log" 2>&1 || { cat "$work/example.log"; fail "CMake example"; }
# shellcheck disable=SC2046
c++ -std=c++17 -fPIC -o "$work/example-pc" "$top/examples/main.cpp" $(pkg-config --cflags --libs orvconfig) 2>"$work/pc.log" \
  || { cat "$work/pc.log"; fail "pkg-config example"; }
cp -r "$(pkg-config --variable=resourcesdir orvconfig)" "$work/Resources"
"$work/example-pc" --version | grep -qF "liborvconfig $(dpkg-query -W -f='${Version}' liborvconfig1)" \
  || fail "ORVCONFIG_VERSION_STRING is not the package version"

echo "== the installed programs against the installed simulator"
start_installed_sim orv-recorder-sim /usr/share/orvconfig/profiles/local8.json "$work"
run_examples "$work/example/orvconfig-example" "$work/example-pc"
ORV_PASSWORD=$password orvconfig-host --address 127.0.0.1 --port "$port" --user ci --screenshot - \
  >"$work/host.png" 2>"$work/host.log" || { cat "$work/host.log"; fail "the installed host's screenshot"; }
file "$work/host.png" | grep -q 'PNG image data' || fail "the host wrote no PNG to standard output"
ORV_PASSWORD=$password orvconfig-cli show --page version --address 127.0.0.1 --port "$port" --user ci >/dev/null \
  || fail "the installed orvconfig-cli"
stop_installed_sim

echo "== purge"
purge || { cat "$work/purge.log"; fail "apt-get purge"; }
installed=0
for p in "${packages[@]}"; do
  ! dpkg -s "$p" >/dev/null 2>&1 || fail "$p is still known to dpkg"
done
left=$(find /usr /etc /var/lib/dpkg/info \( -iname '*orvconfig*' -o -name '*orv-recorder-sim*' -o -name 'libkvnetsdk*' \) \
  2>/dev/null || true)
[ -z "$left" ] || fail "left after the purge: $left"
echo "debian check passed in $(( $(date +%s) - start )) s"
