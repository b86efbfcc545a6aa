#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the program under strace in a real X session, swipes once and closes
# it, then checks that it started no other program, wrote no file, made no
# directory, opened no network socket, left no process of its own running,
# and left nothing in the home, XDG, temporary or working folders. It does so
# with no D-Bus session bus each time: with a runtime folder, as a desktop
# login gives; without one, as in a session started from a service or a
# script, where libdbus would launch a bus of its own; and with one that Qt
# may not use (missing, a file, another user's, open to others). There Qt
# makes a runtime folder of its own, the missing one or one in the temporary
# folder, as it does for every Qt program, and that is all it may make.
# Also checks that it takes no command line of its own.
#
# The session's home has no font folder. Where a user has one that has no
# fontconfig cache, fontconfig writes that cache on the first start, as it
# does for every program that lists fonts; that is left to fontconfig.
#
#   tst_footprint.sh PROGRAM
set -uo pipefail

program=$(realpath "$1")
# shellcheck source=../support/window_steps.sh
source "$(dirname "$0")/../support/window_steps.sh"
work=$(mktemp -d)
trap 'clean_up "$work"' EXIT

# A session's folders, all empty and private to this run. The runtime folder
# exists, as a session manager makes it, but has no bus in it.
folders=(home config data cache state runtime tmp cwd)
for folder in "${folders[@]}"; do
    mkdir -m 700 "$work/$folder"
done
session_env=(
    HOME="$work/home" TMPDIR="$work/tmp"
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
    XDG_STATE_HOME="$work/state"
)
desktop_env=(-u DBUS_SESSION_BUS_ADDRESS "${session_env[@]}" XDG_RUNTIME_DIR="$work/runtime")
bare_env=(-u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR "${session_env[@]}")
# LeakSanitizer cannot work under ptrace; the other tests of a sanitizer build look for leaks.
sanitizer_env=(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")

start_x_session || exit 1

# run_processes MARK: the processes started with KORVESSA_FOOTPRINT_RUN=MARK,
# strace, the tracer, left out.
run_processes() {
    local pid
    for pid in $(marked_processes "KORVESSA_FOOTPRINT_RUN=$1"); do
        [[ "$(cat "/proc/$pid/comm" 2>/dev/null)" == strace ]] || echo "$pid"
    done
}

tracer_gone() {
    [[ -z "$(marked_processes "KORVESSA_FOOTPRINT_RUN=$1")" ]]
}

# run_once NAME ENV [ARG...]: opens the window with the env(1) arguments in
# the array named ENV, swipes with Enter, closes it with Alt+F4; the program
# must end with status 0, leaving no process of its own running. Under the
# tracer, NAME.trace gets the trace.
run_once() {
    local name=$1 left
    local -n run_env=$2
    shift 2
    local mark="$work/$name"
    local traced=()
    ((${#tracer[@]} > 0)) && traced=("${tracer[@]}" -o "$work/$name.trace")
    open_swipe_close "$work/$name" env -C "$work/cwd" "${run_env[@]}" KORVESSA_FOOTPRINT_RUN="$mark" \
        "${sanitizer_env[@]}" "${traced[@]}" "$program" "$@"

    left=$(run_processes "$mark")
    if [[ -n "$left" ]]; then
        # shellcheck disable=SC2086 # one process id a word
        fail "$name: left running after it ended:"$'\n'"$(ps -o pid=,args= -p ${left//$'\n'/,})"
        # shellcheck disable=SC2086
        kill $left 2>/dev/null
    fi
    left_count[$name]=$(wc -w <<<"$left")
    # The tracer ends once the last process it follows has.
    wait_for 10 "$name: strace to end after the program" tracer_gone "$mark" ||
        fail "$name: strace still running 10 s after the program ended"
}

declare -A left_count

# whole_calls TRACE: the trace with each call on one line. Where threads of a
# process make calls at the same time, strace ends one call's line with
# "<unfinished ...>" and gives its result later on a "<... NAME resumed>" line
# of the same thread; the two are joined here, so that a call is judged with
# its result.
whole_calls() {
    awk '
    / <unfinished \.\.\.>$/ { sub(/ <unfinished \.\.\.>$/, ""); pending[$1] = $0; next }
    $2 == "<..." && ($1 in pending) { rest = $0; sub(/^[0-9]+ +<\.\.\. [a-z0-9_]+ resumed>/, "", rest)
        print pending[$1] rest; delete pending[$1]; next }
    { print }
    END { for (pid in pending) print pending[pid] " <unfinished ...>" }' "$1"
}

# Where Qt makes a runtime folder of its own, in a session without a usable one.
qt_runtime_folder="($work/tmp/runtime-[^/\"]+|$work/runtime-missing)"

# check_trace NAME [QT_FOLDER]: what the program and anything it started did,
# from NAME.trace; with QT_FOLDER, but for Qt's own runtime folder.
check_trace() {
    local name=$1 qt_folder=${2:-'^$'} trace=$work/$1.calls started made written network connected folder left
    whole_calls "$work/$1.trace" >"$trace"

    # Starting any other program counts, even if it failed.
    started=$(grep -E '^[0-9]+ +execve(at)?\(' "$trace" | grep -vF "execve(\"$program\", ")
    [[ -n "$started" ]] && fail "$name: starts other programs:"$'\n'"$started"

    # Any call that makes, removes, renames or links a file or folder counts,
    # even if it failed, since on another machine it might not. Only making a
    # folder that is already there changes nothing (Qt does that with the
    # runtime folder), and Qt's own runtime folder is left to Qt.
    made=$(grep -E '^[0-9]+ +(mkdir|mkdirat|rmdir|unlink|unlinkat|rename|renameat|renameat2|link|linkat|symlink|symlinkat|mknod|mknodat|truncate|creat)\(' "$trace" |
        grep -vE '^[0-9]+ +mkdir(at)?\(.* = -1 EEXIST' |
        grep -vE "^[0-9]+ +mkdir(at)?\\((AT_FDCWD, )?\"$qt_folder\", ")
    [[ -n "$made" ]] && fail "$name: changes the file system:"$'\n'"$made"

    # Opening for writing counts unless it is a device such as /dev/null.
    written=$(grep -E '^[0-9]+ +(open|openat|openat2)\(' "$trace" | grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND' |
        grep -vE '"/dev/(null|tty|pts/|dri/)')
    [[ -n "$written" ]] && fail "$name: opens files for writing:"$'\n'"$written"

    network=$(grep -E '^[0-9]+ +socket\(' "$trace" | grep -v 'socket(AF_UNIX')
    [[ -n "$network" ]] && fail "$name: opens network sockets:"$'\n'"$network"
    # A sendto without an address goes to the peer that connect named.
    connected=$(grep -E '^[0-9]+ +(connect|bind|sendto)\(' "$trace" | grep -v 'sa_family=AF_UNIX' |
        grep -vE '^[0-9]+ +sendto\(.*, NULL, 0(\)| <unfinished)')
    [[ -n "$connected" ]] && fail "$name: connects outside the machine's own sockets:"$'\n'"$connected"

    for folder in "${folders[@]}"; do
        left=$(find "$work/$folder" -mindepth 1 | grep -vxE "$qt_folder" | head -20)
        [[ -n "$left" ]] && fail "$name: left in $folder:"$'\n'"$left"
        find "$work/$folder" -mindepth 1 -delete
    done

    echo "$name: $(grep -c . <<<"$started") other programs started, $(grep -c . <<<"$made") changes to the file system," \
        "$(grep -c . <<<"$written") files opened for writing, ${left_count[$name]} processes left running"
}

# The trace, one line per call of the program and of every process it starts;
# -D: strace is not the program's parent, so the program's end is seen as it
# happens, even while a process it started goes on.
tracer=(strace -D -f -qq -e trace=%file,%network,%process)
run_once with_runtime_folder desktop_env
check_trace with_runtime_folder
run_once bare_session bare_env
check_trace bare_session "$qt_runtime_folder"

# Runtime folders that Qt may not use. Run as root, another user's folder is
# nobody's; otherwise it is root's.
touch "$work/runtime-file"
mkdir -m 700 "$work/runtime-of-another"
mkdir -m 777 "$work/runtime-open"
if ((EUID == 0)); then
    chown nobody "$work/runtime-of-another"
else
    rmdir "$work/runtime-of-another" && ln -s / "$work/runtime-of-another"
fi
for run in missing:runtime-missing a_file:runtime-file of_another_user:runtime-of-another \
    open_to_others:runtime-open; do
    # shellcheck disable=SC2034 # run_once reads it by name
    unusable_env=("${desktop_env[@]}" XDG_RUNTIME_DIR="$work/${run#*:}")
    run_once "runtime_folder_${run%%:*}" unusable_env
    check_trace "runtime_folder_${run%%:*}" "$qt_runtime_folder"
    rm -rf "$work/runtime-missing"
done
left=$(find "$work/runtime-open" -mindepth 1)
[[ -n "$left" ]] && fail "runtime_folder_open_to_others: left in it: $left"

# No command line of its own: options and words change nothing, print nothing.
tracer=()
run_once arguments desktop_env --help --version -h -v /tmp/some-file.txt
[[ -s "$work/arguments.stdout" ]] && fail "prints on stdout for arguments: $(head -c 300 "$work/arguments.stdout")"
grep -qiE 'usage|unknown|option|version' "$work/arguments.stderr" &&
    fail "answers its arguments: $(head -c 300 "$work/arguments.stderr")"

report_checks "footprint"
