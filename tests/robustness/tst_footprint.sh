#!/usr/bin/env bash
# Runs the program under strace in a real X session, swipes once and closes
# it, then checks that it wrote no file, made no directory, opened no network
# socket, and left nothing in the home, XDG or working folders. Also checks
# that it takes no command line of its own.
#
#   tst_footprint.sh PROGRAM
set -uo pipefail

program=$(realpath "$1")
here=$(dirname "$0")
# shellcheck source=../e2e/lib/x_session.sh
source "$here/../e2e/lib/x_session.sh"
# shellcheck source=../e2e/lib/checks.sh
source "$here/../e2e/lib/checks.sh"
work=$(mktemp -d)

# A desktop session's folders, all empty and private to this run. The
# runtime folder exists, as a session manager makes it.
folders=(home config data cache state runtime cwd)
for folder in "${folders[@]}"; do
    mkdir -m 700 "$work/$folder"
done
session_env=(
    HOME="$work/home"
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
    XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
)
# LeakSanitizer cannot work under ptrace; the other tests of a sanitizer build look for leaks.
sanitizer_env=(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")

start_x_session || exit 1

# run_once NAME [ARG...]: opens the window, swipes with Enter, closes it with
# Alt+F4; the balance box must change and the program end with status 0.
run_once() {
    local name=$1 window pid
    shift
    (cd "$work/cwd" && exec env "${session_env[@]}" "${sanitizer_env[@]}" "${tracer[@]}" "$program" "$@" \
        >"$work/$name.stdout" 2>"$work/$name.stderr") &
    pid=$!
    if ! window=$(wait_for_window Korvessa); then
        fail "$name: no window: $(head -c 600 "$work/$name.stderr")"
        kill "$pid" 2>/dev/null
        wait "$pid"
        return
    fi
    sleep 0.3
    balance_shot "$window" "$work/$name-before.png"
    xdotool windowactivate --sync "$window" key Return
    wait_for_balance "$window" "$work/$name-after.png" differs "$work/$name-before.png" ||
        fail "$name: Enter did not swipe"
    close_window "$window" "$pid"
    [[ "$closed_status" == 0 ]] ||
        fail "$name: exit status after Alt+F4: $closed_status: $(head -c 600 "$work/$name.stderr")"
}

# The trace, one line per call of every process the program starts.
tracer=(strace -f -qq -o "$work/trace" -e trace=%file,%network,%process)
run_once traced

# Any call that makes, removes, renames or links a file or folder counts,
# even if it failed, since on another machine it might not. Only making a
# folder that is already there changes nothing: Qt does that with the runtime folder.
made=$(grep -E '^[0-9]+ +(mkdir|mkdirat|rmdir|unlink|unlinkat|rename|renameat|renameat2|link|linkat|symlink|symlinkat|mknod|mknodat|truncate|creat)\(' "$work/trace" |
    grep -vE '^[0-9]+ +mkdir(at)?\(.* = -1 EEXIST')
[[ -n "$made" ]] && fail "changes the file system:"$'\n'"$made"

# Opening for writing counts unless it is a device such as /dev/null.
written=$(grep -E '^[0-9]+ +(open|openat|openat2)\(' "$work/trace" | grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND' |
    grep -vE '"/dev/(null|tty|pts/|dri/)')
[[ -n "$written" ]] && fail "opens files for writing:"$'\n'"$written"

network=$(grep -E '^[0-9]+ +socket\(' "$work/trace" | grep -v 'socket(AF_UNIX')
[[ -n "$network" ]] && fail "opens network sockets:"$'\n'"$network"
connected=$(grep -E '^[0-9]+ +(connect|bind|sendto)\(' "$work/trace" | grep -v 'sa_family=AF_UNIX')
[[ -n "$connected" ]] && fail "connects outside the machine's own sockets:"$'\n'"$connected"

for folder in "${folders[@]}"; do
    left=$(find "$work/$folder" -mindepth 1 | head -20)
    [[ -n "$left" ]] && fail "left in $folder:"$'\n'"$left"
done

# No command line of its own: options and words change nothing, print nothing.
tracer=()
run_once arguments --help --version -h -v /tmp/some-file.txt
[[ -s "$work/arguments.stdout" ]] && fail "prints on stdout for arguments: $(head -c 300 "$work/arguments.stdout")"
grep -qiE 'usage|unknown|option|version' "$work/arguments.stderr" &&
    fail "answers its arguments: $(head -c 300 "$work/arguments.stderr")"

if ((failures > 0)); then
    echo "$failures check(s) failed; the trace and screenshots are in $work" >&2
    exit 1
fi
rm -rf "$work"
echo "footprint: all checks passed"
