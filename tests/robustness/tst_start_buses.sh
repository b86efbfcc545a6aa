#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The start beside a D-Bus bus that does not answer: one that takes the
# connection and says nothing, one whose backlog is full so that it takes
# none, one silent once the handshake is done. Each, as the session bus or
# as the accessibility bus, costs the screen reader and says so in one line;
# the window opens all the same, within 20 s.
#
#   tst_start_buses.sh PROGRAM
set -uo pipefail

here=$(realpath "$(dirname "$0")")
# shellcheck source=../support/start_rows.sh
source "$here/../support/start_rows.sh"
start_rows_begin "$1"
trap start_rows_end EXIT

start_x_server || exit 1
for mode in silent full authenticated; do
    bus=$START_ROWS_WORK/bus-$mode
    start_fake "$bus" "$mode"
    for variable in DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS; do
        expect_window "$variable a bus that is $mode" --says "the screen reader cannot be reached" \
            DISPLAY="$DISPLAY" "$variable=unix:path=$bus" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    done
done
stop_fakes

report_checks "start: buses"
