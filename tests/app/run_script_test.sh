#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs ./run --headless from another directory, with a relative bus file and the runner's
# --screenshot=FILE form, abbreviated (it wins over ./run's default): both paths are the
# caller's, as a shell user means them; a rip's sheet by --cue, and the README's report
# example after it. Then ./run with
# display variables that no server answers: one line says so and the run goes headless.
# usage: run_script_test.sh SOURCE_DIR BIN_DIR
set -eu

source_dir=$(cd "$1" && pwd)
bin_dir=$(cd "$2" && pwd)
# ./run builds and starts the default preset's programs; other builds are not its business.
[ "$bin_dir" = "$source_dir/build/default/bin" ] || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $1"
    exit 1
}

mkdir "$work/discs"
cp "$source_dir/samples/empty-tray.json" "$work/discs/tray.json"
cd "$work"
# The empty tray fails the reads: exit status 5, the boxes and the screenshot all the same.
status=0
output=$(env -u DISPLAY -u WAYLAND_DISPLAY ASPISHIM_BUS=discs/tray.json \
    "$source_dir/run" --headless --scr=shot.png 2>"$work/errors") || status=$?
[ "$status" -eq 5 ] || fail "./run exited $status, not 5: $(cat "$work/errors")"
echo "$output" | grep -qx 'Text9: No CD-TEXT available on this disc...' ||
    fail "the relative bus file was not the one read: $output $(cat "$work/errors")"
[ -s "$work/shot.png" ] || fail "no screenshot in the caller's directory: $(cat "$work/errors")"
grep -qx 'tocinfo-headless: screenshot written to shot.png' "$work/errors" ||
    fail "the screenshot went elsewhere: $(cat "$work/errors")"
echo "ok: ./run takes the caller's relative paths"

# A rip's sheet by a relative name: the caller's, and no word of the demo bus.
mkdir "$work/rip"
cp "$source_dir"/samples/demo-rip* "$work/rip/"
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u ASPISHIM_BUS "$source_dir/run" --headless \
    --cue rip/demo-rip.cue 2>"$work/errors") || fail "./run --cue failed: $(cat "$work/errors")"
echo "$output" | grep -qx 'Text2: TOC:  150 8587 15500 26062' ||
    fail "./run --cue did not read the caller's sheet: $output $(cat "$work/errors")"
! grep -q '^run: ' "$work/errors" || fail "./run --cue spoke of the demo: $(cat "$work/errors")"
echo "ok: ./run --cue reads the caller's sheet"

# The README's first report example, as a reader types it in the checkout after ./run.
example=$(grep -o 'ASPISHIM_BUS=[^`]*/tocinfo-report[^`]*' "$source_dir/README.md" | head -n 1)
[ -n "$example" ] || fail "the README shows no report example"
# shellcheck disable=SC2086 # the example's words
(cd "$source_dir" && env $example) >"$work/report" 2>"$work/errors" ||
    fail "the README's report example failed: $example: $(cat "$work/errors")"
grep -q '^Drive 0:3:0$' "$work/report" || fail "the README's report example showed no drive"
echo "ok: the README's report example runs"

# A display number with no server, its socket or its lock; a Wayland socket left behind by a
# compositor that has gone, which exists but refuses connections.
number=90
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
    number=$((number + 1))
done
mkdir -m 700 "$work/runtime"
perl -MSocket -e 'socket(my $s, AF_UNIX, SOCK_STREAM, 0) or die; bind($s, pack_sockaddr_un(shift))' \
    "$work/runtime/wayland-gone"
[ -S "$work/runtime/wayland-gone" ] || fail "no stale Wayland socket to test with"
for case in "DISPLAY=:$number" "WAYLAND_DISPLAY=wayland-gone" \
    "WAYLAND_DISPLAY=wayland-gone or DISPLAY=unix:$number.0"; do
    case $case in
        *" or "*) x=${case#* or DISPLAY=}; wayland=wayland-gone ;;
        DISPLAY=*) x=${case#DISPLAY=}; wayland= ;;
        *) x=; wayland=${case#WAYLAND_DISPLAY=} ;;
    esac
    status=0
    output=$(env -u QT_QPA_PLATFORM DISPLAY="$x" WAYLAND_DISPLAY="$wayland" \
        XDG_RUNTIME_DIR="$work/runtime" ASPISHIM_BUS=discs/tray.json \
        "$source_dir/run" --screenshot=shot.png 2>"$work/errors") || status=$?
    [ "$status" -eq 5 ] || fail "./run with $case exited $status, not 5: $(cat "$work/errors")"
    echo "$output" | grep -qx 'Text9: No CD-TEXT available on this disc...' ||
        fail "./run with $case did not run headless: $output $(cat "$work/errors")"
    [ "$(grep -c '^run: ' "$work/errors")" -eq 1 ] &&
        grep -qxF "run: no display server answers at $case; running headless" "$work/errors" ||
        fail "./run with $case did not say so in one line: $(cat "$work/errors")"
done
echo "ok: ./run goes headless when no display server answers, and says so"
