# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# A private GNOME Shell session, Debian's default desktop: gnome-shell
# headless as a Wayland compositor with Xwayland beside it, on one virtual
# monitor of 1280x1024, with its own D-Bus session bus, a bus of its own in
# place of the system bus (where the shell looks for logind and finds
# nothing), and home and XDG folders of its own. The desktop entry given is
# installed in the session's data folder, starting PROGRAM, so that the shell
# ties the program's windows to it as it does after `apt install`. Its input
# sources are the US keyboard, then pinyin (ibus-libpinyin), which Super+Space
# turns to. The shell starts `ibus-daemon --panel disable` itself, as GNOME
# Shell 43 does where no systemd user unit does it; on Debian's systemd,
# org.freedesktop.IBus.session.GNOME.service starts the same command. Source
# this file, then:
#
#   start_gnome_session ENTRY ICON PROGRAM
#                          starts it; exports what a program in a GNOME session
#                          has: WAYLAND_DISPLAY, DISPLAY and XAUTHORITY (its
#                          Xwayland), XDG_CURRENT_DESKTOP=GNOME,
#                          XDG_SESSION_TYPE=wayland, the session bus, and the
#                          private folders (use_private_session_folders); and
#                          no QT_IM_MODULE, which im-config leaves unset there
#   stop_gnome_session     stops the shell and everything it started; the
#                          caller traps it
#   gnome_eval SCRIPT      prints what the JavaScript SCRIPT gives, evaluated
#                          in the shell; fails, saying why, if it throws
#   gnome_windows          the windows as the shell sees them, one a line
#                          (gnome-shell-probe@korvessa.org/extension.js)
#   gnome_keys KEYSYM...   presses and releases each X keysym (0xff09 Tab)
#   gnome_chord MOD KEYSYM presses KEYSYM with the keysym MOD held (0xffeb Super)
#   gnome_click X Y        clicks the left button at X,Y on the screen
#   gnome_shot OUT         the whole screen, through the shell's own screenshot
#
# The shell runs with the test probe extension beside this file, which lets
# a script evaluate code in it and take screenshots, as its unsafe mode does.
# A start that fails says so at once, in one line on stderr, and returns 1
# with nothing left running. Nothing of the caller's changes but the
# GNOME_SESSION_* and PRIVATE_BUS_* variables and those exported or unset
# above: no trap, no shell option, no working folder.
#
# Brings in checks.sh and private_session.sh. Needs gnome-shell, ibus,
# ibus-libpinyin, dbus, libglib2.0-bin (gdbus), python3-gi (for Debian's
# /usr/bin/python3) and x11-utils.

# shellcheck source=checks.sh
source "${BASH_SOURCE[0]%/*}/checks.sh"
# shellcheck source=private_session.sh
source "${BASH_SOURCE[0]%/*}/private_session.sh"

GNOME_SESSION_PROBE=${BASH_SOURCE[0]%/*}/gnome-shell-probe@korvessa.org

start_gnome_session() {
    local entry=$1 icon=$2 program data settings
    program=$(realpath "$3") || return 1
    GNOME_SESSION_DIR=$(mktemp -d) || return 1
    use_private_session_folders "$GNOME_SESSION_DIR" || gnome_session_failed "no private folders" || return 1
    # Every process of the session, whatever starts it, inherits this mark,
    # by which stop_gnome_session finds any left.
    export GNOME_SESSION_MARK=$GNOME_SESSION_DIR

    data=$XDG_DATA_HOME
    mkdir -p "$data/applications" "$data/icons/hicolor/scalable/apps" "$data/gnome-shell/extensions" &&
        sed "s|^Exec=.*|Exec=$program|" "$entry" >"$data/applications/${entry##*/}" &&
        cp "$icon" "$data/icons/hicolor/scalable/apps/" &&
        cp -r "$GNOME_SESSION_PROBE" "$data/gnome-shell/extensions/" ||
        gnome_session_failed "cannot install $entry, $icon and the probe" || return 1
    # The shell reads its settings from a key file of the session's own: the
    # probe enabled, no welcome tour over the desktop, pinyin beside the keyboard.
    settings=$XDG_CONFIG_HOME/glib-2.0/settings
    { mkdir -p "$settings" && cat >"$settings/keyfile"; } <<KEYFILE || gnome_session_failed "cannot write settings" || return 1
[org/gnome/shell]
enabled-extensions=['${GNOME_SESSION_PROBE##*/}']
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/input-sources]
sources=[('xkb', 'us'), ('ibus', 'libpinyin')]
KEYFILE

    start_private_bus "$GNOME_SESSION_DIR/session-bus" || gnome_session_failed "no session bus" || return 1
    GNOME_SESSION_BUS_PID=$PRIVATE_BUS_PID
    export DBUS_SESSION_BUS_ADDRESS=$PRIVATE_BUS_ADDRESS
    start_private_bus "$GNOME_SESSION_DIR/system-bus" || gnome_session_failed "no bus for the system's" || return 1
    GNOME_SESSION_SYSTEM_BUS_PID=$PRIVATE_BUS_PID

    export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
    unset DISPLAY WAYLAND_DISPLAY XAUTHORITY QT_IM_MODULE
    GSETTINGS_BACKEND=keyfile DBUS_SYSTEM_BUS_ADDRESS=$PRIVATE_BUS_ADDRESS \
        gnome-shell --headless --wayland --virtual-monitor 1280x1024 --wayland-display=wayland-gnome \
        >"$GNOME_SESSION_DIR/gnome-shell.log" 2>&1 &
    GNOME_SESSION_SHELL=$!
    if ! wait_for --while "$GNOME_SESSION_SHELL" 30 "gnome-shell to load the test probe" gnome_session_probed 2>/dev/null
    then
        local how="not ready after 30 s"
        running "$GNOME_SESSION_SHELL" || how="it ended"
        gnome_session_failed "gnome-shell did not start: $how; it said: $(tail -n 3 "$GNOME_SESSION_DIR/gnome-shell.log" | paste -sd ' ')"
        return 1
    fi
    export WAYLAND_DISPLAY=wayland-gnome
    DISPLAY=$(gnome_eval 'imports.gi.GLib.getenv("DISPLAY") ?? ""') &&
        XAUTHORITY=$(gnome_eval 'imports.gi.GLib.getenv("XAUTHORITY") ?? ""') ||
        gnome_session_failed "gnome-shell names no Xwayland display" || return 1
    export DISPLAY XAUTHORITY
    wait_for --while "$GNOME_SESSION_SHELL" 20 "Xwayland, managed by the shell" gnome_session_x_managed ||
        gnome_session_failed "gnome-shell started without Xwayland on '$DISPLAY'" || return 1
    # The shell opens on its overview; a desktop user's session is past it.
    gnome_eval 'imports.ui.main.overview.hide(); ""' >/dev/null ||
        gnome_session_failed "the overview does not close" || return 1
}

# gnome_session_failed WHY: says so in one line, stops what started, fails.
gnome_session_failed() {
    echo "gnome_session: $1" >&2
    stop_gnome_session
    return 1
}

stop_gnome_session() {
    local pid
    for pid in ${GNOME_SESSION_SHELL:-} ${GNOME_SESSION_BUS_PID:-} ${GNOME_SESSION_SYSTEM_BUS_PID:-}; do
        if kill "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null || true
        fi
    done
    # What the buses started on demand (the accessibility bus, the shell's
    # calendar server), had it outlived them.
    if [[ -n "${GNOME_SESSION_DIR:-}" ]]; then
        for pid in $(marked_processes "GNOME_SESSION_MARK=$GNOME_SESSION_DIR"); do
            kill "$pid" 2>/dev/null || true
        done
        rm -rf "$GNOME_SESSION_DIR"
    fi
    GNOME_SESSION_SHELL='' GNOME_SESSION_BUS_PID='' GNOME_SESSION_SYSTEM_BUS_PID='' GNOME_SESSION_DIR=''
}

gnome_session_probed() {
    [[ "$(gnome_eval 'typeof global.korvessaProbe' 2>/dev/null)" == object ]]
}

gnome_session_x_managed() {
    [[ -n "$DISPLAY" ]] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

gnome_eval() {
    /usr/bin/python3 -B -c '
import json, sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
try:
    ok, result = bus.call_sync("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                               GLib.Variant("(s)", (sys.argv[1],)), GLib.VariantType("(bs)"),
                               Gio.DBusCallFlags.NONE, 10000, None).unpack()
except GLib.Error as error:
    sys.exit("gnome_eval: " + error.message)
if not ok:
    sys.exit("gnome_eval: " + sys.argv[1][:80] + ": " + result)
value = json.loads(result) if result else ""
print(value if isinstance(value, str) else json.dumps(value))
' "$1"
}

gnome_windows() {
    gnome_eval 'global.korvessaProbe.windows()'
}

gnome_keys() {
    local keysyms
    keysyms=$(IFS=,; echo "$*")
    gnome_eval "global.korvessaProbe.keys($keysyms)" >/dev/null
}

gnome_chord() {
    gnome_eval "global.korvessaProbe.chord($1, $2)" >/dev/null
}

gnome_click() {
    gnome_eval "global.korvessaProbe.click($1, $2)" >/dev/null
}

gnome_shot() {
    local out
    out=$(realpath "$1") && gdbus call --session --dest org.gnome.Shell.Screenshot \
        --object-path /org/gnome/Shell/Screenshot --method org.gnome.Shell.Screenshot.Screenshot \
        false false "$out" >/dev/null
}
