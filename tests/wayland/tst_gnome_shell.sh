#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the built program on GNOME, Debian's default desktop, as a user starts
# it there: in a GNOME Shell Wayland session with Xwayland beside it, no
# platform chosen for Qt, its desktop entry installed. Checks what the shell
# sees of the window and of a message box: the entry the window is tied to,
# whose frame it has, and that the box is a modal dialog over the window,
# with a close button only, that keeps the keyboard while it is open, and
# whose button a screen reader reads as 确定 where it is on the screen.
# Then, asked for Wayland, the window still names its entry.
#
#   tst_gnome_shell.sh PROGRAM DESKTOP_ENTRY ICON
set -euo pipefail

program=$1
here=$(dirname "$0")
# shellcheck source=../support/gnome_session.sh
source "$here/../support/gnome_session.sh"
work=$(mktemp -d)
finish() {
    stop_gnome_session
    keep_if_failed "$work"
}
trap finish EXIT

readonly TAB=0xff09 RETURN=0xff0d TWO=0x32
readonly APP=org.korvessa.Korvessa.desktop

# The name the shell shows for the program, from the entry, in this locale.
if [[ "${LANG:-}" == zh_CN* ]]; then
    name=公交刷卡机
else
    name=Korvessa
fi

start_gnome_session "$2" "$3" "$program" || exit 1

# The shell's windows titled Korvessa, and their fields
# (gnome-shell-probe@korvessa.org/extension.js).
ours() {
    gnome_windows | awk -F'\t' '$1 == "Korvessa"'
}
field() {
    cut -f"$1" <<<"$2"
}
count_is() {
    [[ $(ours | grep -c .) == "$1" ]]
}
the_window() {
    ours | awk -F'\t' '$5 == ""'
}
# the_box: the window whose transient parent is the program's window.
the_box() {
    ours | awk -F'\t' '$5 == "Korvessa"'
}
# a_box_focused: the window, and a box of its that has the focus.
a_box_focused() {
    count_is 2 && [[ "$(field 9 "$(the_box)") $(field 9 "$(the_window)")" == "focused unfocused" ]]
}
one_window_focused() {
    count_is 1 && [[ "$(field 9 "$(ours)")" == focused ]]
}

# start LOG [VARIABLE=VALUE...]: starts the program as the desktop would, and
# waits for its window.
start() {
    local log=$1
    shift
    env -u QT_QPA_PLATFORM "$@" "$program" >"$work/$log.stdout" 2>"$work/$log.stderr" &
    pid=$!
    if ! wait_for --while "$pid" 20 "the shell to show one focused window titled Korvessa" one_window_focused; then
        fail "$log: no window; the shell lists '$(gnome_windows | paste -sd ';')'; the program said: $(head -c 600 "$work/$log.stderr")"
        kill "$pid" 2>/dev/null || true
        return 1
    fi
}

# close LOG: closes the window as its close button does; the program ends with 0.
close() {
    local status=0
    gnome_eval 'global.get_window_actors().map(a => a.meta_window).filter(w => w.get_title() === "Korvessa")
        .forEach(w => w.delete(global.get_current_time())); ""' >/dev/null
    if wait_for 10 "the program to end after its window was closed" ended "$pid"; then
        wait "$pid" || status=$?
        ((status == 0)) || fail "$1: exit status after closing the window: $status: $(head -c 600 "$work/$1.stderr")"
    else
        fail "$1: the program still runs 10 s after its window was closed"
        kill "$pid" 2>/dev/null || true
    fi
}

# Started with nothing asked, the program is an X client through Xwayland,
# the shell ties it to its entry and gives it the shell's own frame.
if start auto QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; then
    window=$(the_window)
    echo "the window, as the shell sees it: $window"
    [[ "$(field 2 "$window")" == "$APP" ]] ||
        fail "the shell ties the window to '$(field 2 "$window")', not to $APP"
    [[ "$(gnome_eval "global.korvessaProbe.appName('$APP')")" == "$name" ]] ||
        fail "the shell names the program '$(gnome_eval "global.korvessaProbe.appName('$APP')")', not $name"
    [[ "$(field 3 "$window")" == x11 ]] ||
        fail "the program chose $(field 3 "$window"), not X through Xwayland, on GNOME with both displays"
    [[ "$(field 8 "$window")" == shell-frame ]] || fail "the window draws its own frame"
    [[ "$(field 14 "$window")x$(field 15 "$window")" == 378x343 ]] ||
        fail "the client area is $(field 14 "$window")x$(field 15 "$window"), not 378x343"

    # Tab twice to the coin slot and a 2: one box, a modal dialog of the
    # window's over it, with no minimise and no maximise, that has the focus.
    gnome_keys $TAB $TAB $TWO
    if wait_for 10 "a message box with the focus" a_box_focused; then
        box=$(the_box)
        echo "the message box, as the shell sees it: $box"
        gnome_shot "$work/box.png" || fail "no screenshot of the box"
        [[ "$(field 4 "$box")" == modal-dialog ]] || fail "the box is a $(field 4 "$box") window, not a modal dialog"
        [[ "$(field 6 "$box") $(field 7 "$box")" == "no-minimize no-maximize" ]] ||
            fail "the box allows $(field 6 "$box") and $(field 7 "$box")"
        [[ "$(field 2 "$box")" == "$APP" ]] || fail "the shell ties the box to '$(field 2 "$box")'"
        read -r wx wy ww wh < <(cut -f10-13 <<<"$window")
        read -r bx by bw bh < <(cut -f10-13 <<<"$box")
        # Over the window, centred across it, not beside it.
        if ((bx < wx || by < wy || bx + bw > wx + ww || by + bh > wy + wh)); then
            fail "the box at ${bw}x$bh+$bx+$by is not over the window at ${ww}x$wh+$wx+$wy"
        fi
        centre=$(((2 * bx + bw) - (2 * wx + ww)))
        ((${centre#-} <= 2)) || fail "the box is not centred across the window: ${bw}x$bh+$bx+$by over ${ww}x$wh+$wx+$wy"

        # A screen reader reads the button by its word, and finds it where
        # it is on the screen, inside the box.
        if spoken=$(/usr/bin/python3 -B "$here/accessible_box_button.py"); then
            IFS=$'\t' read -r button_name button_x button_y <<<"$spoken"
            [[ "$button_name" == 确定 ]] || fail "a screen reader reads the box's button as '$button_name', not 确定"
            if ((button_x <= bx || button_y <= by || button_x >= bx + bw || button_y >= by + bh)); then
                fail "a screen reader finds the box's button at $button_x,$button_y, outside the box at ${bw}x$bh+$bx+$by"
            fi
        else
            fail "no message box over AT-SPI"
        fi

        # A click on the window leaves the keyboard with the box: Enter closes
        # it, and the focus goes back to the window.
        gnome_click $((wx + ww / 2)) $((wy + wh - 20))
        gnome_keys $RETURN
        wait_for 10 "the box to close and the window to have the focus" one_window_focused ||
            fail "after a click on the window, Enter did not close the box: the shell lists '$(ours | paste -sd ';')'"
    else
        fail "after typing 2, the shell lists '$(gnome_windows | paste -sd ';')', not the window and a focused box"
    fi
    close auto
fi

# Asked for Wayland, the window names its entry to the compositor (the app id).
if start wayland QT_QPA_PLATFORM=wayland; then
    window=$(the_window)
    echo "asked for Wayland, the window: $window"
    [[ "$(field 3 "$window")" == wayland ]] || fail "asked for Wayland, the program is an $(field 3 "$window") client"
    [[ "$(field 2 "$window")" == "$APP" ]] ||
        fail "on Wayland the shell ties the window to '$(field 2 "$window")', not to $APP"
    close wayland
fi

report_checks "GNOME Shell"
