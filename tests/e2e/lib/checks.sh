# Checks shared by the end-to-end tests: failure bookkeeping, screenshots of
# the running window, and closing it. Source after x_session.sh. Needs
# imagemagick and xdotool.

failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# same_image A B: the two pictures are identical, pixel for pixel.
same_image() {
    [[ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" == 0 ]]
}

# balance_shot WINDOW OUT: the inside of the balance box, as on screen now.
balance_shot() {
    import -window "$1" "$2.window.png"
    convert "$2.window.png" -crop 211x35+131+91 +repage "$2"
    rm -f "$2.window.png"
}

# wait_for_balance WINDOW OUT (differs|matches) REFERENCE: shoots the balance
# box until it differs from, or matches, the reference picture, for up to 5 s;
# a loaded machine may take a while to repaint.
wait_for_balance() {
    local window=$1 out=$2 how=$3 reference=$4
    for _ in $(seq 50); do
        balance_shot "$window" "$out"
        if same_image "$out" "$reference"; then
            [[ "$how" == matches ]] && return 0
        else
            [[ "$how" == differs ]] && return 0
        fi
        sleep 0.1
    done
    return 1
}

# The program's visible windows, the main one and any message box: all are
# titled Korvessa.
visible_windows() {
    xdotool search --onlyvisible --name '^Korvessa$' 2>/dev/null | sort
}

# wait_for_window_count N: up to 10 s for exactly N of them; fails otherwise.
wait_for_window_count() {
    local count=$1
    for _ in $(seq 200); do
        [[ $(visible_windows | wc -l) == "$count" ]] && return 0
        sleep 0.05
    done
    fail "expected $count visible windows titled Korvessa, have $(visible_windows | wc -l)"
    return 1
}

# close_window WINDOW PID: Alt+F4 on the window, then up to 10 s for the
# program to end. Sets closed_status to its exit status, or to "running" when
# it did not end and had to be killed.
close_window() {
    local window=$1 pid=$2
    xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null || xdotool key alt+F4
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    closed_status=0
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        closed_status=running
        return 0
    fi
    wait "$pid" || closed_status=$?
}
