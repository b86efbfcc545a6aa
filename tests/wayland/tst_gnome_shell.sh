#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the built program on GNOME, Debian's default desktop, as a user starts
# it there: in a GNOME Shell Wayland session with Xwayland beside it, no
# platform chosen for Qt, no input method named, ibus running as the shell
# starts it, its desktop entry installed. Checks what the shell sees of the
# window and of a message box: the entry the window is tied to, whose frame
# it has, and that the box is a modal dialog over the window, with a close
# button only, that keeps the keyboard while it is open, and whose button a
# screen reader reads as 确定 where it is on the screen. Then typing, each
# box counted as the shell manages it: 2 gives one box, and pinyin over the
# selected 2 gives none while it is composed, with the shell's candidate
# popup under the coin slot, and one once it is committed. Then, asked for
# Wayland, the window still names its entry, and takes 2 and pinyin the same
# way. Last, with ibus ended, 2 still gives one box, and the program says
# nothing on stderr in any of these runs.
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

readonly TAB=0xff09 RETURN=0xff0d SPACE=0x20 TWO=0x32 E=0x65 HOME_KEY=0xff50 SHIFT=0xffe1 SUPER=0xffeb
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

# made: how many windows the program had the shell manage since
# forget_windows, the most of those open at once, and how many are open now,
# as "1 1 0"; the shell counts a box however soon a key closed it.
forget_windows() {
    gnome_eval 'global.korvessaProbe.forgetWindows()' >/dev/null
}
made() {
    gnome_eval "global.korvessaProbe.windowsMade($pid)" | tr '\t' ' '
}

# coin_slot: where the coin slot is on the screen, its selection and its
# text, over AT-SPI (accessible_coin_slot.py).
coin_slot() {
    /usr/bin/python3 -B "$here/accessible_coin_slot.py" "$pid"
}
selected_is() {
    [[ "$(coin_slot 2>/dev/null | cut -f5-)" == "$1" ]]
}

ibus_ready() {
    [[ "$(gnome_eval 'global.korvessaProbe.ibus()')" == ready ]]
}
# pinyin_serves: the shell has turned to pinyin, ibus says it runs
# libpinyin, and the engine has shown the shell its menu, which it first
# does as it takes the focused window. keyboard_serves: back on the US
# keyboard.
pinyin_serves() {
    [[ "$(gnome_eval 'global.korvessaProbe.inputSource()')" == $'libpinyin\tlibpinyin\tproperties' ]]
}
keyboard_serves() {
    [[ "$(gnome_eval 'global.korvessaProbe.inputSource()' | cut -f1-2)" == $'us\txkb:us::eng' ]]
}
# turn_to SERVES: Super+Space, where the shell does not serve that way yet
# (pinyin_serves, keyboard_serves), and waits until it does.
turn_to() {
    "$1" && return 0
    gnome_chord $SUPER $SPACE
    wait_for 10 "Super+Space to turn the shell to ${1%_serves}" "$1"
}
candidates_shown() {
    [[ "$(gnome_eval 'global.korvessaProbe.candidates()')" == shown* ]]
}
# gone PID: not even a zombie, whose number would still answer the program.
gone() {
    [[ ! -e "/proc/$1" ]]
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

# close LOG: closes the window as its close button does; the program ends
# with 0, having said nothing on stderr.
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
    [[ ! -s "$work/$1.stderr" ]] || fail "$1: the program said on stderr: $(head -c 600 "$work/$1.stderr")"
}

# type_two and pinyin_over_selection fail where they cannot go on, the
# failure counted, and the caller goes on to close the window.
#
# type_two LOG: Tab twice from the reader to the coin slot and a 2: one box,
# which Enter closes, giving the window the focus back.
type_two() {
    forget_windows
    gnome_keys $TAB $TAB $TWO
    if ! wait_for 10 "a message box with the focus" a_box_focused; then
        fail "$1: after typing 2, the shell lists '$(gnome_windows | paste -sd ';')', not the window and a focused box"
        return 1
    fi
    gnome_keys $RETURN
    wait_for 10 "the box to close and the window to have the focus" one_window_focused ||
        fail "$1: Enter did not close the box: the shell lists '$(ours | paste -sd ';')'"
    [[ "$(made)" == "1 1 0" ]] || fail "$1: typing 2 made $(made) windows (made, most at once, open), not one box"
}

# pinyin_over_selection LOG [PLACED]: with the 2 in the coin slot, as the
# user does: Shift+Home selects it and Super+Space turns to pinyin; e is
# composed, with no box and the candidates showing (under the coin slot,
# where PLACED is given); Space commits 俄 in place of the 2, with one box,
# which Enter closes. Super+Space turns back to the keyboard.
pinyin_over_selection() {
    local log=$1 placed=${2:-}
    gnome_chord $SHIFT $HOME_KEY
    if ! wait_for 10 "Shift+Home to select the coin slot's 2" selected_is $'0\t1\t2'; then
        fail "$log: after Shift+Home the coin slot reads '$(coin_slot)' (x, y, w, h, selection, text)"
        return 1
    fi
    if ! turn_to pinyin_serves; then
        fail "$log: after Super+Space the shell's input source, engine and menu are '$(gnome_eval 'global.korvessaProbe.inputSource()')'"
        return 1
    fi
    forget_windows
    gnome_keys $E
    if ! wait_for 10 "the candidates for e" candidates_shown; then
        fail "$log: pinyin e shows no candidates; the program made $(made) windows; the coin slot reads '$(coin_slot)'"
        return 1
    fi
    [[ "$(made)" == "0 0 0" ]] || fail "$log: e, still being composed, made $(made) windows (made, most at once, open)"
    local px py pw ph cx cy cw ch sx sy sw sh
    read -r _ px py pw ph cx cy cw ch < <(gnome_eval 'global.korvessaProbe.candidates()') || true
    read -r sx sy sw sh _ < <(coin_slot) || true
    echo "$log: the candidates for e at ${pw}x$ph+$px+$py, the text cursor at ${cw}x$ch+$cx+$cy, the coin slot at ${sw}x$sh+$sx+$sy"
    if [[ -n "$placed" ]]; then
        if ((px < sx || px >= sx + sw || py <= sy || py > sy + sh)); then
            fail "$log: the candidates at ${pw}x$ph+$px+$py are not under the coin slot at ${sw}x$sh+$sx+$sy (the program put its text cursor at ${cw}x$ch+$cx+$cy)"
        fi
    fi
    gnome_keys $SPACE
    if wait_for 10 "a message box with the focus after Space" a_box_focused; then
        gnome_keys $RETURN
        wait_for 10 "the box to close and the window to have the focus" one_window_focused ||
            fail "$log: Enter did not close the box: the shell lists '$(ours | paste -sd ';')'"
    fi
    [[ "$(made)" == "1 1 0" ]] || fail "$log: pinyin e, then Space, made $(made) windows (made, most at once, open), not one box"
    [[ "$(coin_slot | cut -f7-)" == 俄 ]] || fail "$log: after the commit the coin slot reads '$(coin_slot | cut -f7-)', not 俄"
    turn_to keyboard_serves ||
        fail "$log: after Super+Space the shell's input source and engine are '$(gnome_eval 'global.korvessaProbe.inputSource()')'"
}

wait_for 30 "the shell to start ibus and find its engines" ibus_ready ||
    fail "the shell runs no ibus: $(tail -n 3 "$GNOME_SESSION_DIR/gnome-shell.log" | paste -sd ' ')"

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
    forget_windows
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
        [[ "$(made)" == "1 1 0" ]] || fail "typing 2 made $(made) windows (made, most at once, open), not one box"
        pinyin_over_selection auto placed || true
    else
        fail "after typing 2, the shell lists '$(gnome_windows | paste -sd ';')', not the window and a focused box"
    fi
    close auto
fi

# Asked for Wayland, the window names its entry to the compositor (the app
# id), and ibus serves the coin slot as on X. Qt 6.4 on Wayland does not
# know where its window is on the screen, so the candidates open where the
# coin slot would be in a window at the screen's corner: not checked.
if start wayland QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; then
    window=$(the_window)
    echo "asked for Wayland, the window: $window"
    [[ "$(field 3 "$window")" == wayland ]] || fail "asked for Wayland, the program is an $(field 3 "$window") client"
    [[ "$(field 2 "$window")" == "$APP" ]] ||
        fail "on Wayland the shell ties the window to '$(field 2 "$window")', not to $APP"
    { type_two wayland && pinyin_over_selection wayland; } || true
    close wayland
fi

# With ibus ended, as `ibus exit` ends it, the program asks for no input
# method and Qt's own serves the keys: 2 gives one box, as before.
daemon=$(sed -n 's/^IBUS_DAEMON_PID=//p' "$XDG_CONFIG_HOME"/ibus/bus/*-unix-"$WAYLAND_DISPLAY" 2>/dev/null || true)
if [[ -z "$daemon" ]]; then
    fail "ibus left no address for $WAYLAND_DISPLAY in $XDG_CONFIG_HOME/ibus/bus"
elif ibus exit >/dev/null && wait_for 10 "ibus-daemon $daemon to end" gone "$daemon"; then
    if start without-ibus QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; then
        type_two without-ibus || true
        close without-ibus
    fi
else
    fail "ibus exit did not end ibus-daemon $daemon"
fi

report_checks "GNOME Shell"
