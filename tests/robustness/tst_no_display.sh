#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the program where it cannot show its window: no display; one that
# never answers, answers garbage, is gone by the time Qt connects, or stalls
# once Qt has connected; a screen the display lacks, or one too shallow for
# the window's colours; a platform that fails; a plugin or library that does
# not load; too little memory, too few descriptors, no thread to spare. It
# must say so in one line on stderr that names the real cause, within its
# bound, and end with status 1, leaving no core dump and no process behind,
# not abort, guess or wait for ever; a fatal message of Qt's or of a plugin's
# is that line. A crash stays a crash. A platform chosen to need no display
# must still start, and so must the window with stderr closed, with a
# Wayland display beside X that never answers, on a display that answers
# slowly, and with a bus that never answers, which costs the screen reader.
#
#   tst_no_display.sh PROGRAM PLUGIN_FOLDER
#
# PLUGIN_FOLDER holds platforminputcontexts/ with the broken input method of
# tests/support/broken_input_method.cpp.
set -uo pipefail

program=$(realpath "$1")
plugins=$(realpath "$2")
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
    for n in {4000..4499}; do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { echo ":$n"; return; }
    done
}
unreachable=$(free_display)

# start_fake_display MODE [ARG...]: a display of fake_x_display.py's on a
# free number. Sets fake.
start_fake_display() {
    start_fake_socket auto "$@"
    fake=$(sed -n 's/^ready //p' "$work/fake.out")
}

# start_fake_socket N|PATH MODE [ARG...]: a display or bus of
# fake_x_display.py's, listening once this returns.
start_fake_socket() {
    python3 "$here/../support/fake_x_display.py" "$@" >"$work/fake.out" 2>&1 &
    fakes+=($!)
    wait_for --while $! 10 "the fake socket $1 ($2) to listen" grep -q ready "$work/fake.out" ||
        fail "the fake socket $1 ($2) did not start: $(cat "$work/fake.out")"
}

# Under AddressSanitizer a crash is the sanitizer's report, and its shadow
# memory needs more address space than any small limit allows.
sanitized=0
ldd "$program" | grep -q libasan && sanitized=1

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
    ((allow_core)) && rm -f "$work/cwd"/core*
    [[ -n "$(ls -A "$work/cwd")" ]] && fail "$1: left files behind: $(ls -A "$work/cwd")"
}
allow_core=0

# The seconds a row has from the program's start to its end; 20 unless set.
bound=20
# The status a row ends with; 1 unless set, such as 139 for a crash.
expected_status=1

# expect_ending NAME [VAR=VALUE...] [-- ARG...]: the program ends by itself
# within the bound with the status expected; fails otherwise.
expect_ending() {
    local name=$1 ended_in_time=0
    shift
    start_without_display "$@"
    wait_for "$bound" "$name: the program to end" ended "$pid" && ended_in_time=1
    end_program "$name"
    if ((!ended_in_time)); then
        fail "$name: still running $bound s after its start; stderr: $(head -c 300 "$work/stderr" 2>/dev/null)"
        return 1
    fi
    ((status == expected_status)) || {
        fail "$name: exit status $status, expected $expected_status; stderr: $(head -c 300 "$work/stderr" 2>/dev/null)"
        return 1
    }
}

# expect_one_line NAME LINE: stderr is that one line, which starts with the
# program's name and has LINE in it, and stdout is empty.
expect_one_line() {
    local name=$1 reason=$2 lines
    lines=$(wc -l <"$work/stderr")
    ((lines == 1)) || fail "$name: $lines lines on stderr, expected 1: $(head -c 600 "$work/stderr")"
    grep -qE '^Korvessa( needs a graphical display, but |: )' "$work/stderr" ||
        fail "$name: stderr is not the program's line: $(head -c 300 "$work/stderr")"
    grep -qF -- "$reason" "$work/stderr" || fail "$name: stderr does not say '$reason': $(head -c 300 "$work/stderr")"
    [[ -s "$work/stdout" ]] && fail "$name: wrote to stdout: $(head -c 300 "$work/stdout")"
}

# expect_refusal NAME REASON [VAR=VALUE...] [-- ARG...]: the program ends
# with status 1 and the one line, which gives the reason.
expect_refusal() {
    local name=$1 reason=$2
    shift 2
    expect_ending "$name" "$@" || return 0
    expect_one_line "$name" "$reason"
}

# expect_crash NAME SIGNAL [VAR=VALUE...] [-- ARG...]: the program dies of
# the signal, as without the guard, and does not blame the display. Its
# core dump, where the system leaves one, goes.
expect_crash() {
    local name=$1 signal=$2
    shift 2
    # The sanitizer reports a fault and ends with status 1; it leaves an abort be.
    if ((sanitized)) && [[ $signal == SEGV ]]; then
        expected_status=1
    else
        expected_status=$((128 + $(kill -l "$signal")))
    fi
    allow_core=1
    expect_ending "$name" "$@"
    allow_core=0
    expected_status=1
    grep -q 'graphical display' "$work/stderr" && fail "$name: blamed the display for a crash: $(head -c 300 "$work/stderr")"
    if ((sanitized)) && [[ $signal == SEGV ]]; then
        grep -q "AddressSanitizer.*$signal" "$work/stderr" || fail "$name: no sanitizer report of $signal: $(head -c 300 "$work/stderr")"
    fi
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

# The guard's thread, which ends once the window has drawn its first frame.
guard_ended() {
    ! grep -qx 'start guard' /proc/"$1"/task/*/comm 2>/dev/null
}

# expect_window NAME [VAR=VALUE...] [-- ARG...]: the program shows its window
# within the bound, and its start-up guard ends.
expect_window() {
    local name=$1
    shift
    start_without_display "$@"
    wait_for --while "$pid" "$bound" "$name: the window to show" window_shown || fail "$name: the window did not show"
    wait_for --while "$pid" "$bound" "$name: the start-up guard to end" guard_ended "$pid" ||
        fail "$name: the start-up guard still runs once the window shows"
    end_program "$name"
    ((status == 143)) || fail "$name: ended with status $status instead of running: $(head -c 300 "$work/stderr")"
}

# expect_quiet_window NAME [VAR=VALUE...] [-- ARG...]: the window shows, and
# nothing is said on stderr.
expect_quiet_window() {
    expect_window "$@"
    [[ -s "$work/stderr" ]] && fail "$1: said something: $(head -c 300 "$work/stderr")"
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

# A parent that blocks and ignores SIGALRM, which the program inherits,
# takes nothing from the deadline.
start_fake_display silent
launch=(python3 -c 'import os, signal, sys
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGALRM})
signal.signal(signal.SIGALRM, signal.SIG_IGN)
os.execv(sys.argv[1], sys.argv[1:])')
expect_refusal "X display that never answers, SIGALRM blocked and ignored" "\"$fake\" did not answer within 5 s" \
    DISPLAY="$fake"
launch=()
stop_fakes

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

# The display answers the program's own check, and is gone when Qt connects,
# or stalls Qt's connection; one answers each reply late, as one forwarded
# over a slow link, and still gets the window.
start_fake_display once "$DISPLAY"
expect_refusal "X display gone before Qt connects" "\"$fake\" cannot be reached" DISPLAY="$fake"
stop_fakes
start_fake_display stall "$DISPLAY"
expect_refusal "X display that answers the check, then stalls Qt's connection" \
    "\"$fake\" stopped answering while the application was being made" DISPLAY="$fake"
stop_fakes
if ((sanitized)); then
    echo "a display that answers slowly: not run, as the sanitizers make the start too slow for its limit" >&2
else
    # Qt waits on its replies one after another: far longer than a stalled
    # display is given, and well within the ceiling.
    start_fake_display slow 0.3 "$DISPLAY"
    bound=45
    expect_window "X display that answers each reply 0.3 s late" DISPLAY="$fake"
    stop_fakes
    # One that answers every time, too slowly ever to finish, gets the line
    # at the start's ceiling.
    start_fake_display slow 2 "$DISPLAY"
    bound=65
    expect_refusal "X display that answers each reply 2 s late" \
        "the window was not shown within 60 s, though the display answers" DISPLAY="$fake"
    bound=20
    stop_fakes
fi

# Beside a working X display: a Wayland display that Qt would try first and
# that never answers; the window opens on X.
start_fake_socket "$work/runtime/wayland-silent" silent
expect_quiet_window "Wayland display tried first that never answers, X beside it" \
    DISPLAY="$DISPLAY" WAYLAND_DISPLAY=wayland-silent QT_QPA_PLATFORM="wayland;xcb"
expect_quiet_window "a Wayland session whose display never answers, X beside it" \
    DISPLAY="$DISPLAY" WAYLAND_DISPLAY=wayland-silent XDG_SESSION_TYPE=wayland
stop_fakes

# A bus that takes the connection and never answers costs the screen reader,
# and says so in one line; the window opens.
start_fake_socket "$work/silent-bus" silent
for bus in DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS; do
    expect_window "$bus a bus that never answers" DISPLAY="$DISPLAY" "$bus=unix:path=$work/silent-bus" \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    expect_one_line "$bus a bus that never answers" "the screen reader cannot be reached"
done
stop_fakes

# The last -display given is the one Qt uses.
expect_quiet_window "-display twice, the last one working" -- -display "$unreachable" -display "$DISPLAY"
expect_refusal "-display twice, the last one not running" "\"$unreachable\" cannot be reached" \
    -- -display "$DISPLAY" -display "$unreachable"

# An input method that crashes as it loads stays a crash; its fatal message
# is the line.
broken_input_method=(DISPLAY="$DISPLAY" QT_PLUGIN_PATH="$plugins" QT_IM_MODULE=broken)
expect_crash "an input method that crashes as it loads" SEGV "${broken_input_method[@]}" \
    KORVESSA_BROKEN_INPUT_METHOD=crash
expect_refusal "an input method that ends in a fatal message" "Korvessa: broken input method: cannot find its dictionary" \
    "${broken_input_method[@]}" KORVESSA_BROKEN_INPUT_METHOD=fatal

# A library of the X platform plugin that does not load: the line names it
# (and the loader's reason, in the session's language).
mkdir "$work/broken-libraries"
: >"$work/broken-libraries/libxcb-icccm.so.4"
expect_refusal "a library of the X platform plugin empty" "libqxcb.so: ($work/broken-libraries/libxcb-icccm.so.4: " \
    DISPLAY="$DISPLAY" LD_LIBRARY_PATH="$work/broken-libraries"

# Too few descriptors or too little memory for the platform plugin, or for
# the thread Qt needs: the line says what did not load or start. The
# descriptors the test's own parent left open are closed first.
if ((sanitized)); then
    echo "too few descriptors, too little memory: not run, as the sanitizers need more of both" >&2
else
    launch=(python3 -c 'import os, resource, sys
os.closerange(3, 65536)
resource.setrlimit(resource.RLIMIT_NOFILE, (4, 4))
os.execv(sys.argv[1], sys.argv[1:])')
    expect_refusal "four descriptors" "libqxcb.so: cannot open: Too many open files" DISPLAY="$DISPLAY"
    for limit in 80000 85000; do
        # shellcheck disable=SC2016
        launch=(bash -c 'ulimit -v "$KORVESSA_LIMIT" && exec "$0" "$@"')
        expect_ending "virtual memory limited to $limit KiB" DISPLAY="$DISPLAY" KORVESSA_LIMIT="$limit" &&
            expect_one_line "virtual memory limited to $limit KiB" "Korvessa"
        grep -qE 'platform plugin "xcb" cannot be loaded: .*libqxcb.so|Qt could not start a thread it needs' \
            "$work/stderr" || fail "virtual memory limited to $limit KiB: no cause named: $(head -c 300 "$work/stderr")"
    done
fi
launch=()

# Qt told to abort at its first warning, which is about the runtime folder:
# the warning is written, then Qt aborts as asked.
mkdir -m 777 "$work/open-runtime"
expect_crash "QT_FATAL_WARNINGS, a runtime folder Qt warns about" ABRT DISPLAY="$DISPLAY" \
    XDG_RUNTIME_DIR="$work/open-runtime" QT_FATAL_WARNINGS=1
((sanitized)) || grep -q "wrong permissions on runtime directory" "$work/stderr" ||
    fail "QT_FATAL_WARNINGS: the warning was not written: $(head -c 300 "$work/stderr")"

# No thread to spare: with one process allowed, the user's limit is reached
# by the program itself; with two, by the guard's own thread, and Qt's
# threads find none, with a session bus too. Qt reads the X connection on a
# thread of its own. The limit does not bind root, so root runs the program
# as nobody, from a copy that nobody can reach wherever the build is.
# shellcheck source=../support/copy_for_user.sh
source "$here/../support/copy_for_user.sh"
built=$program
bus_folder=$work
if ((EUID == 0)); then
    chmod 711 "$work"
    bus_folder=$work/for-nobody
    if copy_for_user nobody "$bus_folder" "$built"; then program=$user_program; else program=; fi
fi
if [[ -n "$program" ]]; then
    dbus-daemon --session --address="unix:path=$bus_folder/bus" --nofork --print-address >"$work/bus.out" 2>&1 &
    fakes+=($!)
    wait_for --while $! 10 "the session bus to start" grep -q unix: "$work/bus.out" ||
        fail "the session bus did not start: $(cat "$work/bus.out")"
    for processes in 1 2; do
        # shellcheck disable=SC2016 # expanded by the inner shell
        launch=(bash -c 'ulimit -u "$KORVESSA_PROCESSES" && exec "$0" "$@"')
        ((EUID == 0)) && launch=(runuser -u nobody -- "${launch[@]}")
        expect_refusal "no thread to spare, $processes process(es) allowed" "Qt could not start a thread it needs" \
            DISPLAY="$DISPLAY" KORVESSA_PROCESSES="$processes" DBUS_SESSION_BUS_ADDRESS="unix:path=$bus_folder/bus"
    done
fi
program=$built
launch=()
stop_fakes

# A runtime folder that others may write to makes Qt warn on stderr; with
# stderr closed, the first socket opened would take its place.
stderr_to="&-"
expect_window "stderr closed, a display to show on" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$work/open-runtime"
stderr_to=
stop_x_session

X_SESSION_SCREEN=1024x768x8 start_x_server || exit 1
expect_refusal "a screen of 8 bits a pixel" "cannot show the window's colours at 8 bits a pixel" DISPLAY="$DISPLAY"
stop_x_session

# An X server that lets no one in: its own reason is the line.
# A cookie the program is not given: any display, MIT-MAGIC-COOKIE-1.
python3 -c 'import os, struct, sys
name = b"MIT-MAGIC-COOKIE-1"
field = lambda data: struct.pack(">H", len(data)) + data
sys.stdout.buffer.write(struct.pack(">H", 0xFFFF) + field(b"") + field(b"") + field(name) + field(os.urandom(16)))' \
    >"$work/cookie"
# shellcheck disable=SC2016 # expanded by the inner shell
start_x_server bash -c 'exec "$@" -auth "$0"' "$work/cookie" || exit 1
expect_refusal "an X server that refuses the connection" "refused the connection: Authorization required" \
    DISPLAY="$DISPLAY" XAUTHORITY=/dev/null
stop_x_session

report_checks "no display"
