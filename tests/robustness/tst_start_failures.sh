#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The start where a part of Qt fails on its way: an input method that
# crashes or ends in a fatal message as it loads, a library of the X
# platform plugin that does not load, Qt told to abort at its first warning,
# the X server gone in the middle of the start, a Wayland compositor that
# hangs up. A crash stays a crash, with its signal; a fatal message, or what
# Qt says just before it ends the process itself, is the one line, with
# status 1; no thread of the program's is left to abort the process.
#
#   tst_start_failures.sh PROGRAM PLUGIN_FOLDER
#
# PLUGIN_FOLDER holds platforminputcontexts/ with the broken input method of
# tests/support/broken_input_method.cpp.
set -uo pipefail

here=$(realpath "$(dirname "$0")")
# shellcheck source=../support/start_rows.sh
source "$here/../support/start_rows.sh"
start_rows_begin "$1"
plugins=$(realpath "$2")
trap start_rows_end EXIT
work=$START_ROWS_WORK

start_x_server || exit 1
x=(DISPLAY="$DISPLAY")

broken_input_method=("${x[@]}" QT_PLUGIN_PATH="$plugins" QT_IM_MODULE=broken)
expect_crash "an input method that crashes as it loads" SEGV "${broken_input_method[@]}" \
    KORVESSA_BROKEN_INPUT_METHOD=crash
expect_refusal "an input method that ends in a fatal message" \
    "Korvessa: broken input method: cannot find its dictionary" "${broken_input_method[@]}" \
    KORVESSA_BROKEN_INPUT_METHOD=fatal

# A library of the X platform plugin that does not load: the line says what
# Qt says of it; asked to say how it loads its plugins, Qt names the library
# and the loader's reason, in the session's language, and so does the line.
mkdir "$work/broken-libraries"
: >"$work/broken-libraries/libxcb-icccm.so.4"
broken_library=("${x[@]}" LD_LIBRARY_PATH="$work/broken-libraries")
expect_refusal "a library of the X platform plugin empty" \
    "the platform \"xcb\" cannot be started: Could not load the Qt platform plugin \"xcb\"" "${broken_library[@]}"
expect_refusal "a library of the X platform plugin empty, QT_DEBUG_PLUGINS=1" \
    "the Qt platform plugin \"xcb\" cannot be loaded: " "${broken_library[@]}" QT_DEBUG_PLUGINS=1
grep -qF "$work/broken-libraries/libxcb-icccm.so.4: " "$START_ROWS_WORK/stderr" ||
    fail "a library of the X platform plugin empty, QT_DEBUG_PLUGINS=1: the library is not named: $(said)"

# Told to abort at its first warning, about the runtime folder: the warning
# is written, then Qt aborts as asked.
mkdir -m 777 "$work/open-runtime"
expect_crash "QT_FATAL_WARNINGS, a runtime folder Qt warns about" ABRT "${x[@]}" \
    XDG_RUNTIME_DIR="$work/open-runtime" QT_FATAL_WARNINGS=1
((START_ROWS_SANITIZED)) || grep -q "wrong permissions on runtime directory" "$START_ROWS_WORK/stderr" ||
    fail "QT_FATAL_WARNINGS: the warning was not written: $(said)"

# A compositor that answers the program's look, then hangs up on Qt: what
# Qt 6.4 says before it ends the process itself is the line.
start_fake "$work/runtime/wayland-hang-up" hang-up
expect_refusal "a Wayland compositor that hangs up during the start" "Korvessa: The Wayland connection broke" \
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-hang-up
stop_fakes
stop_x_session

# The X server killed at moments through the start: Qt or Xlib end the
# process with exit(1), or it crashes; no thread of the program's aborts it
# as the process ends ("terminate called without an active exception").
for delay in 0.01 0.02 0.03 0.04 0.05 0.06 0.07 0.08; do
    start_x_server || exit 1
    start_row DISPLAY="$DISPLAY"
    sleep "$delay"  # the moment is the row's point: Xvfb goes this far into the start
    kill "$X_SESSION_XVFB"
    wait_for 20 "the X server gone $delay s into the start: the program to end" ended "$pid"
    end_row "the X server gone $delay s into the start" --core
    grep -q 'terminate called' "$START_ROWS_WORK/stderr" || ((status == 134)) &&
        fail "the X server gone $delay s into the start: aborted, status $status: $(said)"
    stop_x_session
done

report_checks "start: failures"
