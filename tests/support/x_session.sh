# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# A private X session for the tests that drive a real window: Xvfb on a
# display of its own and, for start_x_session, the openbox window manager, so
# that windows are placed, framed, focused and closed (Alt+F4) as on a
# desktop. Source this file, then:
#
#   start_x_server [WRAPPER...]   Xvfb alone, started through WRAPPER if given
#                                 (such as taskset -c 1); exports DISPLAY
#                                 and unsets WAYLAND_DISPLAY. Its one screen
#                                 is 1280x1024x24, or X_SESSION_SCREEN.
#   start_x_session               Xvfb and openbox; exports DISPLAY
#   stop_x_session                stops whatever the two started; the caller
#                                 traps it: trap stop_x_session EXIT
#
# A start that fails says so at once, in one line on stderr that names what
# did not start and why, and returns 1 with nothing left running. Nothing of
# the caller's changes: no trap, no shell option, no working folder; only the
# X_SESSION_* variables, DISPLAY, and WAYLAND_DISPLAY, which it unsets.
#
# Brings in checks.sh. Needs xvfb, openbox and x11-utils.

# shellcheck source=checks.sh
source "${BASH_SOURCE[0]%/*}/checks.sh"

start_x_server() {
    local display=
    X_SESSION_DIR=$(mktemp -d) && mkfifo "$X_SESSION_DIR/displayfd" || return 1
    # -noreset: without it the server resets whenever its last client leaves,
    # such as an xprop, and a client connecting just then dies.
    "$@" Xvfb -displayfd 3 -screen 0 "${X_SESSION_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
        3>"$X_SESSION_DIR/displayfd" 2>"$X_SESSION_DIR/xvfb.log" &
    X_SESSION_XVFB=$!
    # The server writes its display number down the pipe once it listens. A
    # server that fails closes the pipe unwritten, which ends the read at once.
    read -r -t 20 display <"$X_SESSION_DIR/displayfd" || true
    if [[ -z "$display" ]]; then
        x_session_why_not "$X_SESSION_XVFB" "$X_SESSION_DIR/xvfb.log"
        echo "x_session: Xvfb did not start: $X_SESSION_WHY_NOT" >&2
        stop_x_session
        return 1
    fi
    export DISPLAY=":$display"
    # Qt picks Wayland first where both are set: the programs started in
    # this session are to open their windows here, not on the caller's desktop.
    unset WAYLAND_DISPLAY
}

start_x_session() {
    start_x_server || return 1
    openbox --sm-disable >"$X_SESSION_DIR/openbox.log" 2>&1 &
    X_SESSION_WM=$!
    if ! wait_for --while "$X_SESSION_WM" 20 "openbox to manage $DISPLAY" x_session_managed 2>/dev/null; then
        x_session_why_not "$X_SESSION_WM" "$X_SESSION_DIR/openbox.log"
        echo "x_session: openbox did not start on $DISPLAY: $X_SESSION_WHY_NOT" >&2
        stop_x_session
        return 1
    fi
}

stop_x_session() {
    local pid
    for pid in ${X_SESSION_WM:-} ${X_SESSION_XVFB:-}; do
        if kill "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null || true
        fi
    done
    [[ -z "${X_SESSION_DIR:-}" ]] || rm -rf "$X_SESSION_DIR"
    X_SESSION_WM='' X_SESSION_XVFB='' X_SESSION_DIR=''
}

# A window manager that follows the EWMH names its check window on the root.
x_session_managed() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# x_session_why_not PID LOG: sets X_SESSION_WHY_NOT to how a process that
# should be running ended, and the last of what it said. Not in a subshell:
# only this shell can wait for its own child.
x_session_why_not() {
    local status=0 said
    # A server that fails closes its end of the pipe as it exits, a moment
    # before it shows as ended: give it that moment.
    if ! wait_for 2 "process $1 to end" ended "$1" 2>/dev/null; then
        X_SESSION_WHY_NOT="still running, but not ready after 20 s"
    else
        wait "$1" 2>/dev/null || status=$?
        X_SESSION_WHY_NOT="it ended with status $status"
    fi
    said=$(tail -n 3 "$2" 2>/dev/null | paste -sd ' ')
    [[ -z "$said" ]] || X_SESSION_WHY_NOT+="; it said: $said"
}
