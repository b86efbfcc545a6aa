#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the program where it cannot show its window: no display; one that
# never answers, answers garbage, or is gone by the time Qt connects; a
# screen the display lacks, or one too shallow for the window's colours; a
# platform that fails; no thread to spare. It must say so in one line on
# stderr and end with status 1, leaving no core dump and no process behind,
# not abort, crash or wait for ever. A platform chosen to need no display
# must still start, and so must the window with stderr closed.
#
#   tst_no_display.sh PROGRAM
set -uo pipefail

program=$(realpath "$1")
here=$(dirname "$0")
work=$(mktemp -d)
fakes=()
stop_fakes() {
    local pid
    for pid in "${fakes[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    fakes=()
}
trap 'stop_fakes; stop_x_session; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
# shellcheck source=../support/x_session.sh
source "$here/../support/x_session.sh"

# A display number with no X server behind it, nor its lock or socket.
free_display() {
    local n
    for n in $(seq "${1:-4000}" 4999); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { echo ":$n"; return; }
    done
}
unreachable=$(free_display)

# start_fake_display MODE [TARGET]: a display of fake_x_display.py's on a
# free number. Sets fake.
start_fake_display() {
    fake=$(free_display 4500)
    python3 "$here/../support/fake_x_display.py" "${fake#:}" "$@" >"$work/fake.out" 2>&1 &
    fakes+=($!)
    wait_for --while $! 10 "the fake display $fake ($1) to listen" grep -q ready "$work/fake.out" ||
        fail "the fake display $fake ($1) did not start: $(cat "$work/fake.out")"
}

# The command the program is started through, such as runuser; none unless set.
launch=()
# Where the program's stderr goes, as a redirection's target (&N, or &- for
# closed); the file $work/stderr where empty.
stderr_to=

# in_empty_folder COMMAND...: for a background job; runs the command in
# $work/cwd, where a core dump would land.
in_empty_folder() {
    cd "$work/cwd" && ulimit -c unlimited 2>/dev/null
    exec "$@"
}

# start_without_display [VAR=VALUE...] [-- ARG...]: starts the program with
# nothing of the caller's display or platform left, marked so that whatever
# it starts can be found, in an empty folder. Sets pid.
start_without_display() {
    local assignments=() arguments=()
    while (($# > 0)) && [[ "$1" != -- ]]; do
        assignments+=("$1")
        shift
    done
    (($# > 0)) && shift
    arguments=("$@")
    rm -rf "$work/cwd" "$work/stdout" "$work/stderr" && mkdir -m 1777 "$work/cwd"
    mark="KORVESSA_NO_DISPLAY_RUN=$work/$RANDOM"
    local command=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE
        XDG_RUNTIME_DIR="$work/runtime" "$mark" "${assignments[@]}" "${launch[@]}" "$program" "${arguments[@]}")
    case $stderr_to in
        '') in_empty_folder "${command[@]}" >"$work/stdout" 2>"$work/stderr" & ;;
        '&-') in_empty_folder "${command[@]}" >"$work/stdout" 2>&- & ;;
        *) in_empty_folder "${command[@]}" >"$work/stdout" 2>&"${stderr_to#&}" & ;;
    esac
    pid=$!
    started=${EPOCHREALTIME//[!0-9]/}
}

# Blocked in a poll: the event loop, waiting for events.
waits_for_events() {
    [[ "$(cat "/proc/$1/wchan" 2>/dev/null)" == *poll* ]]
}

# end_program NAME: stops the program if it still runs. Sets status and
# elapsed, the seconds from its start to its end, and fails where it left
# a process of its own or a file in its folder, such as a core dump.
end_program() {
    local left
    kill "$pid" 2>/dev/null
    status=0
    wait "$pid" || status=$?
    elapsed=$(((${EPOCHREALTIME//[!0-9]/} - started) / 1000000))
    left=$(marked_processes "$mark")
    if [[ -n "$left" ]]; then
        # shellcheck disable=SC2086 # one process id a word
        fail "$1: left running:"$'\n'"$(ps -o pid=,args= -p ${left//$'\n'/,})"
        # shellcheck disable=SC2086
        kill -KILL $left 2>/dev/null
    fi
    [[ -n "$(ls -A "$work/cwd")" ]] && fail "$1: left files behind: $(ls -A "$work/cwd")"
}

# expect_ending NAME [VAR=VALUE...] [-- ARG...]: the program ends by itself
# with status 1; fails otherwise.
expect_ending() {
    local name=$1 ended_in_time=0
    shift
    start_without_display "$@"
    wait_for 20 "$name: the program to end" ended "$pid" && ended_in_time=1
    end_program "$name"
    if ((!ended_in_time)); then
        fail "$name: still running 20 s after its start; stderr: $(head -c 300 "$work/stderr" 2>/dev/null)"
        return 1
    fi
    ((status == 1)) || {
        fail "$name: exit status $status, expected 1; stderr: $(head -c 300 "$work/stderr" 2>/dev/null)"
        return 1
    }
}

# expect_refusal NAME REASON [VAR=VALUE...] [-- ARG...]: the program ends
# with status 1 and the one line, which gives the reason.
expect_refusal() {
    local name=$1 reason=$2 lines
    shift 2
    expect_ending "$name" "$@" || return 0
    lines=$(wc -l <"$work/stderr")
    ((lines == 1)) || fail "$name: $lines lines on stderr, expected 1: $(head -c 600 "$work/stderr")"
    grep -q '^Korvessa needs a graphical display, but ' "$work/stderr" ||
        fail "$name: stderr does not say a display is needed: $(head -c 300 "$work/stderr")"
    grep -qF -- "$reason" "$work/stderr" || fail "$name: stderr does not say '$reason': $(head -c 300 "$work/stderr")"
    [[ -s "$work/stdout" ]] && fail "$name: wrote to stdout: $(head -c 300 "$work/stdout")"
}

# expect_start NAME [VAR=VALUE...] [-- ARG...]: the program gets as far as
# waiting in its event loop, and is still there to be stopped.
expect_start() {
    local name=$1
    shift
    start_without_display "$@"
    wait_for --while "$pid" 20 "$name: the program to wait for events" waits_for_events "$pid"
    end_program "$name"
    ((status == 143)) || fail "$name: ended with status $status instead of running: $(head -c 600 "$work/stderr")"
    grep -q 'graphical display' "$work/stderr" 2>/dev/null && fail "$name: asked for a display it does not need"
}

window_shown() {
    xdotool search --onlyvisible --name '^Korvessa$' >/dev/null 2>&1
}

# expect_window NAME [VAR=VALUE...] [-- ARG...]: the program shows its window.
expect_window() {
    local name=$1
    shift
    start_without_display "$@"
    wait_for --while "$pid" 20 "$name: the window to show" window_shown || fail "$name: the window did not show"
    end_program "$name"
    ((status == 143)) || fail "$name: ended with status $status instead of running"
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

# A hung server or a stalled forwarded display takes the connection and then
# says nothing; the program gives it 5 s.
for kind in silent garbage; do
    start_fake_display "$kind"
    expect_refusal "X display that takes the connection and answers $kind" \
        "\"$fake\" did not answer within 5 s" DISPLAY="$fake"
    ((elapsed <= 8)) || fail "X display that answers $kind: the program took $elapsed s to give up, not 5"
    stop_fakes
done

# Platforms that Qt cannot start, asked for by name.
expect_refusal "unknown platform" "the platform \"bogus\" cannot be started" QT_QPA_PLATFORM=bogus DISPLAY="$unreachable"
expect_refusal "unknown platform on the command line" "the platform \"bogus\" cannot be started" \
    DISPLAY="$unreachable" -- -platform bogus
expect_refusal "a platform list that names none" "the platform \";\" cannot be started" QT_QPA_PLATFORM=';'
expect_refusal "frame buffer platform without its device" "the platform \"linuxfb:fb=$work/fb0\" cannot be started" \
    QT_QPA_PLATFORM="linuxfb:fb=$work/fb0"

# stderr that nobody reads: no SIGPIPE, the status as ever.
# The pipe is opened for reading and writing first, so that opening its
# write end does not wait for a reader; then that reader goes.
mkfifo "$work/pipe"
# shellcheck disable=SC2094
exec {unread}<>"$work/pipe" {broken}>"$work/pipe"
exec {unread}<&-
stderr_to="&$broken"
expect_ending "stderr a pipe whose reader has gone"
stderr_to=
exec {broken}>&-

expect_start "QT_QPA_PLATFORM=offscreen" QT_QPA_PLATFORM=offscreen DISPLAY="$unreachable"
expect_start "-platform offscreen on the command line" DISPLAY="$unreachable" -- -platform offscreen

# On a real X server with one screen of 24 bits.
start_x_server || exit 1
expect_refusal "a screen the display lacks" "\"$DISPLAY.1\" has no screen 1" DISPLAY="$DISPLAY.1"
expect_refusal "a screen number past any int" "\"$DISPLAY.2147483648\" has no screen 2147483648" \
    DISPLAY="$DISPLAY.2147483648"

# The display answers the program's own check, and is gone when Qt connects.
start_fake_display once "$DISPLAY"
expect_refusal "X display gone before Qt connects" "\"$fake\" cannot be reached" DISPLAY="$fake"
stop_fakes

# No thread to spare: with one process allowed, the user's limit is reached
# by the program itself. Qt reads the X connection on a thread of its own.
# The limit does not bind root, so root runs the program as nobody, from a
# copy that nobody can reach wherever the build is.
# shellcheck source=../support/copy_for_user.sh
source "$here/../support/copy_for_user.sh"
# shellcheck disable=SC2016 # expanded by the inner shell
launch=(bash -c 'ulimit -u 1 && exec "$0" "$@"')
built=$program
if ((EUID == 0)); then
    launch=(runuser -u nobody -- "${launch[@]}")
    chmod 711 "$work"
    if copy_for_user nobody "$work/for-nobody" "$built"; then program=$user_program; else program=; fi
fi
[[ -n "$program" ]] && expect_refusal "no thread can be started" "cannot start a thread it needs" DISPLAY="$DISPLAY"
program=$built
launch=()

# A runtime folder that others may write to makes Qt warn on stderr; with
# stderr closed, the first socket opened would take its place.
mkdir -m 777 "$work/open-runtime"
stderr_to="&-"
expect_window "stderr closed, a display to show on" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$work/open-runtime"
stderr_to=
stop_x_session

X_SESSION_SCREEN=1024x768x8 start_x_server || exit 1
expect_refusal "a screen of 8 bits a pixel" "cannot show the window's colours at 8 bits a pixel" DISPLAY="$DISPLAY"
stop_x_session

report_checks "no display"
