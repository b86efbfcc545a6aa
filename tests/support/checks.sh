# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Checks shared by the test scripts: failure bookkeeping, waiting for a
# thing with a bound, and finding the processes a run left. x_session.sh and
# window_steps.sh build on it and bring it in. Changes nothing of the
# caller's but `failures`.

failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# report_checks WHAT: the script's last line, "WHAT: all checks passed", or
# how many failed, with status 1.
report_checks() {
    if ((failures > 0)); then
        echo "$1: $failures check(s) failed" >&2
        return 1
    fi
    echo "$1: all checks passed"
}

# keep_if_failed FOLDER: for a trap on EXIT: removes FOLDER, or where a
# check failed keeps it for a look and says where.
keep_if_failed() {
    if ((failures > 0)); then
        echo "screenshots and logs kept in $1" >&2
    else
        rm -rf "$1"
    fi
}

# wait_for [--while PID] SECONDS WHAT COMMAND [ARG...]: runs COMMAND until it
# succeeds. Gives up after SECONDS, or at once when process PID ends, saying
# on stderr what it waited for, and fails.
wait_for() {
    local watched=
    if [[ "$1" == --while ]]; then
        watched=$2
        shift 2
    fi
    local seconds=$1 what=$2 start now
    shift 2
    # Microseconds; the locale may write the decimal point as a comma.
    start=${EPOCHREALTIME//[!0-9]/}
    until "$@"; do
        if [[ -n "$watched" ]] && ! running "$watched"; then
            echo "wait_for: gave up waiting for $what: process $watched ended" >&2
            return 1
        fi
        now=${EPOCHREALTIME//[!0-9]/}
        if ((now - start > seconds * 1000000)); then
            echo "wait_for: gave up after $seconds s waiting for $what" >&2
            return 1
        fi
        sleep 0.05
    done
}

# running PID: the process is there and has not ended; one that has ended
# stays a zombie until this shell takes its status.
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) && [[ "${stat##*) }" != Z* ]]
}

ended() {
    ! running "$1"
}

# marked_processes NAME=VALUE: the processes with that variable in their
# environment, which every process a program starts inherits, whatever
# became of its parent.
marked_processes() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        grep -qzxF "$1" "$environ" 2>/dev/null || continue
        pid=${environ#/proc/}
        echo "${pid%/environ}"
    done
}
