#!/usr/bin/env bash
# Runs the built program in a real X server under a window manager, drives it
# with real key presses, and checks what shows on screen.
#
#   tst_real_window.sh PROGRAM
set -euo pipefail

program=$1
here=$(dirname "$0")
# shellcheck source=lib/x_session.sh
source "$here/lib/x_session.sh"
# shellcheck source=lib/checks.sh
source "$here/lib/checks.sh"
work=$(mktemp -d)

# pixel IMAGE X Y -> "R,G,B"
pixel() {
    convert "$1" -format '%[fx:int(255*p{'"$2,$3"'}.r)],%[fx:int(255*p{'"$2,$3"'}.g)],%[fx:int(255*p{'"$2,$3"'}.b)]' info:
}

expect_pixel() {
    local image=$1 x=$2 y=$3 expected=$4 what=$5 actual
    actual=$(pixel "$image" "$x" "$y")
    [[ "$actual" == "$expected" ]] || fail "$what at ($x,$y) is rgb($actual), expected rgb($expected)"
}

shot() {
    import -window "$1" "$2"
}

settle() {
    sleep 0.3
}


start_x_session

"$program" 2>"$work/stderr" &
pid=$!
window=$(wait_for_window Korvessa)
settle

# The title is exactly the caption: nothing appended by the toolkit.
title=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[[ "$title" == Korvessa ]] || fail "window title is '$title'"
read -r width height < <(xwininfo -id "$window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
[[ "$width x $height" == "378 x 343" ]] || fail "client area is $width x $height"
[[ $(xdotool getactivewindow) == "$window" ]] || fail "the window is not active when it opens"

shot "$window" "$work/start.png"
expect_pixel "$work/start.png" 4 80 192,192,192 "window background"
expect_pixel "$work/start.png" 340 124 255,255,128 "balance box"
expect_pixel "$work/start.png" 290 318 255,255,128 "coin slot"
expect_pixel "$work/start.png" 60 170 255,128,0 "reader face"
expect_pixel "$work/start.png" 336 272 255,128,0 "reader face"

# Enter presses the focused reader button: the balance box fills.
balance_shot "$window" "$work/balance-empty.png"
xdotool key Return
wait_for_balance "$window" "$work/balance-8.png" differs "$work/balance-empty.png" || fail "Enter did not swipe"

# Space swipes again, with a different text.
xdotool key space
wait_for_balance "$window" "$work/balance-6.png" differs "$work/balance-8.png" || fail "Space did not swipe"

# Tab twice reaches the coin slot; typing 2 opens one message box.
xdotool key Tab Tab
settle
xdotool type --delay 50 2
wait_for_window_count 2 || true
box=$(comm -13 <(echo "$window") <(visible_windows) | head -1)
if [[ -n "$box" ]]; then
    box_title=$(xprop -id "$box" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
    [[ "$box_title" == Korvessa ]] || fail "message box title is '$box_title'"
    shot "$box" "$work/accepted.png"
    # While the box is open, the window takes no input.
    xdotool mousemove --window "$window" 70 270 click 1
    settle
    xdotool key Return
fi
wait_for_window_count 1 || true
settle
shot "$window" "$work/paid.png"
balance_shot "$window" "$work/balance-after-paying.png"
same_image "$work/balance-6.png" "$work/balance-after-paying.png" || fail "the balance box changed while the box was open or on paying"
red=$(convert "$work/paid.png" -crop 171x21+123+299 +repage -fx '(r>0.8 && g<0.4 && b<0.4) ? 1 : 0' -format '%[fx:int(mean*w*h)]' info:)
((red > 0)) || fail "the 2 in the coin slot is not shown in red"

# Backspace empties the coin slot and asks for 2 yuan: a second, different box.
xdotool key BackSpace
wait_for_window_count 2 || true
box=$(comm -13 <(echo "$window") <(visible_windows) | head -1)
if [[ -n "$box" ]]; then
    shot "$box" "$work/refused.png"
    [[ -f "$work/accepted.png" ]] && same_image "$work/accepted.png" "$work/refused.png" &&
        fail "the refusal box shows the same as the acceptance box"
    xdotool key Return
fi
wait_for_window_count 1 || true

# Alt+F4 closes the window and ends the program with status 0.
close_window "$window" "$pid"
[[ "$closed_status" == 0 ]] || fail "exit status after Alt+F4: $closed_status"

# The next run starts again from a full card: its first swipe shows what the first run's did.
"$program" 2>>"$work/stderr" &
pid=$!
window=$(wait_for_window Korvessa)
settle
xdotool key Return
wait_for_balance "$window" "$work/rerun-balance.png" matches "$work/balance-8.png" ||
    fail "a new run does not start from a full card"
close_window "$window" "$pid"
[[ "$closed_status" == 0 ]] || fail "exit status of the second run after Alt+F4: $closed_status"

if ((failures > 0)); then
    echo "screenshots kept in $work" >&2
    exit 1
fi
rm -rf "$work"
echo "real window: all checks passed"
