#!/usr/bin/env bash
# Runs a command inside a desktop-like accessibility session of its own: an Xvfb display, a
# session bus and the AT-SPI bus with its registry, switched on as a desktop session does
# (org.a11y.Status.IsEnabled, and the AT_SPI_BUS atom the bus launcher puts on the root
# window). Exits 77 when such a session cannot be started here.
set -uo pipefail
skip() { echo "SKIP: $*" >&2; exit 77; }
# Debian's own interpreter: pyatspi is a Debian package, not in another python3 on the PATH.
python=${ORV_ATSPI_PYTHON:-/usr/bin/python3}
export ORV_ATSPI_PYTHON=$python
for tool in Xvfb dbus-daemon dbus-send "$python"; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh installs it)"
done
launcher=""
for l in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$l" ] && launcher=$l && break
done
[ -n "$launcher" ] || skip "at-spi2-core is not installed"
"$python" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"

work=$(mktemp -d)
pids=()
display=""
a11y_bus=""
cleanup() {
  local status=$?
  # The registry is started by the accessibility bus and outlives it unless told; the bus is
  # the launcher's child.
  if [ -n "$a11y_bus" ]; then
    registry=$(dbus-send --bus="$a11y_bus" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null | awk '{print $NF}')
    [ -n "$registry" ] && kill "$registry" 2>/dev/null
  fi
  for p in "${pids[@]}"; do
    for child in $(ps -o pid= --ppid "$p" 2>/dev/null); do kill "$child" 2>/dev/null; done
    kill "$p" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# A display number that no other session holds: Xvfb takes the first free one under its own lock
# and writes it to the descriptor, so two suites starting at once never share a display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 300); do
  [ -s "$work/display" ] && break
  kill -0 "${pids[-1]}" 2>/dev/null || break
  sleep 0.1
done
n=$(tr -dc '0-9' <"$work/display")
[ -n "$n" ] && [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "${pids[-1]}" 2>/dev/null && display=":$n"
[ -n "$display" ] || skip "no Xvfb display could be started"
export DISPLAY=$display

dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 >"$work/bus" 2>"$work/bus.log" \
  || skip "no session bus could be started"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus")
pids+=("$(sed -n 2p "$work/bus")")

"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
pids+=($!)
enabled=""
for _ in $(seq 1 100); do
  if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    enabled=1; break
  fi
  sleep 0.1
done
[ -n "$enabled" ] || skip "the AT-SPI bus did not start"
a11y_bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
  string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null \
  || skip "the AT-SPI bus cannot be switched on"
export QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
unset QT_QPA_PLATFORM
# A script runs with the interpreter that has pyatspi. Not exec'd: the display and the buses
# must be ended after it.
case "${1:-}" in
  *.py) "$python" "$@" ;;
  *) "$@" ;;
esac
