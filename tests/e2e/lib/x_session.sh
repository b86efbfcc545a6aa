# A private X session for end-to-end tests: Xvfb on a free display and the
# openbox window manager, so that windows are placed, framed, focused and
# closed (Alt+F4) as on a desktop. Source this file, then:
#
#   start_x_session        exports DISPLAY; stops the session when the shell exits
#   wait_for_window NAME   prints the id of the first window titled exactly NAME
#
# Needs xvfb, openbox, xdotool and x11-utils.

start_x_session() {
    local display_file
    display_file=$(mktemp)
    # -noreset: without it the server resets whenever its last client leaves,
    # such as the xprop below, and a window manager connecting just then dies.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
    X_SESSION_XVFB=$!
    trap stop_x_session EXIT
    for _ in $(seq 100); do
        [[ -s "$display_file" ]] && break
        sleep 0.05
    done
    export DISPLAY=":$(cat "$display_file")"
    rm -f "$display_file"

    openbox --sm-disable >/dev/null 2>&1 &
    X_SESSION_WM=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    echo "x_session: openbox did not start on $DISPLAY" >&2
    return 1
}

stop_x_session() {
    # `|| true`: under set -e a failed kill (the window manager already gone)
    # would end this trap before the X server is stopped.
    [[ -n "${X_SESSION_WM:-}" ]] && kill "$X_SESSION_WM" 2>/dev/null || true
    [[ -n "${X_SESSION_XVFB:-}" ]] && kill "$X_SESSION_XVFB" 2>/dev/null || true
    wait 2>/dev/null
    return 0
}

wait_for_window() {
    local name=$1 id
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -1)
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.05
    done
    echo "x_session: no window titled '$name' appeared" >&2
    return 1
}
