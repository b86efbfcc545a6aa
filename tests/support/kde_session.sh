# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# A private KDE Plasma compositor session: kwin_wayland on a virtual screen
# of 1280x1024 with Xwayland beside it, its own D-Bus session bus and home
# and XDG folders of its own. Source this file, then:
#
#   start_kde_session      starts it; exports what a program in a Plasma
#                          Wayland session has: WAYLAND_DISPLAY, DISPLAY and
#                          XAUTHORITY (its Xwayland), XDG_CURRENT_DESKTOP=KDE,
#                          XDG_SESSION_TYPE=wayland, the session bus, and the
#                          private folders (use_private_session_folders)
#   stop_kde_session       stops it and everything it started; the caller
#                          traps it
#   kde_windows            the windows as KWin sees them, one a line:
#                          CAPTION, CLIENT (wayland or x11), CLASS (its app id
#                          on Wayland, WM_CLASS on X), DESKTOP_FILE, TYPE (dialog, normal or other),
#                          MODAL (modal or modeless), PARENT (its transient
#                          parent's caption), MINIMIZE and MAXIMIZE (whether
#                          KWin allows them), ACTIVE (active or inactive), and
#                          the frame's X Y W H, tab-separated
#
# kwin_wayland carries a file capability (cap_sys_resource) that a container
# may not grant, and then it cannot even start: the session runs a copy of
# it, which has none, under the same name, the name KWin's own platform
# plugin insists on. A start that fails says so at once, in one line on
# stderr, and returns 1 with nothing left running. Nothing of the caller's
# changes but the KDE_SESSION_* and PRIVATE_BUS_* variables and those
# exported above: no trap, no shell option, no working folder.
#
# Brings in checks.sh and private_session.sh. Needs kwin-wayland, xwayland,
# dbus, libglib2.0-bin (gdbus) and xdotool.

# shellcheck source=checks.sh
source "${BASH_SOURCE[0]%/*}/checks.sh"
# shellcheck source=private_session.sh
source "${BASH_SOURCE[0]%/*}/private_session.sh"

start_kde_session() {
    KDE_SESSION_DIR=$(mktemp -d) || return 1
    use_private_session_folders "$KDE_SESSION_DIR" || kde_session_failed "no private folders" || return 1
    # Every process of the session inherits this mark, by which
    # stop_kde_session finds any left.
    export KDE_SESSION_MARK=$KDE_SESSION_DIR
    mkdir "$KDE_SESSION_DIR/bin" && cp "$(command -v kwin_wayland)" "$KDE_SESSION_DIR/bin/kwin_wayland" ||
        kde_session_failed "cannot copy kwin_wayland" || return 1
    start_private_bus "$KDE_SESSION_DIR/session-bus" || kde_session_failed "no session bus" || return 1
    KDE_SESSION_BUS_PID=$PRIVATE_BUS_PID
    export DBUS_SESSION_BUS_ADDRESS=$PRIVATE_BUS_ADDRESS

    export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland
    unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
    # KWin gives the programs it starts its Xwayland's display: the one
    # started here writes them down for the session's other programs.
    # kwin_scripting: what kde_windows' scripts print goes to KWin's log.
    cat >"$KDE_SESSION_DIR/bin/session" <<'SESSION' && chmod +x "$KDE_SESSION_DIR/bin/session" ||
#!/bin/sh
env >"$KDE_SESSION_MARK/session-env.partial" && mv "$KDE_SESSION_MARK/session-env.partial" "$KDE_SESSION_MARK/session-env"
exec sleep 3600
SESSION
        kde_session_failed "cannot write the session's first program" || return 1
    QT_LOGGING_RULES=kwin_scripting=true QT_QPA_PLATFORM= \
        "$KDE_SESSION_DIR/bin/kwin_wayland" --virtual --xwayland --width 1280 --height 1024 \
        --socket wayland-kde --no-lockscreen --no-global-shortcuts --no-kactivities "$KDE_SESSION_DIR/bin/session" \
        >"$KDE_SESSION_DIR/kwin.log" 2>&1 &
    KDE_SESSION_KWIN=$!
    if ! wait_for --while "$KDE_SESSION_KWIN" 30 "KWin to start its Xwayland" test -s "$KDE_SESSION_DIR/session-env" 2>/dev/null
    then
        local how="not ready after 30 s"
        running "$KDE_SESSION_KWIN" || how="it ended"
        kde_session_failed "kwin_wayland did not start: $how; it said: $(tail -n 3 "$KDE_SESSION_DIR/kwin.log" | paste -sd ' ')"
        return 1
    fi
    export WAYLAND_DISPLAY=wayland-kde
    DISPLAY=$(sed -n 's/^DISPLAY=//p' "$KDE_SESSION_DIR/session-env")
    XAUTHORITY=$(sed -n 's/^XAUTHORITY=//p' "$KDE_SESSION_DIR/session-env")
    export DISPLAY XAUTHORITY
    wait_for --while "$KDE_SESSION_KWIN" 20 "KWin's scripting on the session bus" kde_session_scripting 2>/dev/null ||
        kde_session_failed "KWin offers no scripting on its session bus" || return 1
}

# kde_session_failed WHY: says so in one line, stops what started, fails.
kde_session_failed() {
    echo "kde_session: $1" >&2
    stop_kde_session
    return 1
}

stop_kde_session() {
    local pid
    for pid in ${KDE_SESSION_KWIN:-} ${KDE_SESSION_BUS_PID:-}; do
        if kill "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null || true
        fi
    done
    if [[ -n "${KDE_SESSION_DIR:-}" ]]; then
        for pid in $(marked_processes "KDE_SESSION_MARK=$KDE_SESSION_DIR"); do
            kill "$pid" 2>/dev/null || true
        done
        rm -rf "$KDE_SESSION_DIR"
    fi
    KDE_SESSION_KWIN='' KDE_SESSION_BUS_PID='' KDE_SESSION_DIR=''
}

kde_session_scripting() {
    gdbus introspect --session --dest org.kde.KWin --object-path /Scripting >/dev/null 2>&1
}

kde_windows() {
    local name=korvessa-$RANDOM$RANDOM script
    script=$KDE_SESSION_DIR/$name.js
    cat >"$script" <<SCRIPT
var windows = workspace.clientList();
for (var i = 0; i < windows.length; i++) {
    var w = windows[i], g = w.frameGeometry;
    print("$name\\t" + [w.caption, w.windowId ? "x11" : "wayland", w.resourceClass, w.desktopFileName,
        w.dialog ? "dialog" : w.normalWindow ? "normal" : "other", w.modal ? "modal" : "modeless",
        w.transientFor ? w.transientFor.caption : "", w.minimizable ? "minimize" : "no-minimize",
        w.maximizable ? "maximize" : "no-maximize", w.active ? "active" : "inactive",
        g.x, g.y, g.width, g.height].join("\\t"));
}
print("$name\\tend");
SCRIPT
    gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.loadScript "$script" "$name" >/dev/null &&
        gdbus call --session --dest org.kde.KWin --object-path /Scripting \
            --method org.kde.kwin.Scripting.start >/dev/null || return 1
    wait_for 10 "KWin to list its windows" grep -q "$name	end" "$KDE_SESSION_DIR/kwin.log" || return 1
    gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.unloadScript "$name" >/dev/null
    grep "$name	" "$KDE_SESSION_DIR/kwin.log" | grep -v "	end$" | sed "s/^.*$name	//"
}
