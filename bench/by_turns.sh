#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One technique measured: program B against program A (two builds, one with
# the technique and one without), by turns, in the benchmarks' sessions.
# Each turn starts A and B once each, the one that goes first changing every
# turn, so that a machine growing busier or quieter weighs on both alike.
# Prints, for each, the median time from exec to the first painted frame and
# VmRSS then; with ROUNDS, the response probe's figures by turns too (the
# swipe, every message box, and the first box of each start: median and
# worst). B - A is the median of the turns' differences, with the range that
# holds the true median at 95 % (the order statistics of a sign test), so a
# difference within the noise shows as a range across 0. First, a run of
# each that is not counted compares their pixels: the first frame, and the
# window after a swipe and with a message box open.
#
#   bench/by_turns.sh BUILD_DIR PROGRAM_A PROGRAM_B [RUNS [ROUNDS [bare|desktop]]]
#
# BUILD_DIR holds the probes (built with -DKORVESSA_BENCH=ON). RUNS: start-up
# turns (41 when left out). ROUNDS: response turns, one start of each program
# a turn, six swipes and six boxes each (0 when left out: none). Without a
# session kind, the bare session and then the desktop-like one.
# KORVESSA_BENCH_ONE_PROCESSOR=1 gives the programs one processor alone
# (bench_session.sh). Needs xvfb. Prints figures and judges nothing.
set -euo pipefail

build=$1
declare -A programs=([A]=$2 [B]=$3)
runs=${4:-41}
rounds=${5:-0}
kind=${6:-}
paint_probe=$build/bench/korvessa_paint_probe
response_probe=$build/bench/korvessa_response_probe
for file in "$paint_probe" "$response_probe" "${programs[A]}" "${programs[B]}"; do
    [[ -x "$file" ]] || { echo "by_turns.sh: $file is not built" >&2; exit 1; }
done
((runs >= 1 && rounds >= 0)) || { echo "by_turns.sh: RUNS must be positive, ROUNDS not negative" >&2; exit 1; }

if [[ -z "$kind" ]]; then
    "$0" "$build" "$2" "$3" "$runs" "$rounds" bare
    echo
    exec "$(dirname "$0")/desktop_session.sh" "$0" "$build" "$2" "$3" "$runs" "$rounds" desktop
fi

# shellcheck source=bench_session.sh
source "$(dirname "$0")/bench_session.sh"
work=$(mktemp -d)
trap 'stop_bench_session; rm -rf "$work"' EXIT
start_bench_session "$kind"

# turn I: A then B, or B then A, by turns.
turn() {
    if (($1 % 2 == 0)); then echo A B; else echo B A; fi
}

# same FILE...: "same" where A's and B's copies of each file are identical.
same() {
    local file
    for file in "$@"; do
        cmp -s "$work/A/$file" "$work/B/$file" || { echo "DIFFERENT ($file)"; return; }
    done
    echo same
}

for name in A B; do
    mkdir "$work/$name"
    "${pin_probes[@]}" "$paint_probe" --snapshot "$work/$name/first.ppm" "${programs[$name]}" >/dev/null
    "${pin_probes[@]}" "$response_probe" --snapshots "$work/$name" 1 "${programs[$name]}" >/dev/null
done

touch "$work/responses"
for ((i = 0; i < runs; i++)); do
    for name in $(turn "$i"); do
        echo "$name turn=$i $("${pin_probes[@]}" "$paint_probe" "${programs[$name]}")" >>"$work/starts"
    done
done
for ((i = 0; i < rounds; i++)); do
    for name in $(turn "$i"); do
        "${pin_probes[@]}" "$response_probe" 1 "${programs[$name]}" | sed "s/^/$name turn=$i /" >>"$work/responses"
    done
done

echo "By turns: B against A, $runs start-ups and $rounds response rounds of each"
echo "Session: $session; pinning: $pinning"
echo "A  ${programs[A]}"
echo "B  ${programs[B]}"
echo "pixels: the first frame $(same first.ppm); after a swipe and with a box open $(same start.ppm swipe.ppm box.ppm)"
echo
# Lines of "A|B turn=I key=value ..."; a sample is keyed by its turn and, for
# responses, its step, so that A's and B's pair up.
awk '
function sort(list, n,    i, j, t) {
    for (i = 2; i <= n; i++)
        for (j = i; j > 1 && list[j - 1] > list[j]; j--) {
            t = list[j]; list[j] = list[j - 1]; list[j - 1] = t
        }
}
function median(list, n) {
    sort(list, n)
    return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
}
# The sign test: the k-th smallest and largest of n differences hold the
# median at 95 % where fewer than k fall below it with at most 2.5 % chance.
function rank_for_95(n,    p, sum, k) {
    p = 2 ^ -n; sum = p; k = 0
    while (sum <= 0.025) { k++; p = p * (n - k + 1) / k; sum += p }
    return k
}
# row(LABEL, KEY, HOW): medians of A and B, B / A, and the median of the
# differences of the turns. HOW may hold "first": the first box of each start
# only; and "worst": the worst sample of each program instead, no range.
function row(label, key, how,    id, n, a, b, d, k, ma, mb, r, f) {
    n = 0
    f = key ~ /kib/ ? "%9.0f" : "%9.2f"
    for (id in value) {
        split(id, part, SUBSEP)
        if (part[1] != "A" || part[2] != key || (index(how, "first") && part[4] != 0)) continue
        if (!(("B", part[2], part[3], part[4]) in value)) continue
        a[++n] = value[id]; b[n] = value["B", part[2], part[3], part[4]]; d[n] = b[n] - a[n]
    }
    if (n == 0) return
    if (index(how, "worst")) {
        sort(a, n); sort(b, n)
        printf "%-34s %5d " f " " f " %7.3f %+9.2f\n", label, n, a[n], b[n], b[n] / a[n], b[n] - a[n]
        return
    }
    ma = median(a, n); mb = median(b, n)
    sort(d, n); k = rank_for_95(n)
    r = k >= 1 ? sprintf("[%+.2f, %+.2f]", d[k], d[n + 1 - k]) : "(too few)"
    printf "%-34s %5d " f " " f " %7.3f %+9.2f  %s\n", label, n, ma, mb, mb / ma, median(d, n), r
}
{
    split($2, t, "="); step = 0
    for (f = 3; f <= NF; f++) if ($f ~ /^step=/) { split($f, s, "="); step = s[2] }
    for (f = 3; f <= NF; f++) {
        split($f, kv, "=")
        if (kv[1] == "round" || kv[1] == "step") continue
        value[$1, kv[1], t[2], step] = kv[2] + 0
    }
}
END {
    printf "%-34s %5s %9s %9s %7s %9s  %s\n", "medians", "pairs", "A", "B", "B / A", "B - A", "95 % range of B - A"
    row("first frame, ms", "first_frame_ms")
    row("VmRSS at the first frame, KiB", "vm_rss_kib")
    row("swipe to the repaint, ms", "swipe_ms")
    row("keystroke to the box painted, ms", "box_ms")
    row("  the first box of each start", "box_ms", "first")
    row("worst: swipe, ms", "swipe_ms", "worst")
    row("  any box", "box_ms", "worst")
    row("  the first box of each start", "box_ms", "worst first")
}' "$work/starts" "$work/responses"
