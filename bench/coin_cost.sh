#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The coin-box benchmark (coin_cost.cpp) as tables, milliseconds by kind of
# text and size, each with its growth over the size before: a paste through
# the real window, an insert through it, and the fare rule alone; then the
# insert again with glibc keeping the memory it frees. On a private Xvfb
# (tests/support/on_x_server.sh), whose clipboard the paste goes through.
#
#   bench/coin_cost.sh BUILD_DIR [MEDIAN_OF]
#
# Prints figures and judges nothing but that the benchmark itself passed.
set -euo pipefail

benchmark=$1/bench/korvessa_coin_cost
on_x_server=$(dirname "$0")/../tests/support/on_x_server.sh
median_of=${2:-5}
[[ -x "$benchmark" ]] || { echo "coin_cost.sh: $benchmark is not built" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

# run NAME [VAR=VALUE...] -- FUNCTION...: those of the benchmark's functions
# into NAME.csv; its own report, in NAME.txt, is shown when it fails.
run() {
    local name=$1 assignments=()
    shift
    while [[ "$1" != -- ]]; do
        assignments+=("$1")
        shift
    done
    shift
    bash "$on_x_server" env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
        "${assignments[@]}" "$benchmark" "$@" -median "$median_of" -o "$work/$name.csv,csv" -o "$work/$name.txt,txt" \
        >/dev/null 2>"$work/$name.err" || {
        grep -sE '^(FAIL|QFATAL)|Loc:' "$work/$name.txt" >&2 || tail -3 "$work/$name.err" >&2
        echo "coin_cost.sh: the benchmark failed" >&2
        exit 1
    }
}

# table FUNCTION TITLE < CSV: rows "function","kind, size","metric",value,...
table() {
    awk -v function_name="$1" -v title="$2" '
    {
        line = $0
        sub(/^"/, "", line)
        gsub(/","/, "\t", line)
        sub(/",/, "\t", line)
        split(line, field, "\t")
        if (field[1] != function_name) next
        split(field[2], tag, ", ")
        split(field[4], value, ",")
        if (!(tag[1] in seen)) { seen[tag[1]] = 1; kinds[++nkinds] = tag[1] }
        if (!(tag[2] in column)) { column[tag[2]] = ++nsizes; sizes[nsizes] = tag[2] }
        ms[tag[1], column[tag[2]]] = value[1]
    }
    END {
        print title
        printf "%-16s", ""
        for (s = 1; s <= nsizes; s++) printf " %18s", sizes[s]
        printf "\n"
        for (k = 1; k <= nkinds; k++) {
            printf "%-16s", kinds[k]
            for (s = 1; s <= nsizes; s++) {
                v = ms[kinds[k], s]
                cell = sprintf(v >= 100 ? "%.0f" : v >= 1 ? "%.2f" : "%.2g", v)
                if (s > 1 && ms[kinds[k], s - 1] > 0) cell = cell sprintf(" (%.1fx)", ms[kinds[k], s] / ms[kinds[k], s - 1])
                printf " %18s", cell
            }
            printf "\n"
        }
    }'
}

run plain -- pastedThroughTheWindow insertedThroughTheWindow ruleAlone
# A megabyte's buffers are large enough that glibc maps them fresh from the
# kernel on every run and gives them back after, while a 100 KB text's are
# reused from the heap. Keeping freed memory in the process shows the growth
# without that step.
run kept GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824 \
    -- insertedThroughTheWindow

echo "Coin box, on a private X server: medians of $median_of runs, ms, and (in brackets) the growth over the size before"
echo
table pastedThroughTheWindow "A paste through the window: Ctrl+V from the X clipboard into the empty Text2, at most 32,767 characters kept, check, message box answered, repaint" <"$work/plain.csv"
echo
table insertedThroughTheWindow "An insert through the window: the whole text put into the empty Text2 at once, check, message box answered, repaint" <"$work/plain.csv"
echo
table ruleAlone "CheckCoin alone, on the same texts" <"$work/plain.csv"
echo
table insertedThroughTheWindow "The insert again, with glibc keeping the memory it frees (no fresh pages for 1 MB)" <"$work/kept.csv"
