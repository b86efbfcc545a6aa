#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the built program on Wayland alone: a headless weston, no X display,
# no platform chosen for Qt. Drives the window with keys typed through the
# compositor and checks what it shows on weston's screen. weston draws no
# frames (it has no server-side decorations), so Qt draws the title bar.
#
#   tst_weston_window.sh PROGRAM WESTON_KEYS_MODULE
set -euo pipefail

program=$1
here=$(dirname "$0")
# shellcheck source=../support/wayland_checks.sh
source "$here/../support/wayland_checks.sh"
work=$(mktemp -d)
trap 'stop_weston_session; rm -rf "$work"' EXIT

readonly KEY_BACKSPACE=14 KEY_TAB=15 KEY_ENTER=28 KEY_2=3

start_weston_session "$2" || exit 1

# windows_are LINE...: weston lists exactly these windows.
windows_are() {
    [[ "$(listed)" == "$(printf '%s\n' "$@" | sort)" ]]
}

# a_box_focused: the window, not focused, and one more window titled
# Korvessa that is.
a_box_focused() {
    local others
    others=$(listed | grep -vxF "$main_window 0") || return 1
    [[ $(listed | wc -l) == 2 && "$others" =~ ^Korvessa\ [0-9]+x[0-9]+\ 1$ ]]
}

# The window opens, focused, with its client area and colours.
env -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE "$program" >"$work/stdout" 2>"$work/stderr" &
pid=$!
if ! wait_for --while "$pid" 20 "weston to list one focused window titled Korvessa" one_focused_window; then
    fail "no window: weston lists '$(listed | paste -sd ';')'; the program said: $(head -c 600 "$work/stderr")"
    kill "$pid" 2>/dev/null || true
    report_checks "weston window"
    exit 1
fi
take_focused_window
main_window="Korvessa ${window_geometry%%+*}"
wait_for_fare_box 378x343 || { report_checks "weston window"; exit 1; }
position=${window_geometry#*+}
echo "weston placed the window, ${window_geometry%%+*} with Qt's frame, at ${position/+/,};" \
    "its client area, 378x343, is at $client_x,$client_y"

# Enter on the focused reader button swipes: the balance box fills.
swipe_by_enter || true

# Tab twice to the coin slot and a 2 open one message box, titled Korvessa
# and focused; Enter closes it, and the focus goes back to the window.
weston_keys $KEY_TAB $KEY_TAB $KEY_2
if wait_for 10 "one focused message box beside the window" a_box_focused; then
    echo "the message box: $(listed | grep -vxF "$main_window 0"), focused"
    # The desktop finds the name and icon of both in the installed entry.
    app_ids=$(weston_windows | cut -f7 | sort -u)
    [[ "$app_ids" == org.korvessa.Korvessa ]] ||
        fail "the window and its box name the desktop entry '$(paste -sd ';' <<<"$app_ids")', not org.korvessa.Korvessa"
else
    fail "after typing 2, weston lists '$(listed | paste -sd ';')', not the window and one focused box titled Korvessa"
fi
weston_keys $KEY_ENTER
wait_for 10 "the message box to close and the window to have the focus" windows_are "$main_window 1" ||
    fail "Enter did not close the message box: weston lists '$(listed | paste -sd ';')'"
balance_is matches "$swiped_balance" "$work/balance-paid.png" || fail "paying changed the balance box"
coin_slot_red || fail "the 2 in the coin slot is not shown in red"

# Backspace empties the coin slot: another box.
weston_keys $KEY_BACKSPACE
wait_for 10 "the box the emptied coin slot opens" a_box_focused || fail "Backspace in the coin slot opened no box"
weston_keys $KEY_ENTER
wait_for 10 "the second box to close" windows_are "$main_window 1" || fail "Enter did not close the second box"

# Closing the window, as the compositor asks it to, ends the program with 0.
weston_close
if wait_for 10 "the program to end after its window was closed" ended "$pid"; then
    status=0
    wait "$pid" || status=$?
    ((status == 0)) || fail "exit status after closing the window: $status: $(head -c 600 "$work/stderr")"
else
    fail "the program still runs 10 s after its window was asked to close; weston lists" \
        "'$(listed | paste -sd ';')' and says: $(grep -h weston_keys "$WESTON_SESSION_DIR/weston.log" | paste -sd ';')"
    kill "$pid" 2>/dev/null || true
fi

report_checks "weston window"
