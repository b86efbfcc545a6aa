#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the built program as a fare box's kiosk does: alone in cage, on
# Wayland, with no X display.
#
# cage 0.1.4 (Debian 12) offers no protocol through which a client may type,
# and its headless backend has no keyboard. So cage runs nested, with its
# Wayland backend, as one window on a headless weston: keys typed there
# through weston_keys.so reach cage, and through cage the program, as a
# keyboard's would. cage will not run as root, so it runs as nobody.
#
#   tst_cage_kiosk.sh PROGRAM WESTON_KEYS_MODULE
set -euo pipefail

program=$(realpath "$1")
here=$(dirname "$0")
# shellcheck source=../support/wayland_checks.sh
source "$here/../support/wayland_checks.sh"
work=$(mktemp -d)
cleanup() {
    [[ -n "${cage_pid:-}" ]] && kill "$cage_pid" 2>/dev/null
    stop_weston_session
    rm -rf "$work"
}
trap cleanup EXIT

readonly KEY_TAB=15 KEY_ENTER=28 KEY_2=3

start_weston_session "$2" || exit 1

# cage will not run as root: as root, this runs it as nobody, and lets
# nobody reach weston's socket.
cage_user=()
mkdir -m 700 "$work/cage"
if ((EUID == 0)); then
    cage_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod 711 "$WESTON_SESSION_DIR" "$work"
    chmod 777 "$WESTON_SESSION_DIR/$WAYLAND_DISPLAY"
    chown nobody:nogroup "$work/cage"
fi
"${cage_user[@]}" env HOME="$work/cage" XDG_RUNTIME_DIR="$work/cage" \
    WAYLAND_DISPLAY="$WESTON_SESSION_DIR/$WAYLAND_DISPLAY" WLR_BACKENDS=wayland WLR_RENDERER=pixman \
    cage -d -- env -u DISPLAY -u QT_QPA_PLATFORM "$program" >"$work/cage.log" 2>&1 &
cage_pid=$!

# cage's window on weston carries the title of the window it shows.
if ! wait_for --while "$cage_pid" 20 "cage's window, titled Korvessa after the program's" one_focused_window; then
    fail "no kiosk: weston lists '$(listed | paste -sd ';')'; cage said: $(tail -c 600 "$work/cage.log")"
    report_checks "cage kiosk"
    exit 1
fi
take_focused_window
program_pid=$(pgrep -P "$cage_pid" -f "^$program\$") || fail "the program is not cage's child"

# The kiosk gives the window all of its screen; the controls stay where
# they are, from the top left corner.
wait_for_fare_box "${window_geometry%%+*}" || { report_checks "cage kiosk"; exit 1; }
echo "cage shows the window at its whole screen, ${window_geometry%%+*}"
swipe_by_enter || true

# cage centres the message box on its screen, over the window's grey.
width=${window_geometry%%x*} height=${window_geometry#*x}
centre="$((client_x + width / 2)),$((client_y + ${height%%+*} / 2))"
box_shown() {
    weston_shot "$WESTON_SESSION_DIR/screen.png" && [[ "$(colours_at "$WESTON_SESSION_DIR/screen.png" "$centre")" != 192,192,192 ]]
}
weston_keys $KEY_TAB $KEY_TAB $KEY_2
wait_for 10 "a message box in the middle of cage's screen" box_shown || fail "typing 2 opened no message box in cage"
weston_keys $KEY_ENTER
wait_for 10 "the message box to close" eval '! box_shown' || fail "Enter did not close the message box in cage"
coin_slot_red || fail "the 2 in the coin slot is not shown in red"

# A kiosk has no close button: the session ends when cage's own window is
# closed, and the program must not outlive it.
weston_close
# The program is cage's child, and nobody may wait for it here: gone or a
# zombie, it has ended.
both_ended() {
    ended "$cage_pid" && { [[ -z "$program_pid" ]] || ended "$program_pid"; }
}
if wait_for 10 "cage and the program to end" both_ended; then
    cage_status=0
    wait "$cage_pid" || cage_status=$?
    cage_pid=
    echo "cage ended with status $cage_status, and the program with it"
else
    fail "10 s after cage's window was closed, still running: $(ps -o pid=,args= -p "$cage_pid${program_pid:+,$program_pid}" | paste -sd ';')"
fi

report_checks "cage kiosk"
