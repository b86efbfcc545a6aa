#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The start where the display asked for cannot show the window: none named,
# none there, one that never answers or answers garbage, one gone by the
# time Qt connects or stalled once it has, one that lets no one in, a screen
# it lacks or one too shallow for the window's colours, a platform that does
# not start. The program says so in one line on stderr that names the real
# cause, within 20 s, with status 1. Where Qt would try another display, a
# display that cannot is passed over: a silent Wayland display beside X, and
# on GNOME an X display that is silent, slow, too shallow or whose host is
# never found, beside a Wayland display that works.
#
#   tst_start_displays.sh PROGRAM WESTON_MODULE
set -uo pipefail

here=$(realpath "$(dirname "$0")")
# shellcheck source=../support/start_rows.sh
source "$here/../support/start_rows.sh"
# shellcheck source=../support/weston_session.sh
source "$here/../support/weston_session.sh"
start_rows_begin "$1"
weston_module=$2
trap 'stop_weston_session; start_rows_end' EXIT
work=$START_ROWS_WORK

# A display number with no X server behind it, nor its lock or socket.
free_display() {
    local n
    for n in {4000..4499}; do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { echo ":$n"; return; }
    done
}
unreachable=$(free_display)

expect_refusal "nothing named" "DISPLAY is not set"
expect_refusal "an empty DISPLAY" "DISPLAY is not set" DISPLAY=
expect_refusal "an X display that is not running" "the X display \"$unreachable\" cannot be reached" \
    DISPLAY="$unreachable"
expect_refusal "an X display that is not running, on the command line" "\"$unreachable\" cannot be reached" \
    -- -display "$unreachable"
expect_refusal "a Wayland display with no socket" "the Wayland display \"wayland-gone\" cannot be reached" \
    WAYLAND_DISPLAY=wayland-gone
expect_refusal "a Wayland session with no display named" "the Wayland display \"wayland-0\" cannot be reached" \
    XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland
expect_refusal "neither display reachable, each named" \
    "the Wayland display \"wayland-gone\" cannot be reached, and the X display \"$unreachable\" cannot be reached" \
    DISPLAY="$unreachable" WAYLAND_DISPLAY=wayland-gone
expect_refusal "X asked for, none named" "DISPLAY is not set" QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=wayland-gone
expect_refusal "X asked for on the command line" "DISPLAY is not set" QT_QPA_PLATFORM=offscreen -- -platform xcb

# A hung server or a stalled forwarded display takes the connection and then
# says nothing, or less than its reply announces.
for mode in silent garbage; do
    start_fake auto "$mode"
    expect_refusal "an X display that answers $mode" "the X display \"$fake\" did not answer within 3 s" \
        --within 6 DISPLAY="$fake"
    stop_fakes
done

expect_refusal "an unknown platform" "the platform \"bogus\" cannot be started" QT_QPA_PLATFORM=bogus
expect_refusal "an unknown platform on the command line" "the platform \"bogus\" cannot be started" -- -platform bogus
expect_refusal "a platform list that names nothing" "the platform \";\" cannot be started" QT_QPA_PLATFORM=';'
expect_refusal "the frame buffer platform without its device" \
    "the platform \"linuxfb:fb=$work/fb0\" cannot be started" QT_QPA_PLATFORM="linuxfb:fb=$work/fb0"
expect_start "a platform that needs no display" QT_QPA_PLATFORM=offscreen DISPLAY="$unreachable"
expect_start "a platform that needs no display, on the command line" DISPLAY="$unreachable" -- -platform offscreen

# On a real X server with one screen of 24 bits.
start_x_server || exit 1
x=$DISPLAY
expect_refusal "a screen the display lacks" "\"$x.1\" has no screen 1" DISPLAY="$x.1"
expect_refusal "a screen number past any int" "\"$x.2147483648\" has no screen 2147483648" DISPLAY="$x.2147483648"
expect_window "the last -display given" --quiet -- -display "$unreachable" -display "$x"
expect_refusal "the last -display given, not running" "\"$unreachable\" cannot be reached" \
    -- -display "$x" -display "$unreachable"

# The display answers the program's own look, and is gone when Qt connects,
# or stalls Qt's connection.
start_fake auto once "$x"
expect_refusal "an X display gone before Qt connects" "the X display \"$fake\" cannot be reached" DISPLAY="$fake"
stop_fakes
start_fake auto stall "$x"
expect_refusal "an X display that stalls once Qt has connected" \
    "the X display \"$fake\" stopped answering while making the application object" DISPLAY="$fake"
stop_fakes
if ((START_ROWS_SANITIZED)); then
    echo "a display that answers slowly: not run, as the sanitizers make the start too slow for its limit" >&2
else
    # Qt's start waits on several dozen replies one after another.
    start_fake auto slow 0.15 "$x"
    expect_window "an X display that answers each reply 0.15 s late" DISPLAY="$fake"
    stop_fakes
    start_fake auto slow 2 "$x"
    expect_refusal "an X display that answers each reply 2 s late" \
        "the window was not shown within 20 s: making the application object did not finish, though the X display \"$fake\" answers" \
        DISPLAY="$fake"
    stop_fakes
fi

# Beside the working X display, a Wayland display that Qt would try first
# and that never answers: the window opens on X.
start_fake "$work/runtime/wayland-silent" silent
for request in "QT_QPA_PLATFORM=wayland;xcb" XDG_SESSION_TYPE=wayland XDG_SESSION_TYPE=x11; do
    expect_window "a silent Wayland display tried first, X beside it ($request)" --quiet \
        DISPLAY="$x" WAYLAND_DISPLAY=wayland-silent "$request"
done
expect_window "a silent Wayland display tried first, X beside it, nothing else set" --quiet \
    DISPLAY="$x" WAYLAND_DISPLAY=wayland-silent
stop_fakes
stop_x_session

X_SESSION_SCREEN=1024x768x8 start_x_server || exit 1
shallow=$DISPLAY
expect_refusal "a screen of 8 bits a pixel" \
    "the screen of the X display \"$shallow\" cannot show the window's colours at 8 bits a pixel" DISPLAY="$shallow"

# On GNOME, which offers Xwayland beside Wayland, the program asks for X
# first; an X display that cannot show the window leaves the Wayland one.
start_weston_session "$weston_module" || exit 1
gnome=(XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"
    WAYLAND_DISPLAY="$WAYLAND_DISPLAY")
expect_window "GNOME: an X display too shallow, Wayland beside it" --quiet "${gnome[@]}" DISPLAY="$shallow"
start_fake auto silent
expect_window "GNOME: a silent X display, Wayland beside it" --quiet "${gnome[@]}" DISPLAY="$fake"
stop_fakes
start_fake auto slow 4 "$shallow"
expect_window "GNOME: an X display slower than 3 s, Wayland beside it" --quiet "${gnome[@]}" DISPLAY="$fake"
stop_fakes
# A host whose name is looked up from a name server that never answers.
never_resolved=$here/../support/never_resolved.sh
if why_not=$(bash "$never_resolved" --check); then
    expect_window "GNOME: an X display whose host is never found, Wayland beside it" --quiet \
        --wrap "$never_resolved" "${gnome[@]}" DISPLAY=lost.example:0
    expect_refusal "an X display whose host is never found" "the X display \"lost.example:0\" did not answer within 3 s" \
        --within 6 --wrap "$never_resolved" DISPLAY=lost.example:0
else
    echo "a host never found: not run, as $why_not" >&2
fi
stop_weston_session
stop_x_session

report_checks "start: displays"
