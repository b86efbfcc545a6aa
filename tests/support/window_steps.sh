# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# One helper for each step a passenger takes in the program's window, in a
# private X session: open the window, swipe the card, pay at the coin slot,
# answer the message box, close the window with Alt+F4; and the screenshots
# they look at. Each step waits for what it needs to see on screen, with a
# bound, and says what it waited for when the bound runs out.
#
# One program is open at a time. open_window sets:
#   opened_pid      the started command's process
#   opened_window   the program's window
#   opened_log      the prefix of its files: LOG.stdout, LOG.stderr, LOG-*.png,
#                   LOG-open.png the window as it first showed the fare box
#   opened_balance  the latest picture of the balance box, taken at the open
#                   and after each swipe (LOG-balance-N.png after the Nth)
# and wait_for_message_box sets message_box.
#
# Brings in x_session.sh, checks.sh and fare_box_pictures.sh. Changes
# nothing of the caller's but these variables. Needs imagemagick and xdotool.

# shellcheck source=x_session.sh
source "${BASH_SOURCE[0]%/*}/x_session.sh"
# shellcheck source=fare_box_pictures.sh
source "${BASH_SOURCE[0]%/*}/fare_box_pictures.sh"

# clean_up WORK: for the caller's trap on EXIT: stops the X session, and
# removes the folder WORK, or keeps it for a look and says so when a check
# failed.
clean_up() {
    stop_x_session
    keep_if_failed "$1"
}

# shot WINDOW OUT [GEOMETRY]: the window's client area as on screen now, or
# the part of it that GEOMETRY (WxH+X+Y) gives.
shot() {
    import -window "$1" ppm:- 2>/dev/null | convert ppm:- ${3:+-crop "$3" +repage} "$2"
}

# on_window WINDOW COMMAND...: makes the window active and runs the xdotool
# commands (key ..., type ...) on it. A failure of xdotool is a failed check,
# not the end of a script that runs under set -e.
on_window() {
    local window=$1 said
    shift
    said=$(xdotool windowactivate --sync "$window" "$@" 2>&1) ||
        fail "$(opened_name): xdotool $* on window $window failed: $said"
}

# The program's visible windows, the main one and any message box: all are
# titled Korvessa.
visible_windows() {
    xdotool search --onlyvisible --name '^Korvessa$' 2>/dev/null | sort || true
}

first_window() {
    local window
    window=$(visible_windows | head -1)
    [[ -n "$window" ]] && echo "$window"
}

fare_box_painted() {
    shot "$1" "$opened_log-open.png" && [[ "$(colours_at "$opened_log-open.png" "${painted_points[@]}")" == "$painted_colours" ]]
}

# open_window LOG COMMAND [ARG...]: starts the command, its output in
# LOG.stdout and LOG.stderr, and waits for the program's window to show the
# fare box. The basename of LOG names the run in every failure.
open_window() {
    opened_log=$1
    shift
    "$@" >"$opened_log.stdout" 2>"$opened_log.stderr" &
    opened_pid=$!
    if opened_window=$(wait_for --while "$opened_pid" 20 "a window titled Korvessa" first_window) &&
        wait_for 10 "the window to show the fare box" fare_box_painted "$opened_window"; then
        opened_swipes=0
        opened_balance=$opened_log-balance-0.png
        shot "$opened_window" "$opened_balance" "$balance_box"
        return 0
    fi
    fail "$(opened_name): the window did not open; $(shown_windows)$(program_said)"
    kill -KILL "$opened_pid" 2>/dev/null || true
    wait "$opened_pid" 2>/dev/null || true
    return 1
}

# What the X session shows, for a failure: each mapped top-level window's
# title, and whether the program is still running.
shown_windows() {
    local window titles=()
    for window in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        titles+=("'$(xdotool getwindowname "$window" 2>/dev/null)'")
    done
    running "$opened_pid" && echo -n "the program is still running" || echo -n "the program has ended"
    echo -n ", the windows shown are: ${titles[*]:-none}"
}

opened_name() {
    basename "$opened_log"
}

balance_is() {
    shot "$opened_window" "$2" "$balance_box"
    if same_image "$2" "$3"; then [[ "$1" == matches ]]; else [[ "$1" == differs ]]; fi
}

# wait_for_balance (differs|matches) REFERENCE OUT: shoots the balance box
# into OUT until it differs from, or matches, the reference picture.
wait_for_balance() {
    local how="change from"
    [[ "$1" == matches ]] && how="match"
    wait_for 10 "$(opened_name)'s balance box to $how ${2##*/}" balance_is "$1" "$3" "$2"
}

# swipe_card [KEY]: swipes with KEY (Return when left out) on the open window,
# and waits for the balance box to show something new.
swipe_card() {
    local key=${1:-Return} before=$opened_balance
    opened_swipes=$((opened_swipes + 1))
    opened_balance=$opened_log-balance-$opened_swipes.png
    on_window "$opened_window" key "$key"
    wait_for_balance differs "$before" "$opened_balance" || fail "$(opened_name): $key did not swipe"
}

message_box_shown() {
    local box
    box=$(comm -13 <(echo "$opened_window") <(visible_windows) | head -1)
    [[ -n "$box" ]] || return 1
    # Painted once two shots in a row agree and show more than one colour.
    shot "$box" "$opened_log-box.png" || return 1
    if [[ -f "$opened_log-box.before.png" ]] && same_image "$opened_log-box.png" "$opened_log-box.before.png" &&
        (($(convert "$opened_log-box.png" -format '%k' info:) > 1)); then
        echo "$box"
        return 0
    fi
    mv "$opened_log-box.png" "$opened_log-box.before.png"
    return 1
}

# wait_for_message_box OUT: waits for a message box of the open program to be
# shown and painted, and keeps its picture in OUT. Sets message_box.
wait_for_message_box() {
    rm -f "$opened_log-box.before.png"
    message_box=$(wait_for 10 "a message box from $(opened_name)" message_box_shown) || {
        fail "$(opened_name): no message box opened"
        return 1
    }
    mv "$opened_log-box.png" "$1"
    rm -f "$opened_log-box.before.png"
}

only_the_window_shown() {
    [[ "$(visible_windows)" == "$opened_window" ]]
}

# answer_message_box: Enter on the open message box, which must close it.
# The box is made active first: a click on the window behind it may have
# sent the focus there, where Qt drops the key.
answer_message_box() {
    on_window "$message_box" key Return
    wait_for 10 "$(opened_name)'s message box to close" only_the_window_shown ||
        fail "$(opened_name): Enter did not close the message box"
}

# pay_two: Tab twice to the coin slot, type 2, answer the one box it opens.
pay_two() {
    on_window "$opened_window" key Tab Tab type 2
    if wait_for_message_box "$opened_log-paid.png"; then
        answer_message_box
    fi
}

# close_window: Alt+F4 on the open window; the program must end with status 0.
close_window() {
    local status=0
    on_window "$opened_window" key alt+F4
    if ! wait_for 10 "$(opened_name) to end after Alt+F4" ended "$opened_pid"; then
        fail "$(opened_name): still running 10 s after Alt+F4"
        kill -KILL "$opened_pid" 2>/dev/null || true
        wait "$opened_pid" 2>/dev/null || true
        return 0
    fi
    wait "$opened_pid" || status=$?
    ((status == 0)) || fail "$(opened_name): exit status after Alt+F4: $status$(program_said)"
}

# What the open program wrote on stderr, the start of it, for a failure.
program_said() {
    [[ -s "$opened_log.stderr" ]] && echo ": $(head -c 600 "$opened_log.stderr")"
}

# open_swipe_close LOG COMMAND [ARG...]: the three steps every run takes.
open_swipe_close() {
    open_window "$@" || return 1
    swipe_card Return
    close_window
}
