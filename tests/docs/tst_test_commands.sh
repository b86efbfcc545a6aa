#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The commands tests/README.md gives for running one test or a few, as
# written there, from the project's folder, with this build tree in place of
# build/. Each ctest command must select tests (listed with -N: running them
# again would repeat this very run); any other command, such as one function
# of a Qt Test executable, must run and pass, and run that function alone.
#
#   tst_test_commands.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

source_dir=$1
build_dir=$2
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The block of commands after "To run one test".
mapfile -t commands < <(awk '/^To run one test/ { found = 1 }
    found && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside' "$source_dir/tests/README.md")
((${#commands[@]} > 0)) || fail "tests/README.md has no block of commands after \"To run one test\""

cd "$source_dir"
for written in "${commands[@]}"; do
    command=${written%%#*}
    command=${command%"${command##*[! ]}"}
    # build, as an argument or at the head of a path: this tree, through a
    # variable, so that its name needs no quoting here.
    command=$(sed -E 's#(^| )build(/| |$)#\1"$build_dir"\2#g' <<<"$command")
    status=0
    if [[ $command == ctest\ * ]]; then
        eval "$command -N" >"$work/out" 2>&1 || status=$?
        count=$(sed -n 's/^Total Tests: //p' "$work/out")
        if ((status != 0)) || [[ -z "$count" ]] || ((count == 0)); then
            fail "'$written' selects no test: $(tail -n 1 "$work/out")"
        else
            echo "'$written': $count tests: $(sed -n 's/^ *Test *#[0-9]*: //p' "$work/out" | head -n 4 | paste -sd ' ')..."
        fi
        continue
    fi
    eval "$command" >"$work/out" 2>&1 || status=$?
    if ((status != 0)); then
        fail "'$written' ended with status $status: $(grep -m1 -E '^(FAIL!|QWARN|Function not found)|not found' "$work/out" ||
            tail -n 1 "$work/out")"
        continue
    fi
    # A Qt Test executable given a function runs it, and nothing else but
    # the set-up and clean-up.
    function=${command##* }
    ran=$(sed -n 's/^PASS   : [^:]*::\([^(]*\)(.*/\1/p' "$work/out" | grep -vxE 'initTestCase|cleanupTestCase' | sort -u |
        paste -sd ' ')
    if grep -q '^Totals: ' "$work/out" && [[ "$ran" != "$function" ]]; then
        fail "'$written' ran '$ran', not $function alone"
    fi
    echo "'$written': $(grep -m1 '^Totals: ' "$work/out" || echo "status 0")"
done

report_checks "test commands"
