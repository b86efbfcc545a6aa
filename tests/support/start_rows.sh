# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Rows for the tests of the program's start: each starts the program with
# the environment and command line it gives, and nothing of the caller's
# display, platform or bus, in an empty folder of its own, and checks how
# the start ended. Source this file, then:
#
#   start_rows_begin PROGRAM      a work folder (START_ROWS_WORK) with an
#                                 empty runtime folder; the caller traps
#                                 start_rows_end on EXIT
#   start_rows_end                stops the fakes and the X server, removes
#                                 the work folder
#   start_x_server                an X server for the rows (x_session.sh)
#   start_fake WHERE MODE [ARG...]
#                                 a socket of fake_socket.py's (a display or
#                                 bus that misbehaves), listening once this
#                                 returns; sets fake to its display, ":N"
#   stop_fakes
#
# and the rows, each NAME [OPTION...] [VAR=VALUE...] [-- ARG...]:
#
#   expect_refusal NAME REASON    ends by itself with status 1 and one line on
#                                 stderr, the program's, which gives REASON
#   expect_crash NAME SIGNAL      dies of the signal and blames no display
#   expect_start NAME             gets as far as waiting in its event loop
#   expect_window NAME            draws its window's first frame (the start's
#                                 guard ends), and is still running
#
# OPTIONs, which hold for that row alone:
#   --within S        the seconds the row has, from start to end; 20 by default
#   --limit RES=N     a resource limit, as prlimit --RES=N (nofile, nproc, as);
#                     with nofile, the descriptors the caller left open are
#                     closed first
#   --as USER         run as USER from a copy USER can reach (copy_for_user.sh)
#   --stderr TARGET   stderr closed (-) or to descriptor N, not to a file
#   --wrap SCRIPT     run through the shell script, as bash SCRIPT PROGRAM...
#   --quiet           (expect_window) and nothing said on stderr
#   --says TEXT       (expect_window) and one line on stderr, which has TEXT
#
# Each row fails where the program leaves a process of its own or a file in
# its folder, such as a core dump. Nothing of the caller's changes but
# `failures` and the variables named above.
#
# Brings in x_session.sh and checks.sh. Needs python3 (fake_socket.py),
# util-linux (prlimit).

# shellcheck source=x_session.sh
source "${BASH_SOURCE[0]%/*}/x_session.sh"
# shellcheck source=copy_for_user.sh
source "${BASH_SOURCE[0]%/*}/copy_for_user.sh"

start_rows_begin() {
    START_ROWS_PROGRAM=$(realpath "$1")
    START_ROWS_WORK=$(mktemp -d) && mkdir -m 700 "$START_ROWS_WORK/runtime"
    START_ROWS_FAKES=()
    # Under AddressSanitizer a crash is the sanitizer's report.
    START_ROWS_SANITIZED=0
    ldd "$START_ROWS_PROGRAM" | grep -q libasan && START_ROWS_SANITIZED=1
}

start_rows_end() {
    stop_fakes
    stop_x_session
    [[ -z "${START_ROWS_WORK:-}" ]] || rm -rf "$START_ROWS_WORK"
}

start_fake() {
    local out=$START_ROWS_WORK/fake.out
    # Emptied here, not by the job's own redirection, which may come after
    # the first look and leave the last fake's "ready" to be read.
    : >"$out"
    python3 "${BASH_SOURCE[0]%/*}/fake_socket.py" "$@" >"$out" 2>&1 &
    START_ROWS_FAKES+=($!)
    wait_for --while $! 10 "the fake socket $1 ($2) to listen" grep -q ready "$out" ||
        { fail "the fake socket $1 ($2) did not start: $(cat "$out")"; return 1; }
    fake=$(sed -n 's/^ready //p' "$out")
}

stop_fakes() {
    local pid
    for pid in "${START_ROWS_FAKES[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    START_ROWS_FAKES=()
}

# start_rows_run COMMAND...: for a background job, in the row's empty folder,
# where a core dump lands; with nofile limited, the caller's descriptors
# closed first, as they would count against the limit.
start_rows_run() {
    local fd
    cd "$START_ROWS_WORK/cwd" && ulimit -c unlimited 2>/dev/null
    if [[ "${row_limits[*]}" == *--nofile=* ]]; then
        for fd in /proc/self/fd/*; do
            fd=${fd##*/}
            ((fd > 2)) && eval "exec $fd>&-" 2>/dev/null
        done
    fi
    exec "$@"
}

# start_row KIND NAME [OPTION...] [VAR=VALUE...] [-- ARG...]: starts the
# program for the row. Sets pid, started, mark and the row_* options.
start_row() {
    local program=$START_ROWS_PROGRAM assignments=() user= wrap=()
    row_within=20 row_stderr= row_quiet=0 row_says= row_limits=()
    while (($# > 0)); do
        case $1 in
            --within) row_within=$2; shift 2 ;;
            --limit) row_limits+=("--${2%%=*}=${2#*=}"); shift 2 ;;
            --as) user=$2; shift 2 ;;
            --stderr) row_stderr=$2; shift 2 ;;
            --wrap) wrap=(bash "$2"); shift 2 ;;
            --quiet) row_quiet=1; shift ;;
            --says) row_says=$2; shift 2 ;;
            --) shift; break ;;
            *=*) assignments+=("$1"); shift ;;
            *) break ;;
        esac
    done
    local work=$START_ROWS_WORK
    rm -rf "$work/cwd" "$work/stdout" "$work/stderr" && mkdir -m 1777 "$work/cwd"
    if [[ -n "$user" ]]; then
        chmod 711 "$work"
        if [[ ! -d "$work/for-$user" ]]; then
            copy_for_user "$user" "$work/for-$user" "$program" || return 1
        fi
        program=$work/for-$user/bin/${program##*/}
    fi
    mark="KORVESSA_START_ROW=$work/$RANDOM"
    local command=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE -u XDG_CURRENT_DESKTOP
        -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS XDG_RUNTIME_DIR="$work/runtime" "$mark"
        "${assignments[@]}")
    ((${#row_limits[@]} > 0)) && command+=(prlimit "${row_limits[@]}" --)
    command+=("${wrap[@]}")
    [[ -n "$user" ]] && command=(runuser -u "$user" -- "${command[@]}")
    command+=("$program" "$@")
    case $row_stderr in
        '') start_rows_run "${command[@]}" >"$work/stdout" 2>"$work/stderr" & ;;
        -) start_rows_run "${command[@]}" >"$work/stdout" 2>&- & ;;
        *) start_rows_run "${command[@]}" >"$work/stdout" 2>&"$row_stderr" & ;;
    esac
    pid=$!
    started=${EPOCHREALTIME//[!0-9]/}
}

# end_row NAME [--core]: stops the program if it still runs; sets status
# and elapsed (whole seconds), and fails where it left a process or a file;
# with --core, but for its core dump.
end_row() {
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
    [[ "${2:-}" == --core ]] && rm -f "$START_ROWS_WORK/cwd"/core*
    [[ -n "$(ls -A "$START_ROWS_WORK/cwd")" ]] && fail "$1: left files behind: $(ls -A "$START_ROWS_WORK/cwd")"
}

said() {
    head -c 400 "$START_ROWS_WORK/stderr" 2>/dev/null
}

# ends_with NAME STATUS [ROW...]: the program ends by itself within the
# row's bound, with the status; a crash's status may leave a core dump.
ends_with() {
    local name=$1 expected=$2 in_time=0 core=
    shift 2
    ((expected > 128)) && core=--core
    start_row "$@" || return 1
    wait_for "$row_within" "$name: the program to end" ended "$pid" && in_time=1
    end_row "$name" $core
    ((in_time)) || { fail "$name: still running $row_within s after its start; stderr: $(said)"; return 1; }
    ((status == expected)) || { fail "$name: exit status $status, expected $expected; stderr: $(said)"; return 1; }
}

# one_line NAME TEXT: stderr is one line, the program's, which has TEXT in
# it, and stdout is empty.
one_line() {
    local lines
    lines=$(wc -l <"$START_ROWS_WORK/stderr")
    ((lines == 1)) || fail "$1: $lines lines on stderr, expected 1: $(said)"
    grep -qE '^Korvessa( needs a graphical display, but |: )' "$START_ROWS_WORK/stderr" ||
        fail "$1: stderr is not the program's line: $(said)"
    grep -qF -- "$2" "$START_ROWS_WORK/stderr" || fail "$1: stderr does not say '$2': $(said)"
    [[ -s "$START_ROWS_WORK/stdout" ]] && fail "$1: wrote to stdout: $(head -c 300 "$START_ROWS_WORK/stdout")"
}

expect_refusal() {
    local name=$1 reason=$2
    shift 2
    ends_with "$name" 1 "$@" && one_line "$name" "$reason"
}

expect_crash() {
    local name=$1 signal=$2
    shift 2
    # The sanitizer reports a fault and ends with status 1; it leaves an abort be.
    if ((START_ROWS_SANITIZED)) && [[ $signal == SEGV ]]; then
        ends_with "$name" 1 "$@" && grep -q "AddressSanitizer.*$signal" "$START_ROWS_WORK/stderr" ||
            fail "$name: no sanitizer report of $signal: $(said)"
    else
        ends_with "$name" $((128 + $(kill -l "$signal"))) "$@"
    fi
    grep -q 'graphical display' "$START_ROWS_WORK/stderr" && fail "$name: blamed the display for a crash: $(said)"
}

# Blocked in a poll: the event loop, waiting for events.
waits_for_events() {
    [[ "$(cat "/proc/$1/wchan" 2>/dev/null)" == *poll* ]]
}

expect_start() {
    local name=$1
    shift
    start_row "$@" || return 1
    wait_for --while "$pid" "$row_within" "$name: the program to wait for events" waits_for_events "$pid"
    end_row "$name"
    ((status == 143)) || fail "$name: ended with status $status instead of running: $(said)"
    grep -q 'graphical display' "$START_ROWS_WORK/stderr" && fail "$name: asked for a display it does not need"
}

# The start's guard ends once the window has drawn its first frame, and the
# event loop waits for what comes next; the guard is there long before the
# first poll.
window_drawn() {
    waits_for_events "$1" && ! grep -qx 'start guard' /proc/"$1"/task/*/comm 2>/dev/null
}

expect_window() {
    local name=$1
    shift
    start_row "$@" || return 1
    wait_for --while "$pid" "$row_within" "$name: the window's first frame" window_drawn "$pid" ||
        fail "$name: the window was not drawn"
    end_row "$name"
    ((status == 143)) || { fail "$name: ended with status $status instead of running: $(said)"; return; }
    if ((row_quiet)); then
        [[ -s "$START_ROWS_WORK/stderr" ]] && fail "$name: said something: $(said)"
    elif [[ -n "$row_says" ]]; then
        one_line "$name" "$row_says"
    fi
}
