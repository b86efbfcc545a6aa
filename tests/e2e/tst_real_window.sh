#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the built program in a real X server under a window manager, drives it
# with real key presses, and checks what shows on screen.
#
#   tst_real_window.sh PROGRAM
set -euo pipefail

program=$1
# shellcheck source=../support/window_steps.sh
source "$(dirname "$0")/../support/window_steps.sh"
work=$(mktemp -d)
trap 'clean_up "$work"' EXIT

title_of() {
    xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

window_active() {
    [[ "$(xdotool getactivewindow 2>/dev/null)" == "$opened_window" ]]
}

start_x_session
open_window "$work/first" "$program" || exit 1

# The title is exactly the caption: nothing appended by the toolkit.
[[ "$(title_of "$opened_window")" == Korvessa ]] || fail "window title is '$(title_of "$opened_window")'"
read -r width height < <(xwininfo -id "$opened_window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
[[ "$width x $height" == "378 x 343" ]] || fail "client area is $width x $height"
wait_for 10 "the window to be active" window_active || fail "the window is not active when it opens"

# The reader's face is orange to its bottom right corner too (open_window
# waited for the background, the top of the face and the two boxes).
corner=$(colours_at "$opened_log-open.png" 336,272)
[[ "$corner" == 255,128,0 ]] || fail "the reader face at (336,272) is rgb($corner), expected rgb(255,128,0)"

# Enter presses the focused reader button; Space swipes again, with a different text.
empty=$opened_balance
swipe_card Return
after_one=$opened_balance
swipe_card space
after_two=$opened_balance

# Tab twice reaches the coin slot; typing 2 opens one message box, titled
# Korvessa, and shows the 2 in red.
on_window "$opened_window" key Tab Tab type 2
if wait_for_message_box "$work/accepted.png"; then
    [[ "$(title_of "$message_box")" == Korvessa ]] || fail "message box title is '$(title_of "$message_box")'"
    # While the box is open, the window takes no input.
    xdotool mousemove --window "$opened_window" 70 270 click 1 || fail "xdotool could not click the window"
    answer_message_box
fi
coin_slot_red() {
    shot "$opened_window" "$work/paid.png" && (($(red_ink_pixels "$work/paid.png" "$coin_slot") > 0))
}
wait_for 10 "the 2 in the coin slot to show in red" coin_slot_red || fail "the 2 in the coin slot is not shown in red"

# Backspace empties the coin slot and asks for 2 yuan: a second, different box.
on_window "$opened_window" key BackSpace
if wait_for_message_box "$work/refused.png"; then
    [[ -f "$work/accepted.png" ]] && same_image "$work/accepted.png" "$work/refused.png" &&
        fail "the refusal box shows the same as the acceptance box"
    answer_message_box
fi
# By now the click and the paying have long been handled and painted.
shot "$opened_window" "$work/balance-after-paying.png" "$balance_box" || fail "cannot capture the balance box"
same_image "$after_two" "$work/balance-after-paying.png" ||
    fail "the balance box changed while the box was open or on paying"

close_window

# The next run starts again from a full card: its first swipe shows what the first run's did.
if open_window "$work/second" "$program"; then
    same_image "$opened_balance" "$empty" || fail "a new run does not open with an empty balance box"
    swipe_card Return
    same_image "$opened_balance" "$after_one" || fail "a new run does not start from a full card"
    close_window
fi

# One press is one fare. X repeats a key held down, as on every desktop: the
# card pays one fare for the whole hold, and the press after it takes the
# next at once. Two presses as fast as xdotool types (12 ms apart) are two.
xset q | grep -q 'auto repeat: *on' || fail "X's auto-repeat is off on $DISPLAY: a held key would not repeat"

# hold_key KEY: holds KEY down on the open window until X has repeated it
# five times, as many times as the card holds fares, then lets it go. xev
# watches the window's keys beside the program.
hold_key() {
    xev -id "$opened_window" -event keyboard >"$opened_log.xev" &
    local watcher=$!
    on_window "$opened_window" keydown "$1"
    wait_for 10 "X to repeat the held $1 five times" pressed_at_least 6 "$1" || fail "X did not repeat the held $1"
    on_window "$opened_window" keyup "$1"
    kill "$watcher" && wait "$watcher" 2>/dev/null || true
}
# pressed_at_least N KEY: xev has seen N presses of KEY, or more.
pressed_at_least() {
    (($(grep -A2 '^KeyPress event' "$opened_log.xev" | grep -c "keysym 0x[0-9a-f]*, $2)") >= $1))
}

for key in Return space; do
    open_window "$work/held-$key" "$program" || continue
    hold_key "$key"
    wait_for_balance matches "$after_one" "$opened_log-held.png" || fail "a held $key took more than one fare"
    on_window "$opened_window" key Return
    wait_for_balance matches "$after_two" "$opened_log-next.png" ||
        fail "after a held $key, Return did not take the next fare"
    close_window
done
if open_window "$work/twice" "$program"; then
    on_window "$opened_window" key Return Return
    wait_for_balance matches "$after_two" "$opened_log-twice.png" || fail "Return twice did not take two fares"
    close_window
fi

report_checks "real window"
