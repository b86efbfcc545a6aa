#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What Qt's GTK3 platform theme costs at start-up, as GNOME gives it: the
# program and the floor, each started as elsewhere, as on GNOME
# (XDG_CURRENT_DESKTOP=GNOME, so that Qt loads the theme and GTK with it),
# and as on GNOME with GTK's own accessibility bridge kept off
# (NO_AT_BRIDGE=1), all six by turns, the one that goes first changing every
# turn. GNOME's XSETTINGS daemon, gsd-xsettings, serves GTK's settings, as in
# a GNOME session. Prints, for each, the median time from exec to the first
# painted frame with the 10th and 90th percentiles, VmRSS then, and the
# differences that matter: the median of the turns' differences with the
# range that holds it at 95 % (a sign test's order statistics).
#
#   bench/desktop_session.sh bench/gnome_theme.sh BUILD_DIR [RUNS]
#
# BUILD_DIR holds the probes (built with -DKORVESSA_BENCH=ON). RUNS: turns
# (41 when left out). A desktop-like session only: GNOME always has a session
# bus. KORVESSA_BENCH_ONE_PROCESSOR=1 gives the programs one processor alone.
# Needs xvfb, gnome-settings-daemon and qt6-gtk-platformtheme. Prints figures
# and judges nothing.
set -euo pipefail

build=$1
runs=${2:-41}
probe=$build/bench/korvessa_paint_probe
for file in "$probe" "$build/korvessa" "$build/bench/korvessa_floor"; do
    [[ -x "$file" ]] || { echo "gnome_theme.sh: $file is not built" >&2; exit 1; }
done

# shellcheck source=bench_session.sh
source "$(dirname "$0")/bench_session.sh"
work=$(mktemp -d)
xsettings=''
finish() {
    [[ -z "$xsettings" ]] || { kill "$xsettings" 2>/dev/null && wait "$xsettings" 2>/dev/null; } || true
    stop_bench_session
    rm -rf "$work"
}
trap finish EXIT
start_bench_session desktop

mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
printf "[org/gnome/desktop/interface]\ngtk-theme='Adwaita'\n" >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
GSETTINGS_BACKEND=keyfile /usr/libexec/gsd-xsettings >"$work/gsd-xsettings.log" 2>&1 &
xsettings=$!
# It owns the display's XSETTINGS selection once it answers on the bus.
wait_for --while "$xsettings" 10 "gsd-xsettings on the session bus" \
    bench_session_bus_name org.gnome.SettingsDaemon.XSettings || exit 1

# Every series through env, so that each pays for the same exec.
series=(program program_gnome program_gnome_no_bridge floor floor_gnome floor_gnome_no_bridge)
declare -A command=(
    [program]="/usr/bin/env $build/korvessa"
    [program_gnome]="/usr/bin/env XDG_CURRENT_DESKTOP=GNOME $build/korvessa"
    [program_gnome_no_bridge]="/usr/bin/env XDG_CURRENT_DESKTOP=GNOME NO_AT_BRIDGE=1 $build/korvessa"
    [floor]="/usr/bin/env $build/bench/korvessa_floor"
    [floor_gnome]="/usr/bin/env XDG_CURRENT_DESKTOP=GNOME $build/bench/korvessa_floor"
    [floor_gnome_no_bridge]="/usr/bin/env XDG_CURRENT_DESKTOP=GNOME NO_AT_BRIDGE=1 $build/bench/korvessa_floor"
)
for name in "${series[@]}"; do
    # shellcheck disable=SC2086  # the command's words are meant to split
    "${pin_probes[@]}" "$probe" --snapshot "$work/$name.ppm" ${command[$name]} >/dev/null
    cmp -s "$work/program.ppm" "$work/$name.ppm" || echo "$name: its first frame differs from the program's"
done
for ((i = 0; i < runs; i++)); do
    for ((j = 0; j < ${#series[@]}; j++)); do
        name=${series[(i + j) % ${#series[@]}]}
        # shellcheck disable=SC2086
        echo "$name turn=$i $("${pin_probes[@]}" "$probe" ${command[$name]})" >>"$work/samples"
        bench_server_caught_up
    done
done

echo "Start-up with Qt's GTK3 theme, as on GNOME: exec to the first painted frame"
echo "Session: $session, gsd-xsettings; $runs turns; pinning: $pinning"
echo
/usr/bin/python3 - "$work/samples" <<'PY'
import collections
import math
import statistics
import sys

samples = collections.defaultdict(dict)
for line in open(sys.argv[1]):
    name, *fields = line.split()
    values = dict(field.split("=") for field in fields)
    samples[name][int(values["turn"])] = (float(values["first_frame_ms"]), int(values["vm_rss_kib"]))

print(f"{'':26} {'median':>8} {'10 %':>7} {'90 %':>7} {'VmRSS, KiB':>11}")
for name, turns in samples.items():
    times = sorted(time for time, _ in turns.values())
    n = len(times)
    print(f"{name:26} {statistics.median(times):8.1f} {times[n // 10]:7.1f} {times[(9 * n) // 10]:7.1f} "
          f"{statistics.median(rss for _, rss in turns.values()):11.0f}")

print(f"\n{'difference, ms':44} {'median':>7}  range at 95 %")
for a, b, what in [("program", "program_gnome", "the theme, program"),
                   ("floor", "floor_gnome", "the theme, floor"),
                   ("program_gnome_no_bridge", "program_gnome", "GTK's bridge, program"),
                   ("floor_gnome_no_bridge", "floor_gnome", "GTK's bridge, floor"),
                   ("floor", "program", "program - floor, elsewhere"),
                   ("floor_gnome", "program_gnome", "program - floor, on GNOME"),
                   ("floor_gnome_no_bridge", "program_gnome_no_bridge", "program - floor, on GNOME, no bridge")]:
    differences = sorted(samples[b][t][0] - samples[a][t][0] for t in samples[a] if t in samples[b])
    n = len(differences)
    k = max(0, math.floor(n / 2 - 0.98 * math.sqrt(n)))
    print(f"{what:44} {statistics.median(differences):+7.1f}  "
          f"{differences[k]:+.1f} to {differences[n - 1 - k]:+.1f}")
PY
