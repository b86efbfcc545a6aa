#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up benchmark: the program against the floor, in one private Xvfb with
# no window manager. Runs them by turns, RUNS times each after one warm-up run
# of each that is not counted, and prints the median, minimum and maximum of
# the time from exec to the first painted frame and of VmRSS and VmHWM at that
# moment, with the ratio program/floor of the medians.
#
# A third series runs the floor with Qt's own font fallback (--qt-fonts), for
# what the font choice weighs; it takes its turn with the other two. Then
# korvessa_startup_steps times the steps inside each start-up, RUNS times for
# the program and for the floor in turn, for where the difference lies.
#
#   bench/startup.sh BUILD_DIR [RUNS [bare|desktop]]
#
# The session (bench_session.sh) is a bare X server unless desktop is asked
# for, which runs inside bench/desktop_session.sh: a session bus, the
# accessibility bus and the fcitx5 input method. Needs xvfb. Prints figures
# and judges nothing.
set -euo pipefail

build=$1
runs=${2:-41}
kind=${3:-bare}
probe=$build/bench/korvessa_paint_probe
steps=$build/bench/korvessa_startup_steps
program=$build/korvessa
floor=$build/bench/korvessa_floor
for file in "$probe" "$steps" "$program" "$floor"; do
    [[ -x "$file" ]] || { echo "startup.sh: $file is not built" >&2; exit 1; }
done
((runs >= 1)) || { echo "startup.sh: RUNS must be a positive number" >&2; exit 1; }

# shellcheck source=bench_session.sh
source "$(dirname "$0")/bench_session.sh"
work=$(mktemp -d)
trap 'stop_bench_session; rm -rf "$work"' EXIT
start_bench_session "$kind"

series=(program floor qtfonts)
declare -A command=(
    [program]="$program"
    [floor]="$floor"
    [qtfonts]="$floor --qt-fonts"
)

# The warm-up fills the file caches, and its first frames show whether the
# floor draws what the program draws.
for name in "${series[@]}"; do
    # shellcheck disable=SC2086  # the command's words are meant to split
    "${pin_probes[@]}" "$probe" --snapshot "$work/$name.ppm" ${command[$name]} >/dev/null
done
if cmp -s "$work/program.ppm" "$work/floor.ppm"; then
    same_pixels="yes, the first frames are identical"
else
    same_pixels="NO, the first frames differ"
fi

# Each round starts with the next series, so that none always goes first.
for ((i = 0; i < runs; i++)); do
    for ((j = 0; j < ${#series[@]}; j++)); do
        name=${series[(i + j) % ${#series[@]}]}
        # shellcheck disable=SC2086
        echo "$name $("${pin_probes[@]}" "$probe" ${command[$name]})" >>"$work/samples"
    done
done

for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then order=(program floor); else order=(floor program); fi
    for name in "${order[@]}"; do
        echo "$name $("${pin_programs[@]}" "$steps" "$name")" >>"$work/steps"
        bench_server_caught_up
    done
done

# Both tables read lines of "series key=value ...", gathered per series and key.
read_samples='
function median(list, n,    i, j, t) {
    for (i = 2; i <= n; i++)
        for (j = i; j > 1 && list[j - 1] > list[j]; j--) {
            t = list[j]; list[j] = list[j - 1]; list[j - 1] = t
        }
    return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
}
# gather(WHO, KEY): the samples of one series and key into list; how many.
function gather(who, key,    i, n) {
    n = count[who, key]
    for (i = 1; i <= n; i++) list[i] = value[who, key, i]
    return n
}
{
    for (f = 2; f <= NF; f++) {
        split($f, kv, "=")
        count[$1, kv[1]]++
        value[$1, kv[1], count[$1, kv[1]]] = kv[2] + 0
    }
}
'

echo "Start-up: exec to the first painted frame, and the memory held then"
echo "Session: $session"
echo "Xvfb $DISPLAY, 1280x1024x24, -noreset, no window manager; $runs runs of each series in turn,"
echo "after one warm-up run of each; pinning: $pinning"
echo
echo "program          $program"
echo "floor            $floor"
echo "                 (draws the same pixels as the program: $same_pixels)"
echo "floor, Qt fonts  $floor --qt-fonts"
echo
awk "$read_samples"'
END {
    split("first_frame_ms vm_rss_kib vm_hwm_kib", fields, " ")
    split("first frame, ms|VmRSS, KiB|VmHWM, KiB", labels, "|")
    split("program floor qtfonts", names, " ")
    printf "%-16s %26s %26s %26s\n", "", "program", "floor", "floor, Qt fonts"
    printf "%-16s", ""
    for (s = 1; s <= 3; s++) printf " %8s %8s %8s", "median", "min", "max"
    printf "\n"
    for (k = 1; k <= 3; k++) {
        printf "%-16s", labels[k]
        for (s = 1; s <= 3; s++) {
            n = gather(names[s], fields[k])
            med[names[s], k] = median(list, n)
            format = k == 1 ? " %8.1f %8.1f %8.1f" : " %8.0f %8.0f %8.0f"
            printf format, med[names[s], k], list[1], list[n]
        }
        printf "\n"
    }
    printf "\n%-30s %16s %12s %12s\n", "ratio of the medians", "first frame", "VmRSS", "VmHWM"
    printf "%-30s", "program / floor"
    for (k = 1; k <= 3; k++) printf " %*.3f", k == 1 ? 16 : 12, med["program", k] / med["floor", k]
    printf "\n%-30s", "program / floor, Qt fonts"
    for (k = 1; k <= 3; k++) printf " %*.3f", k == 1 ? 16 : 12, med["program", k] / med["qtfonts", k]
    printf "\n"
}' "$work/samples"
echo
echo "Steps inside the start-up, in-process, median of $runs runs each (ms)"
echo
awk "$read_samples"'
END {
    split("start_ms fonts_ms setup_ms window_ms painted_ms", fields, " ")
    split("start: StartApplication / QApplication|font database|set-up: PrepareApplication / the two font names|window: OpenStartUpForm / the bare form, shown|until the first paint is handled", labels, "|")
    printf "%-50s %9s %9s %11s\n", "", "program", "floor", "difference"
    total["program"] = total["floor"] = 0
    for (k = 1; k <= 5; k++) {
        for (w = 1; w <= 2; w++) {
            who = w == 1 ? "program" : "floor"
            med[who] = median(list, gather(who, fields[k]))
            total[who] += med[who]
        }
        printf "%-50s %9.2f %9.2f %+11.2f\n", labels[k], med["program"], med["floor"], med["program"] - med["floor"]
    }
    printf "%-50s %9.2f %9.2f %+11.2f\n", "sum of the medians", total["program"], total["floor"],
        total["program"] - total["floor"]
}' "$work/steps"
