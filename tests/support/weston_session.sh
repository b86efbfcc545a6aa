# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# A private Wayland session for the tests that drive a real window on
# Wayland: weston with its headless backend, drawing in memory with pixman,
# its desktop shell on a plain black background, and the test module
# weston_keys.so (tests/wayland/weston_keys.c), which types keys and lists
# the desktop's windows. Source this file, then:
#
#   start_weston_session MODULE   starts weston; exports WAYLAND_DISPLAY and
#                                 XDG_RUNTIME_DIR, and unsets DISPLAY
#   stop_weston_session           stops it; the caller traps it
#   weston_keys CODE...           presses and releases each evdev key code
#                                 (linux/input-event-codes.h: KEY_ENTER 28...)
#   weston_close                  asks the focused window to close
#   weston_windows                prints the mapped windows, one a line:
#                                 TITLE <tab> W <tab> H <tab> X <tab> Y <tab> FOCUSED
#                                 <tab> APP_ID
#   weston_shot OUT               the whole screen, through weston-screenshooter
#
# A start that fails says so at once, in one line on stderr, and returns 1
# with nothing left running. Nothing of the caller's changes but the
# WESTON_SESSION_* variables and the three above: no trap, no shell option,
# no working folder.
#
# Brings in checks.sh (wait_for). Needs weston.

# shellcheck source=checks.sh
source "${BASH_SOURCE[0]%/*}/checks.sh"

start_weston_session() {
    local module
    # weston looks for a module given without a folder in its own.
    module=$(realpath "$1") || return 1
    WESTON_SESSION_DIR=$(mktemp -d) || return 1
    chmod 700 "$WESTON_SESSION_DIR"
    mkfifo "$WESTON_SESSION_DIR/keys" || return 1
    # No panel, no input method, a background of one colour: what is not
    # black on screen is the program's.
    cat >"$WESTON_SESSION_DIR/weston.ini" <<'EOF'
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff000000
background-image=
[input-method]
path=
EOF
    # --debug lets weston-screenshooter read the screen.
    XDG_RUNTIME_DIR=$WESTON_SESSION_DIR WESTON_KEYS_FIFO=$WESTON_SESSION_DIR/keys \
        weston --backend=headless-backend.so --use-pixman --width=1280 --height=1024 --socket=wayland-test \
        --debug --config="$WESTON_SESSION_DIR/weston.ini" --modules="$module" \
        --log="$WESTON_SESSION_DIR/weston.log" >/dev/null 2>&1 &
    WESTON_SESSION_PID=$!
    if ! wait_for --while "$WESTON_SESSION_PID" 20 "weston's socket" test -S "$WESTON_SESSION_DIR/wayland-test" ||
        ! wait_for --while "$WESTON_SESSION_PID" 20 "weston's desktop shell" grep -q 'launching.*desktop-shell' \
            "$WESTON_SESSION_DIR/weston.log"; then
        echo "weston_session: weston did not start: $(grep -iE 'error|fatal|fail' "$WESTON_SESSION_DIR/weston.log" 2>/dev/null | head -3 | tr '\n' ' ')" >&2
        stop_weston_session
        return 1
    fi
    export XDG_RUNTIME_DIR=$WESTON_SESSION_DIR WAYLAND_DISPLAY=wayland-test
    unset DISPLAY
}

stop_weston_session() {
    if [[ -n "${WESTON_SESSION_PID:-}" ]]; then
        kill "$WESTON_SESSION_PID" 2>/dev/null || true
        wait "$WESTON_SESSION_PID" 2>/dev/null || true
    fi
    [[ -n "${WESTON_SESSION_DIR:-}" ]] && rm -rf "$WESTON_SESSION_DIR"
    WESTON_SESSION_PID= WESTON_SESSION_DIR=
    return 0
}

weston_keys() {
    echo "key $*" >"$WESTON_SESSION_DIR/keys"
}

weston_close() {
    echo close >"$WESTON_SESSION_DIR/keys"
}

weston_windows() {
    local list=$WESTON_SESSION_DIR/windows
    rm -f "$list"
    echo "windows $list" >"$WESTON_SESSION_DIR/keys"
    wait_for 5 "weston to list its windows" test -e "$list" && cat "$list"
}

weston_shot() {
    local out=$1 shots=$WESTON_SESSION_DIR/shots
    rm -rf "$shots" && mkdir "$shots"
    (cd "$shots" && weston-screenshooter >/dev/null 2>&1) || return 1
    mv "$shots"/*.png "$out" 2>/dev/null
}
