#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the built program on KDE Plasma's compositor as a user starts it
# there: KWin on Wayland with Xwayland beside it, no platform chosen for Qt.
# Checks what KWin sees of the window and of a message box: the box is a
# modal dialog of the window's, over it, that keeps the keyboard while it is
# open. Then, asked for Wayland, the window names its desktop entry.
#
#   tst_kde_kwin.sh PROGRAM
set -euo pipefail

program=$1
here=$(dirname "$0")
# shellcheck source=../support/kde_session.sh
source "$here/../support/kde_session.sh"
work=$(mktemp -d)
finish() {
    stop_kde_session
    keep_if_failed "$work"
}
trap finish EXIT

start_kde_session || exit 1

# KWin's windows of the program, and their fields (kde_session.sh). KWin
# numbers a second window of the same caption: the box is "Korvessa <2>".
ours() {
    kde_windows | awk -F'\t' '$1 ~ /^Korvessa/'
}
field() {
    cut -f"$1" <<<"$2"
}
the_window() {
    ours | awk -F'\t' '$7 == ""'
}
the_box() {
    ours | awk -F'\t' '$7 ~ /^Korvessa/'
}
one_window_active() {
    [[ $(ours | grep -c .) == 1 && "$(field 10 "$(ours)")" == active ]]
}
a_box_active() {
    [[ $(ours | grep -c .) == 2 && "$(field 10 "$(the_box)") $(field 10 "$(the_window)")" == "active inactive" ]]
}

# start LOG [VARIABLE=VALUE...]: starts the program and waits for its window.
start() {
    local log=$1
    shift
    env -u QT_QPA_PLATFORM "$@" "$program" >"$work/$log.stdout" 2>"$work/$log.stderr" &
    pid=$!
    if ! wait_for --while "$pid" 20 "KWin to show one active window titled Korvessa" one_window_active; then
        fail "$log: no window; KWin lists '$(kde_windows | paste -sd ';')'; the program said: $(head -c 600 "$work/$log.stderr")"
        kill "$pid" 2>/dev/null || true
        return 1
    fi
}

# stop LOG: ends the program, which has no window of KWin's to close here.
stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Started with nothing asked, the program is an X client through Xwayland.
if start auto; then
    window=$(the_window)
    echo "the window, as KWin sees it: $window"
    if [[ "$(field 2 "$window")" == x11 ]]; then
        # Tab twice to the coin slot and a 2: a modal dialog of the window's,
        # over it, never maximised, with the keyboard.
        xdotool key Tab Tab 2
        if wait_for 10 "a message box with the keyboard" a_box_active; then
            box=$(the_box)
            echo "the message box, as KWin sees it: $box"
            [[ "$(field 5 "$box") $(field 6 "$box")" == "dialog modal" ]] ||
                fail "the box is a $(field 6 "$box") $(field 5 "$box") window, not a modal dialog"
            [[ "$(field 9 "$box")" == no-maximize ]] || fail "KWin lets the box be maximised"
            read -r wx wy ww wh < <(cut -f11-14 <<<"$window")
            read -r bx by bw bh < <(cut -f11-14 <<<"$box")
            if ((bx < wx || by < wy || bx + bw > wx + ww || by + bh > wy + wh)); then
                fail "the box at ${bw}x$bh+$bx+$by is not over the window at ${ww}x$wh+$wx+$wy"
            fi
            # A click on the window leaves the keyboard with the box.
            xdotool mousemove $((wx + ww / 2)) $((wy + wh - 20)) click 1
            xdotool key Return
            wait_for 10 "the box to close and the window to be active" one_window_active ||
                fail "after a click on the window, Enter did not close the box: KWin lists '$(ours | paste -sd ';')'"
        else
            fail "after typing 2, KWin lists '$(kde_windows | paste -sd ';')', not the window and an active box"
        fi
    else
        # xdotool types into X clients alone: the box is not tried.
        fail "the program chose $(field 2 "$window"), not X through Xwayland, on KDE with both displays"
    fi
    stop auto
fi

# Asked for Wayland, the window names its entry to KWin (the app id).
if start wayland QT_QPA_PLATFORM=wayland; then
    window=$(the_window)
    echo "asked for Wayland, the window: $window"
    [[ "$(field 2 "$window")" == wayland ]] || fail "asked for Wayland, the program is an $(field 2 "$window") client"
    [[ "$(field 4 "$window")" == org.korvessa.Korvessa ]] ||
        fail "on Wayland KWin ties the window to '$(field 4 "$window")', not to org.korvessa.Korvessa"
    stop wayland
fi

report_checks "KDE KWin"
