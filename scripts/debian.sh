#!/usr/bin/env bash
# Builds the Debian packages from a clean copy of the tree and checks them as a user gets them:
#  1. the source package and the binary packages (dpkg-buildpackage -us -uc -b), built once with
#     the test suites run, as a buildd builds, and once more in another place without them,
#     which must give identical packages;
#  2. lintian with its info, pedantic and experimental tags (-I --pedantic -E) on every package
#     and the source: any tag fails but the long lines of the fuzz corpus's seeds;
#  3. the packages installed with apt on this machine: where their files lie, then the
#     package's autopkgtest (debian/tests) against them: examples/ built against /usr with
#     CMake and with pkg-config and run against the installed simulator, the installed host's
#     screenshot of it, orvconfig-cli, the exit statuses, the version header;
#  4. purged again: nothing of ours may be left.
# Needs root (or sudo) for the installation; meant for CI and a scratch machine.
#   KEEP=1          keep the work folder and print where it is
#   DEB_ONCE=1      build once (with the tests), without the second build that checks reproducibility
#   DEB_JOBS=N      parallel jobs of the builds and their tests (default: nproc)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
packages=(liborvconfig1 liborvconfig-dev orvconfig-tools orv-recorder-sim)
installed=0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
purge() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >"$work/purge.log" 2>&1; }
cleanup()
{
  [ "$installed" = 1 ] && { purge || cat "$work/purge.log"; }
  if [ "${KEEP:-0}" = 1 ]; then echo "work folder: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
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
  local dir=$1 options=$2
  copy_tree "$dir/orvconfig"
  (cd "$dir/orvconfig" && dpkg-source -b . >"$dir/source.log" 2>&1) || { cat "$dir/source.log"; fail "dpkg-source"; }
  (cd "$dir/orvconfig" && DEB_BUILD_OPTIONS="$options parallel=${DEB_JOBS:-$(nproc)}" dpkg-buildpackage -us -uc -b >"$dir/build.log" 2>&1) \
    || { grep -E -B2 -A30 '(FAIL!|Failed|\*\*\*Failed|tests failed)' "$dir/build.log" | head -150 || true
         tail -50 "$dir/build.log"
         fail "dpkg-buildpackage in $dir"; }
  # dpkg-shlibdeps finds every library's dependency information, the private one's included.
  ! grep -E '^dpkg-(shlibdeps|gensymbols): warning' "$dir/build.log" || fail "warnings in $dir/build.log"
}

start=$(date +%s)
echo "== dpkg-buildpackage with the tests run"
build_packages "$work/a" ""
grep -E '^[0-9]+% tests passed' "$work/a/build.log" || fail "the build ran no tests"
echo "built and tested in $(( $(date +%s) - start )) s"
if [ "${DEB_ONCE:-0}" != 1 ]; then
  echo "== a second build in another folder, without the tests, gives the same packages"
  build_packages "$work/b/deeper" nocheck
  differ=()
  for deb in "$work"/a/*.deb; do
    other="$work/b/deeper/$(basename "$deb")"
    [ -f "$other" ] || fail "the second build made no $(basename "$deb")"
    cmp -s "$deb" "$other" || differ+=("$(basename "$deb")")
  done
  [ ${#differ[@]} -eq 0 ] || fail "differ between two builds: ${differ[*]}"
  echo "identical: $(cd "$work/a" && ls ./*.deb | wc -l) packages"
fi

echo "== lintian -I --pedantic -E"
lintian -I --pedantic -E --fail-on error,warning --tag-display-limit 0 \
  "$work"/a/orvconfig_*.dsc "$work"/a/orvconfig_*_*.changes >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log"; fail "lintian"; }
# The fuzz corpus's seeds are inputs, not text: their long lines are what they test.
tags=$(grep -E '^[EWIPX]: ' "$work/lintian.log" \
  | grep -v -E '^[IPX]: orvconfig source: very-long-line-length-in-source-file [^[]+\[fuzz/corpus/' || true)
[ -z "$tags" ] || { cat "$work/lintian.log"; fail "lintian: $tags"; }
echo "lintian: $(grep -c -E 'very-long-line-length-in-source-file .*fuzz/corpus/' "$work/lintian.log" || true) long lines in the fuzz corpus, nothing else"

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
for f in "$libdir/liborvconfig.so.1" "$libdir/orvconfig1/libkvnetsdk.so.1" /usr/share/orvconfig1/Resources/Images/arrowTop.png \
         /usr/libexec/orvconfig/Resources/Images/arrowTop.png /usr/include/orvconfig/OrvConfigVersion.h \
         "$libdir/cmake/OrvConfig/OrvConfigConfig.cmake" "$libdir/pkgconfig/orvconfig.pc" /usr/bin/orvconfig-host \
         /usr/bin/orvconfig-cli /usr/bin/orv-recorder-sim /usr/share/orvconfig/profiles/local8.json \
         /usr/share/man/man3/OrvConfig.3.gz /usr/share/man/man5/orvconfig-settings.5.gz; do
  [ -e "$f" ] || fail "not installed: $f"
done
if [ -e "$libdir/libkvnetsdk.so" ] || [ -e "$libdir/orvconfig1/libkvnetsdk.so" ]; then fail "the device library is public"; fi
readelf -d /usr/libexec/orvconfig/orvconfig-host | grep -q -E 'R(UN)?PATH' && fail "orvconfig-host has a run path"
# shellcheck disable=SC2016
readelf -d "$libdir/liborvconfig.so.1" | grep -qF '[$ORIGIN/orvconfig1]' || fail "liborvconfig.so.1 does not find its device library"
grep -q kvnetsdk "$libdir"/cmake/OrvConfig/*.cmake && fail "the CMake package names the device library"
# liborvconfig-dev is Multi-Arch: same, so its man page may not differ between architectures.
zcat /usr/share/man/man3/OrvConfig.3.gz | grep -qF "$multiarch" && fail "OrvConfig(3) names the architecture $multiarch"
grep -q '^shlibs:Depends=.*liborvconfig1 (>= ' "$work/a/orvconfig/debian/orvconfig-tools.substvars" \
  || fail "dpkg-shlibdeps gave orvconfig-tools no versioned dependency on liborvconfig1"
cflags=$(pkg-config --cflags orvconfig)
grep -q -- '-I/usr/include\( \|$\)' <<<"$cflags " && fail "pkg-config --cflags prints -I/usr/include: $cflags"
[ "$(PKG_CONFIG_SYSROOT_DIR=/opt/root pkg-config --variable=libdir orvconfig)" = "/opt/root$libdir" ] \
  || fail "pkg-config's libdir does not follow PKG_CONFIG_SYSROOT_DIR"

echo "== autopkgtest against the installed packages"
$sudo autopkgtest --output-dir "$work/autopkgtest" "${debs[@]}" "$work/a/orvconfig/" -- null >"$work/autopkgtest.log" 2>&1 \
  || { cat "$work/autopkgtest.log"; fail "autopkgtest"; }
grep -E '^installed +PASS' "$work/autopkgtest.log" || { cat "$work/autopkgtest.log"; fail "autopkgtest ran no test"; }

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
