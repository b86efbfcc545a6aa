# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Checks shared by the test scripts that drive the program on Wayland and
# read weston's screen: the Wayland side of what window_steps.sh does on X.
# Brings in checks.sh, fare_box_pictures.sh and weston_session.sh.
#
# On Wayland the compositor places windows and the client never learns where,
# and the frame may be the client's own. So the program's client area is
# found on the screen, as the window's grey, inside the window geometry that
# weston lists. Sets:
#   window_geometry   WxH+X+Y of the focused window, as weston lists it
#   client_x client_y where the client area's top left corner is on screen
#   swiped_balance    the picture of the balance box after the last swipe
# and keeps the latest screen in the session's folder, as screen.png.
#
# Changes nothing of the caller's but these variables and `failures`.

# shellcheck source=checks.sh
source "${BASH_SOURCE[0]%/*}/checks.sh"
# shellcheck source=fare_box_pictures.sh
source "${BASH_SOURCE[0]%/*}/fare_box_pictures.sh"
# shellcheck source=weston_session.sh
source "${BASH_SOURCE[0]%/*}/weston_session.sh"

# listed: the windows as "TITLE WxH FOCUSED", one a line.
listed() {
    weston_windows | awk -F'\t' '{ print $1 " " $2 "x" $3 " " $6 }' | sort
}

# one_focused_window: weston lists one window, titled Korvessa and focused.
one_focused_window() {
    [[ "$(listed)" =~ ^Korvessa\ [0-9]+x[0-9]+\ 1$ ]]
}

# take_focused_window: window_geometry from weston's focused window.
take_focused_window() {
    local width height x y
    IFS=$'\t' read -r _ width height x y _ < <(weston_windows | awk -F'\t' '$6 == 1')
    window_geometry=${width}x$height+$x+$y
}

# client_area SCREEN: where the window's grey is inside the window, as
# WxH+X+Y. Small grey specks, such as the antialiased title of an inactive
# window, are opened away first. The black border makes sure the bounding
# box is of the grey even where it fills the whole window; it is taken off
# again.
client_area() {
    local box x y
    box=$(convert "$1" -crop "$window_geometry" +repage -fill white -opaque 'rgb(192,192,192)' -fill black +opaque white \
        -morphology Open Square:3 -bordercolor black -border 1 -format '%@' info: 2>/dev/null) || return 1
    IFS=+ read -r box x y <<<"$box"
    echo "$box+$((x - 1))+$((y - 1))"
}

# on_screen WxH+X+Y: a part of the client area, as a part of the screen.
on_screen() {
    local size=${1%%+*} at=${1#*+}
    echo "$size+$((client_x + ${at%+*}))+$((client_y + ${at#*+}))"
}

# fare_box_painted WxH: the screen shows the fare box's colours in a client
# area of that size; sets client_x and client_y.
fare_box_painted() {
    local screen=$WESTON_SESSION_DIR/screen.png area points=() point
    weston_shot "$screen" || return 1
    area=$(client_area "$screen")
    [[ "$area" == "$1"+* ]] || return 1
    IFS=+ read -r _ client_x client_y <<<"$area"
    client_x=$((client_x + $(cut -d+ -f2 <<<"$window_geometry")))
    client_y=$((client_y + $(cut -d+ -f3 <<<"$window_geometry")))
    for point in "${painted_points[@]}"; do
        points+=("$((client_x + ${point%,*})),$((client_y + ${point#*,}))")
    done
    [[ "$(colours_at "$screen" "${points[@]}")" == "$painted_colours" ]]
}

# wait_for_fare_box WxH: waits for the fare box in a client area of that
# size, and says what showed instead when it does not come.
wait_for_fare_box() {
    wait_for 10 "the fare box in a $1 client area" fare_box_painted "$1" && return 0
    fail "no fare box in a $1 client area: the grey inside the window $window_geometry is" \
        "$(client_area "$WESTON_SESSION_DIR/screen.png")"
    return 1
}

# swipe_by_enter: Enter on the focused reader button, and up to 10 s for the
# balance box to show something new.
swipe_by_enter() {
    local before=$WESTON_SESSION_DIR/balance-before.png
    swiped_balance=$WESTON_SESSION_DIR/balance-swiped.png
    balance_shot "$before" || return 1
    weston_keys 28
    wait_for 10 "the balance box to change after Enter" balance_is differs "$before" "$swiped_balance" && return 0
    fail "Enter did not swipe"
    return 1
}

# balance_shot OUT: the inside of the balance box, as on screen now.
balance_shot() {
    weston_shot "$WESTON_SESSION_DIR/screen.png" &&
        convert "$WESTON_SESSION_DIR/screen.png" -crop "$(on_screen "$balance_box")" +repage "$1"
}

# balance_is (differs|matches) REFERENCE OUT
balance_is() {
    balance_shot "$3" || return 1
    if same_image "$3" "$2"; then [[ "$1" == matches ]]; else [[ "$1" == differs ]]; fi
}

# coin_slot_red: the coin slot shows red ink, as a typed 2 is.
coin_slot_red() {
    weston_shot "$WESTON_SESSION_DIR/screen.png" &&
        (($(red_ink_pixels "$WESTON_SESSION_DIR/screen.png" "$(on_screen "$coin_slot")") > 0))
}
