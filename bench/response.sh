#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Response benchmark: how long the window takes to show the answer to a
# passenger's click or keystroke, timed from outside the process by
# korvessa_response_probe, in the session bench_session.sh sets up. ROUNDS
# starts of the program (9 when left out), six swipes and six coin-box
# keystrokes each, so 54 of each kind, every round's first message box among
# them. Prints the median and the worst of each kind, and of the first boxes
# on their own, with the frame of a 60 Hz display (16.7 ms) to compare with.
#
#   bench/response.sh BUILD_DIR [ROUNDS [bare|desktop]]
#
# The desktop session runs inside bench/desktop_session.sh. Needs xvfb.
# Prints figures and judges nothing.
set -euo pipefail

build=$1
rounds=${2:-9}
kind=${3:-bare}
probe=$build/bench/korvessa_response_probe
program=$build/korvessa
for file in "$probe" "$program"; do
    [[ -x "$file" ]] || { echo "response.sh: $file is not built" >&2; exit 1; }
done

# shellcheck source=bench_session.sh
source "$(dirname "$0")/bench_session.sh"
work=$(mktemp -d)
trap 'stop_bench_session; rm -rf "$work"' EXIT
start_bench_session "$kind"

# One round not counted first, for the file caches.
"${pin_probes[@]}" "$probe" 1 "$program" >/dev/null
"${pin_probes[@]}" "$probe" "$rounds" "$program" >"$work/samples"

echo "Responses: press to the answer on screen, $rounds starts of the program"
echo "Session: $session; pinning: $pinning"
echo
awk '
function report(label, key, first,    n, i, j, t, list, v) {
    n = 0
    for (i = 1; i <= count; i++)
        if (kind[i] == key && (!first || step[i] == 0))
            list[++n] = ms[i]
    for (i = 2; i <= n; i++)
        for (j = i; j > 1 && list[j - 1] > list[j]; j--) {
            t = list[j]; list[j] = list[j - 1]; list[j - 1] = t
        }
    v = n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
    printf "%-52s %5d %9.2f %9.2f %9.2f\n", label, n, v, list[1], list[n]
}
{
    split($1, kv, "="); split($3, st, "=")
    count++
    kind[count] = kv[1]; ms[count] = kv[2] + 0; step[count] = st[2] + 0
}
END {
    printf "%-52s %5s %9s %9s %9s\n", "ms", "count", "median", "best", "worst"
    report("swipe: click to the balance box repainted", "swipe_ms", 0)
    report("coin box: keystroke to the message box painted", "box_ms", 0)
    report("  the first message box of each start", "box_ms", 1)
    printf "\none frame at 60 Hz: 16.7 ms\n"
}' "$work/samples"
