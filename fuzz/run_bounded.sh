#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# run_bounded.sh LOG FUZZER ARG...: runs the fuzzer with its arguments, keeps
# its running commentary in LOG and prints only the figures: coverage at the
# start and the end, executions, inputs found. On a failure it prints the
# report too: the check broken or the sanitizer's finding, and the input.
set -uo pipefail

log=$1
shift
status=0
"$@" >"$log" 2>&1 || status=$?
grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::|^Done ' "$log"
if ((status != 0)); then
    echo "the fuzzer failed with status $status; from $log:"
    awk '/^coin text of|^simple reading:|runtime error:|ERROR: /{found=1} found' "$log" | head -n 150
fi
exit "$status"
