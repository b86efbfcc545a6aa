#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The coin-box benchmark (coin_cost.cpp) as two tables, milliseconds by kind
# of text and size, each with its growth over the size before: through the
# real window, and the fare rule alone. Then the window's again with glibc
# keeping the memory it frees.
#
#   bench/coin_cost.sh BUILD_DIR [MEDIAN_OF]
#
# Prints figures and judges nothing but that the benchmark itself passed.
set -euo pipefail

benchmark=$1/bench/korvessa_coin_cost
median_of=${2:-5}
[[ -x "$benchmark" ]] || { echo "coin_cost.sh: $benchmark is not built" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

# run NAME [VAR=VALUE...]: the benchmark into NAME.csv; its own report, in
# NAME.txt, is shown when it fails.
run() {
    local name=$1
    shift
    env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: "$@" \
        "$benchmark" -median "$median_of" -o "$work/$name.csv,csv" -o "$work/$name.txt,txt" 2>/dev/null || {
        grep -E '^(FAIL|QFATAL)|Loc:' "$work/$name.txt" >&2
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

run plain
# A megabyte's buffers are large enough that glibc maps them fresh from the
# kernel on every run and gives them back after, while a 100 KB text's are
# reused from the heap. Keeping freed memory in the process shows the growth
# without that step.
run kept GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824

echo "Coin box, offscreen: medians of $median_of runs, ms, and (in brackets) the growth over the size before"
echo
table throughTheWindow "Through the window: paste into the empty Text2, check, message box answered, repaint" <"$work/plain.csv"
echo
table ruleAlone "CheckCoin alone, on the same texts" <"$work/plain.csv"
echo
table throughTheWindow "Through the window, with glibc keeping the memory it frees (no fresh pages for 1 MB)" <"$work/kept.csv"
