#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
# qttools5-*: lupdate, lrelease and Qt5LinguistTools; dpkg-dev and file: CPack's DEB dependencies;
# pkgconf and jq: the package check; fonts-wqy-microhei: the Chinese console's text; debhelper
# lintian and autopkgtest: the Debian packages (their build dependencies, debian/control's
# Build-Depends, are among the ones above); abigail-tools: the library's ABI check; xvfb,
# dbus-x11, at-spi2-core and python3-pyatspi: the walk over AT-SPI (tests/atspi), the console
# read by a screen reader's own client; xdotool: the keys that walk presses on the real display.
packages=(build-essential cmake qtbase5-dev qtbase5-dev-tools libssl-dev qttools5-dev qttools5-dev-tools
          libqt5svg5 fonts-dejavu-core fonts-wqy-microhei dpkg-dev file pkgconf jq debhelper lintian
          autopkgtest abigail-tools xvfb dbus-x11 at-spi2-core python3-pyatspi
          xdotool)
if [ "${ORV_FUZZ:-0}" = 1 ]; then packages+=(clang libclang-rt-14-dev); fi
# stress-ng: the CPU load beside the suite of scripts/test.sh --under-load.
if [ "${ORV_LOAD:-0}" = 1 ]; then packages+=(stress-ng); fi
# ansible-core: the engine of the Ansible collection's tests under ansible/ and of bench/fleet;
# ansible-lint and what ansible-test sanity runs (scripts/ansible-checks.sh): pylint, yamllint,
# shellcheck, voluptuous, pycodestyle, PyYAML, Jinja2, packaging.
if [ "${ORV_ANSIBLE:-0}" = 1 ]; then
  packages+=(ansible-core ansible-lint pylint yamllint shellcheck python3-voluptuous python3-pycodestyle python3-yaml
             python3-jinja2 python3-packaging)
fi
# orca: the screen reader whose words for a save tests/atspi/orca_speaks.py checks.
if [ "${ORV_ORCA:-0}" = 1 ]; then packages+=(orca); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
