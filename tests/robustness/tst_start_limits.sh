#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The start with too little of what it takes: too few file descriptors,
# too little address space, no thread to spare, a scale that leaves nothing
# of the screen to draw on; and with stderr closed or a pipe nobody reads.
# The program says so in one line that names the cause, within 20 s, with
# status 1; where nothing is missing it shows its window.
#
#   tst_start_limits.sh PROGRAM
set -uo pipefail

here=$(realpath "$(dirname "$0")")
# shellcheck source=../support/start_rows.sh
source "$here/../support/start_rows.sh"
start_rows_begin "$1"
trap start_rows_end EXIT
work=$START_ROWS_WORK

start_x_server || exit 1
x=(DISPLAY="$DISPLAY")

# Qt takes QT_SCALE_FACTOR as it is.
for scale in 0 nan inf 1e9; do
    expect_refusal "QT_SCALE_FACTOR=$scale" "leaves nothing of the screen to draw on" "${x[@]}" QT_SCALE_FACTOR="$scale"
done
expect_window "QT_SCALE_FACTOR=2" --quiet "${x[@]}" QT_SCALE_FACTOR=2

# Under AddressSanitizer the shadow memory needs more address space than any
# small limit allows, and its own threads more descriptors.
if ((START_ROWS_SANITIZED)); then
    echo "too few descriptors, too little memory: not run, as the sanitizers need more of both" >&2
else
    for files in 4 6 7 63; do
        expect_refusal "$files descriptors" "it may open only $files files at once, and needs 64 to start" \
            --limit nofile="$files" "${x[@]}"
    done
    expect_window "64 descriptors" --limit nofile=64 "${x[@]}"
    for megabytes in 80 100; do
        expect_refusal "$megabytes MiB of address space" "no thread could be started to show the window" \
            --limit as=$((megabytes << 20)) "${x[@]}"
    done
fi

# No thread to spare: with one process allowed, the user's limit is reached
# by the program itself; with two, by the guard's own thread, and Qt's
# threads find none, with a session bus too. The limit does not bind root,
# so root runs the program as nobody, from a copy that nobody can reach.
as=()
bus_folder=$work
if ((EUID == 0)); then
    as=(--as nobody)
    chmod 711 "$work"
    bus_folder=$work/bus-for-nobody
    mkdir -m 755 "$bus_folder"
fi
dbus-daemon --session --address="unix:path=$bus_folder/bus" --nofork --print-address >"$work/bus.out" 2>&1 &
bus=$!
if wait_for --while $bus 10 "the session bus to start" grep -qs unix: "$work/bus.out"; then
    for processes in 1 2; do
        expect_refusal "no thread to spare, $processes process(es) allowed" "no thread could be started to show the window" \
            "${as[@]}" --limit nproc="$processes" "${x[@]}" DBUS_SESSION_BUS_ADDRESS="unix:path=$bus_folder/bus"
    done
else
    fail "the session bus did not start: $(cat "$work/bus.out")"
fi
kill $bus && wait $bus 2>/dev/null

# stderr that nobody reads: no SIGPIPE, the status as ever. The pipe is
# opened for reading and writing first, so that opening its write end does
# not wait for a reader; then that reader goes.
mkfifo "$work/pipe"
# shellcheck disable=SC2094
exec {unread}<>"$work/pipe" {broken}>"$work/pipe"
exec {unread}<&-
ends_with "stderr a pipe whose reader has gone" 1 --stderr "$broken" QT_QPA_PLATFORM=bogus
exec {broken}>&-
# A runtime folder that others may write to makes Qt warn on stderr; with
# stderr closed, the first socket opened would take its place.
mkdir -m 777 "$work/open-runtime"
expect_window "stderr closed, a display to show on" --stderr - "${x[@]}" XDG_RUNTIME_DIR="$work/open-runtime"

report_checks "start: limits"
