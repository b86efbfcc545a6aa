#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The order in which the program has Qt try the platforms, held against Qt
# itself: with a live X display (Xvfb) and a live Wayland display (weston),
# for each way a session or a user names them, the platform Qt starts on its
# own is the first the program would have it try; on GNOME and KDE, where
# the program asks for X first, Qt on its own takes Wayland.
#
#   tst_platform_order.sh PLATFORM_ORDER WESTON_MODULE
set -uo pipefail

order=$(realpath "$1")
here=$(realpath "$(dirname "$0")")
# shellcheck source=../support/x_session.sh
source "$here/../support/x_session.sh"
# shellcheck source=../support/weston_session.sh
source "$here/../support/weston_session.sh"
trap 'stop_weston_session; stop_x_session' EXIT
start_x_server || exit 1
x=$DISPLAY
start_weston_session "$2" || exit 1
runtime=$XDG_RUNTIME_DIR
# libwayland's own default name, for a session that names none.
ln -s "$runtime/wayland-test" "$runtime/wayland-0"

# row NAME PROGRAM QT [VAR=VALUE...] [-- ARG...]: the program's list of
# platforms is PROGRAM, and Qt alone starts QT.
row() {
    local name=$1 program=$2 qt=$3 assignments=() said
    shift 3
    while (($# > 0)) && [[ "$1" != -- ]]; do
        assignments+=("$1")
        shift
    done
    (($# > 0)) && shift
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE -u XDG_CURRENT_DESKTOP \
        XDG_RUNTIME_DIR="$runtime" "${assignments[@]}" timeout 20 "$order" "$@" 2>&1)
    grep -qx "program: $program" <<<"$said" || fail "$name: the program would try other platforms: $said"
    grep -qx "qt: $qt" <<<"$said" || fail "$name: Qt started another platform: $said"
}

both=(DISPLAY="$x" WAYLAND_DISPLAY=wayland-test)
row "DISPLAY only" "xcb" xcb DISPLAY="$x"
row "WAYLAND_DISPLAY only" "wayland xcb" wayland WAYLAND_DISPLAY=wayland-test
row "both, nothing else" "wayland xcb" wayland "${both[@]}"
row "both, an X session" "wayland xcb" wayland "${both[@]}" XDG_SESSION_TYPE=x11
row "both, a Wayland session" "wayland xcb" wayland "${both[@]}" XDG_SESSION_TYPE=wayland
row "a Wayland session naming no display" "wayland xcb" wayland DISPLAY="$x" XDG_SESSION_TYPE=wayland
row "QT_QPA_PLATFORM, X first" "xcb wayland" xcb "${both[@]}" "QT_QPA_PLATFORM=xcb;wayland"
row "QT_QPA_PLATFORM, X alone" "xcb" xcb "${both[@]}" QT_QPA_PLATFORM=xcb
row "-platform over QT_QPA_PLATFORM" "wayland" wayland "${both[@]}" QT_QPA_PLATFORM=xcb -- -platform wayland
row "GNOME offering both" "xcb wayland" wayland "${both[@]}" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
row "KDE offering both" "xcb wayland" wayland "${both[@]}" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE

report_checks "platform order"
