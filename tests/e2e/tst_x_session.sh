#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The X session library itself: a server that cannot start fails the start at
# once, naming it; a session that starts leaves its caller's traps, shell
# options and working folder as they were, and stops whole.
#
#   tst_x_session.sh
set -uo pipefail

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An Xvfb that cannot open its screen, first on the PATH.
mkdir "$work/broken"
printf '#!/bin/sh\necho "cannot open the screen" >&2\nexit 3\n' >"$work/broken/Xvfb"
chmod +x "$work/broken/Xvfb"
if PATH="$work/broken:$PATH" start_x_session 2>"$work/broken.stderr"; then
    fail "start_x_session succeeded with an Xvfb that exits"
    stop_x_session
fi
said=$(cat "$work/broken.stderr")
[[ "$said" == "x_session: Xvfb did not start: it ended with status 3; it said: cannot open the screen" ]] ||
    fail "with an Xvfb that exits, stderr says: $said"
[[ -z "$X_SESSION_XVFB$X_SESSION_DIR" ]] || fail "a failed start leaves $X_SESSION_XVFB $X_SESSION_DIR behind"

# A real session, started from a caller with a trap and options of its own.
set -e
trap 'echo from the caller' USR1
before="$(trap -p) $- $(shopt -p) $PWD"
export WAYLAND_DISPLAY=wayland-of-the-caller
start_x_session || fail "start_x_session did not start"
[[ -z "${WAYLAND_DISPLAY:-}" ]] || fail "start_x_session left WAYLAND_DISPLAY=$WAYLAND_DISPLAY, where Qt would open the windows"
[[ "$(trap -p) $- $(shopt -p) $PWD" == "$before" ]] || fail "start_x_session changed its caller's traps, options or folder"
xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null || fail "no window manager on $DISPLAY"
server=$X_SESSION_XVFB
stop_x_session
[[ "$(trap -p) $- $(shopt -p) $PWD" == "$before" ]] || fail "stop_x_session changed its caller's traps, options or folder"
kill -0 "$server" 2>/dev/null && fail "the X server is still running after stop_x_session"
set +e

# A wait gives up as soon as the process it waits on ends, and names what it waited for.
sleep 0 &
if wait_for --while $! 20 "a thing that never comes" false 2>"$work/wait.stderr"; then
    fail "wait_for succeeded on a probe that always fails"
fi
grep -q "gave up waiting for a thing that never comes: process $! ended" "$work/wait.stderr" ||
    fail "wait_for says: $(cat "$work/wait.stderr")"

report_checks "x session"
