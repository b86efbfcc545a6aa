#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the built program as a fare box's kiosk does: alone in cage, on
# Wayland, with no X display, through the line README.md has the kiosk
# user's login run, which starts cage and the program again whenever the
# program ends. cage needs a login session's runtime folder; the test gives
# it one of its own.
#
# cage 0.1.4 (Debian 12) offers no protocol through which a client may type,
# and its headless backend has no keyboard. So cage runs nested, with its
# Wayland backend, as one window on a headless weston: keys typed there
# through weston_keys.so reach cage, and through cage the program, as a
# keyboard's would. cage will not run as root, so root runs it as nobody,
# on a copy of the program that nobody can reach wherever the build is.
#
#   tst_cage_kiosk.sh PROGRAM WESTON_KEYS_MODULE
set -euo pipefail

program=$(realpath "$1")
here=$(dirname "$0")
# shellcheck source=../support/wayland_checks.sh
source "$here/../support/wayland_checks.sh"
# shellcheck source=../support/copy_for_user.sh
source "$here/../support/copy_for_user.sh"
work=$(mktemp -d)
cleanup() {
    [[ -n "${loop_pid:-}" ]] && kill "$loop_pid" 2>/dev/null
    [[ -n "${cage_pid:-}" ]] && kill "$cage_pid" 2>/dev/null
    stop_weston_session
    rm -rf "$work"
}
trap cleanup EXIT

readonly KEY_TAB=15 KEY_ENTER=28 KEY_2=3

start_weston_session "$2" || exit 1

# The README's line, word for word, with the built program as korvessa.
readonly kiosk_line='while :; do cage -d -- korvessa; sleep 1; done'
grep -qF "$kiosk_line" "$here/../../README.md" || fail "README.md does not give the kiosk line this test runs: $kiosk_line"

# cage will not run as root: as root, this runs it as nobody, on a copy of
# the program, and lets nobody reach weston's socket.
cage_user=()
mkdir -m 700 "$work/cage"
if ((EUID == 0)); then
    cage_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod 711 "$WESTON_SESSION_DIR" "$work"
    chmod 777 "$WESTON_SESSION_DIR/$WAYLAND_DISPLAY"
    chown nobody:nogroup "$work/cage"
    copy_for_user nobody "$work/kiosk" "$program" || { report_checks "cage kiosk"; exit 1; }
else
    mkdir -p "$work/kiosk/bin"
    ln -s "$program" "$work/kiosk/bin/korvessa"
fi
"${cage_user[@]}" env -u DISPLAY -u QT_QPA_PLATFORM HOME="$work/cage" XDG_RUNTIME_DIR="$work/cage" \
    WAYLAND_DISPLAY="$WESTON_SESSION_DIR/$WAYLAND_DISPLAY" WLR_BACKENDS=wayland WLR_RENDERER=pixman \
    PATH="$work/kiosk/bin:$PATH" bash -c "$kiosk_line" >"$work/cage.log" 2>&1 &
loop_pid=$!

# kiosk_started: cage runs the program, and weston shows cage's window,
# which carries the title of the window it shows; sets cage_pid and
# program_pid.
kiosk_started() {
    cage_pid=$(pgrep -P "$loop_pid" -x cage) && program_pid=$(pgrep -P "$cage_pid" -x korvessa) && one_focused_window
}

# kiosk_state: how far the kiosk got.
kiosk_state() {
    if ! running "$loop_pid"; then
        echo "the line ended"
    elif [[ -z "$(pgrep -P "$loop_pid" -x cage)" ]]; then
        echo "cage does not run"
    elif [[ -z "$(pgrep -P "$(pgrep -P "$loop_pid" -x cage)" -x korvessa)" ]]; then
        echo "cage runs, but not the program"
    else
        echo "cage runs the program"
    fi
}

# wait_for_kiosk WHAT: waits for the kiosk, then for the fare box to fill the
# whole of cage's window: no title bar, and so no close button.
wait_for_kiosk() {
    if ! wait_for --while "$loop_pid" 20 "cage's window, titled Korvessa after the program's, $1" kiosk_started; then
        fail "no kiosk $1: $(kiosk_state); weston lists '$(listed | paste -sd ';')';" \
            "cage and the line said: $(tail -c 600 "$work/cage.log" | tr '\n' ' ' | grep . || echo nothing)"
        return 1
    fi
    take_focused_window
    wait_for_fare_box "${window_geometry%%+*}"
}

wait_for_kiosk "at the start" || { report_checks "cage kiosk"; exit 1; }
# The kiosk gives the window all of its screen; the controls stay where
# they are, from the top left corner.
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

# A program that ends, as one that crashed, ends cage with it, and the
# operator's line starts both again.
first_program=$program_pid
kill -KILL "$program_pid"
if wait_for 10 "the killed program's cage to end" ended "$cage_pid"; then
    wait_for_kiosk "after the program was killed" && [[ "$program_pid" != "$first_program" ]] &&
        echo "the killed program's cage ended, and the line started cage and the program again"
else
    fail "10 s after the program was killed, its cage still runs"
fi

# Without the line, the session ends when cage's own window is closed, and
# the program must not outlive it.
kill "$loop_pid"
wait "$loop_pid" 2>/dev/null || true
loop_pid=
weston_close
# Both are the loop's descendants, which nobody may wait for here: gone or
# a zombie, each has ended.
both_ended() {
    ended "$cage_pid" && ended "$program_pid"
}
if wait_for 10 "cage and the program to end" both_ended; then
    cage_pid=
    echo "closing cage's window ended cage, and the program with it"
else
    fail "10 s after cage's window was closed, still running: $(ps -o pid=,args= -p "$cage_pid,$program_pid" | paste -sd ';')"
fi

report_checks "cage kiosk"
