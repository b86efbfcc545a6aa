# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The session the benchmarks run their programs in: a private Xvfb with no
# window manager (the probes find top-level windows as the root's children),
# the server pinned to one processor and the programs to two others where the
# machine has four or more. With KORVESSA_BENCH_ONE_PROCESSOR=1 (scripts/bench
# --one-processor), the programs get one processor alone, as on a machine
# with one free processor, and the probes that start them another; that needs
# four processors to share out. Source this file, then:
#
#   start_bench_session bare|desktop
#       bare: no session bus (DBUS_SESSION_BUS_ADDRESS=disabled:, as the
#       program sets it itself where there is none) and a runtime folder of
#       its own. desktop: run inside bench/desktop_session.sh, which gives a
#       private session bus and folders; this starts the accessibility bus on
#       it and the fcitx5 input method, and has Qt use fcitx5's Qt 6 frontend.
#       Exports DISPLAY and the session's variables; sets pin_probes (the
#       command prefix for a probe, whose programs it pins as asked),
#       pin_programs (for a program run directly), pinning and session (one
#       line each, for the tables).
#   stop_bench_session   for the caller's trap on EXIT
#   bench_server_caught_up
#       after a program that ended by itself: returns once the server has
#       torn it down, so that the next start does not wait behind that
#
# A start that fails says what did not start, and returns 1.
#
# Needs xvfb and x11-utils; for desktop also dbus, at-spi2-core, fcitx5 and
# fcitx5-frontend-qt6.

# shellcheck source=../tests/support/x_session.sh
source "${BASH_SOURCE[0]%/*}/../tests/support/x_session.sh"

bench_session_cpus() {
    local range cpu
    for range in $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr ',' ' '); do
        for ((cpu = ${range%-*}; cpu <= ${range#*-}; cpu++)); do
            echo "$cpu"
        done
    done
}

# A name on the session bus has an owner.
bench_session_bus_name() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# shellcheck disable=SC2034  # pin_probes, pin_programs, pinning and session are the caller's
start_bench_session() {
    local kind=$1 cpus pin_server=()
    mapfile -t cpus < <(bench_session_cpus)
    pin_probes=()
    pin_programs=()
    pinning="none"
    if [[ "${KORVESSA_BENCH_ONE_PROCESSOR:-}" == 1 ]]; then
        if ((${#cpus[@]} < 4)) || ! command -v taskset >/dev/null; then
            echo "bench_session: one processor for the programs needs taskset and four processors" \
                "(the server, a probe, the programs, the rest); this shell may use ${#cpus[@]}" >&2
            return 1
        fi
        pin_server=(taskset -c "${cpus[1]}")
        pin_probes=(taskset -c "${cpus[3]}" env KORVESSA_BENCH_PROGRAM_CPU="${cpus[2]}")
        pin_programs=(taskset -c "${cpus[2]}")
        pinning="one processor: Xvfb on CPU ${cpus[1]}, the probes on CPU ${cpus[3]}, the programs on CPU ${cpus[2]} alone"
    # The display server gets a processor and the programs two others, which
    # steadies the figures a good deal.
    elif ((${#cpus[@]} >= 4)) && command -v taskset >/dev/null; then
        pin_server=(taskset -c "${cpus[1]}")
        pin_programs=(taskset -c "${cpus[2]},${cpus[3]}")
        pin_probes=("${pin_programs[@]}")
        pinning="Xvfb on CPU ${cpus[1]}, the probes and the programs on CPUs ${cpus[2]} and ${cpus[3]}"
    fi
    unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI
    unset QT_IM_MODULE XMODIFIERS
    # The tests' X server; its -noreset matters here too: without it the
    # server resets whenever its last client leaves, and the next program to
    # connect waits tens of ms for that.
    start_x_server "${pin_server[@]}" || return 1
    BENCH_SESSION_FCITX=''
    case $kind in
        bare)
            BENCH_SESSION_RUNTIME=$(mktemp -d)
            export XDG_RUNTIME_DIR=$BENCH_SESSION_RUNTIME DBUS_SESSION_BUS_ADDRESS=disabled:
            session="bare: Xvfb alone, no session bus"
            ;;
        desktop)
            if [[ -z "${BENCH_DESKTOP_SESSION:-}" ]]; then
                echo "bench_session: a desktop session runs inside bench/desktop_session.sh" >&2
                stop_bench_session
                return 1
            fi
            # The session bus starts the accessibility bus when first asked for it.
            if ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
                >/dev/null; then
                echo "bench_session: the accessibility bus did not start" >&2
                stop_bench_session
                return 1
            fi
            fcitx5 --disable=all --enable=dbus,xim,keyboard,fcitx4frontend,dbusfrontend,ibusfrontend \
                >"$X_SESSION_DIR/fcitx5.log" 2>&1 &
            BENCH_SESSION_FCITX=$!
            if ! wait_for --while "$BENCH_SESSION_FCITX" 20 "fcitx5 on the session bus" \
                bench_session_bus_name org.fcitx.Fcitx5; then
                echo "bench_session: fcitx5 did not start: $(tail -3 "$X_SESSION_DIR/fcitx5.log")" >&2
                stop_bench_session
                return 1
            fi
            export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
            session="desktop: Xvfb, a session bus, the accessibility bus, fcitx5 (QT_IM_MODULE=fcitx)"
            ;;
        *)
            echo "bench_session: no session kind '$kind' (bare or desktop)" >&2
            stop_bench_session
            return 1
            ;;
    esac
}

# The server tears a client down when it reads its end, a few ms for a Qt
# program; the round trip of a client of its own is answered after that.
bench_server_caught_up() {
    xprop -root -notype WM_NAME >/dev/null 2>&1 || true
}

stop_bench_session() {
    if [[ -n "${BENCH_SESSION_FCITX:-}" ]] && kill "$BENCH_SESSION_FCITX" 2>/dev/null; then
        wait "$BENCH_SESSION_FCITX" 2>/dev/null || true
    fi
    [[ -z "${BENCH_SESSION_RUNTIME:-}" ]] || rm -rf "$BENCH_SESSION_RUNTIME"
    BENCH_SESSION_FCITX='' BENCH_SESSION_RUNTIME=''
    stop_x_session
}
