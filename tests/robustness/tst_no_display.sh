#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the program where there is no screen to show it on. It must say so
# in one line on stderr and end with status 1, not with Qt's abort and core
# dump; a platform chosen to need no display must still start.
#
#   tst_no_display.sh PROGRAM
set -uo pipefail

program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

# A display number with no X server behind it, nor its lock or socket.
free_display() {
    local n
    for n in $(seq 4000 4999); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { echo ":$n"; return; }
    done
}
unreachable=$(free_display)

# start_without_display [VAR=VALUE...] [-- ARG...]: starts the program with
# nothing of the caller's display or platform left, in an empty folder that a
# core dump would land in. Sets pid.
start_without_display() {
    local assignments=() arguments=()
    while (($# > 0)) && [[ "$1" != -- ]]; do
        assignments+=("$1")
        shift
    done
    (($# > 0)) && shift
    arguments=("$@")
    rm -rf "$work/cwd" && mkdir "$work/cwd"
    (cd "$work/cwd" && ulimit -c unlimited 2>/dev/null
     exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE XDG_RUNTIME_DIR="$work/runtime" \
         "${assignments[@]}" "$program" "${arguments[@]}" >"$work/stdout" 2>"$work/stderr") &
    pid=$!
}

# Blocked in a poll: the event loop, waiting for events.
waits_for_events() {
    [[ "$(cat "/proc/$1/wchan" 2>/dev/null)" == *poll* ]]
}

# end_program: stops the program if it still runs. Sets status.
end_program() {
    kill "$pid" 2>/dev/null
    status=0
    wait "$pid" || status=$?
}

# expect_refusal NAME REASON [VAR=VALUE...] [-- ARG...]
expect_refusal() {
    local name=$1 reason=$2 lines
    shift 2
    start_without_display "$@"
    wait_for 20 "$name: the program to end" ended "$pid" || fail "$name: still running 20 s after its start"
    end_program
    lines=$(wc -l <"$work/stderr")
    ((status == 1)) || fail "$name: exit status $status, expected 1"
    ((lines == 1)) || fail "$name: $lines lines on stderr, expected 1: $(head -c 600 "$work/stderr")"
    grep -q 'needs a graphical display' "$work/stderr" ||
        fail "$name: stderr does not say a display is needed: $(head -c 300 "$work/stderr")"
    grep -qF -- "$reason" "$work/stderr" || fail "$name: stderr does not say '$reason': $(head -c 300 "$work/stderr")"
    [[ -s "$work/stdout" ]] && fail "$name: wrote to stdout: $(head -c 300 "$work/stdout")"
    [[ -n "$(ls -A "$work/cwd")" ]] && fail "$name: left files behind: $(ls -A "$work/cwd")"
}

# expect_start NAME [VAR=VALUE...] [-- ARG...]: a platform that needs no
# display starts: the program gets as far as waiting in its event loop, and
# is still there to be stopped.
expect_start() {
    local name=$1
    shift
    start_without_display "$@"
    wait_for --while "$pid" 20 "$name: the program to wait for events" waits_for_events "$pid"
    end_program
    ((status == 143)) || fail "$name: ended with status $status instead of running: $(head -c 600 "$work/stderr")"
    grep -q 'graphical display' "$work/stderr" && fail "$name: asked for a display it does not need"
}

expect_refusal "no DISPLAY, no WAYLAND_DISPLAY" "neither DISPLAY nor WAYLAND_DISPLAY is set"
expect_refusal "empty DISPLAY" "neither DISPLAY nor WAYLAND_DISPLAY is set" DISPLAY=
expect_refusal "X display that is not running" "\"$unreachable\" cannot be reached" DISPLAY="$unreachable"
expect_refusal "X display that is not running, on the command line" "\"$unreachable\" cannot be reached" \
    -- -display "$unreachable"
expect_refusal "Wayland display with no socket" "Wayland display \"wayland-gone\" cannot be reached" \
    WAYLAND_DISPLAY=wayland-gone
expect_refusal "neither display reachable" "neither the X display" DISPLAY="$unreachable" WAYLAND_DISPLAY=wayland-gone
expect_refusal "X chosen, none set" "DISPLAY is not set" QT_QPA_PLATFORM=xcb
expect_refusal "X chosen, only a Wayland display named" "DISPLAY is not set" QT_QPA_PLATFORM=xcb \
    WAYLAND_DISPLAY=wayland-gone
expect_refusal "X chosen on the command line" "DISPLAY is not set" QT_QPA_PLATFORM=offscreen -- -platform xcb

expect_start "QT_QPA_PLATFORM=offscreen" QT_QPA_PLATFORM=offscreen DISPLAY="$unreachable"
expect_start "-platform offscreen on the command line" DISPLAY="$unreachable" -- -platform offscreen

report_checks "no display"
