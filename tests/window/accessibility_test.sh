#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's accessible tree as a screen reader sees it: tocinfo on Xvfb with an AT-SPI bus
# of its own, read by accessibility_test.py through pyatspi.
# usage: accessibility_test.sh PROGRAM_DIR SOURCE_DIR
# Exits 77 when Xvfb, dbus-run-session, xdotool, the AT-SPI bus or pyatspi is missing.
set -u
program_dir=$1
source_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
skip() {
    echo "SKIP: $1"
    exit 77
}
for tool in xvfb-run dbus-run-session xdotool; do
    command -v "$tool" > /dev/null || skip "$tool is not installed"
done
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || skip "no AT-SPI bus launcher (at-spi2-core)"
/usr/bin/python3 -c 'import pyatspi' 2> /dev/null || skip "no pyatspi (python3-pyatspi)"

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
# Inside one private X server and one private session bus: the AT-SPI bus, the program with its
# accessibility bridge on, then the reader; the session's processes end with the session.
XDG_RUNTIME_DIR=$runtime ASPISHIM_BUS=$source_dir/samples/demo-bus.json \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0 \
    timeout 120 env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY \
    xvfb-run -a -s '-screen 0 1024x768x24' dbus-run-session -- sh -c '
        "$0" --launch-immediately > /dev/null 2>&1 &
        bus=$!
        "$1/tocinfo" > /dev/null 2>&1 &
        window=$!
        /usr/bin/python3 "$2/accessibility_test.py"
        status=$?
        kill "$window" "$bus" 2> /dev/null
        exit $status' "$launcher" "$program_dir" "$here"
