# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# A desktop session's own folders, for a run that must use nothing of the
# caller's buses or settings. Source this file, then:
#
#   use_private_session_folders DIR
#       makes empty runtime, home and XDG folders in DIR (mode 700) and
#       exports them, keeps GSettings in memory (a screen reader turning
#       accessibility on would otherwise write that into the caller's dconf
#       database), and unsets the caller's session and accessibility buses.
#       The private runtime folder keeps the buses' sockets apart from any
#       other session's, and from other runs at the same time. The caller
#       removes DIR.
#
#   start_private_bus FILE
#       starts a bus daemon of the session's kind, whose address it writes
#       to FILE; sets PRIVATE_BUS_PID and PRIVATE_BUS_ADDRESS. A daemon that
#       has not written its address within 10 s is stopped, and the start
#       fails, saying why on stderr. The caller stops it.
#
# Changes nothing of the caller's but these variables.

use_private_session_folders() {
    local folder
    for folder in runtime home config data cache state; do
        mkdir -m 700 "$1/$folder" || return 1
    done
    export XDG_RUNTIME_DIR=$1/runtime HOME=$1/home
    export XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data
    export XDG_CACHE_HOME=$1/cache XDG_STATE_HOME=$1/state
    export GSETTINGS_BACKEND=memory
    unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
}

start_private_bus() {
    dbus-daemon --session --nofork --print-address=3 3>"$1" 2>"$1.log" &
    PRIVATE_BUS_PID=$!
    local waited=0
    until [[ -s "$1" ]]; do
        if ! kill -0 "$PRIVATE_BUS_PID" 2>/dev/null || ((waited++ >= 200)); then
            echo "private_session: the bus daemon did not start: $(head -c 300 "$1.log")" >&2
            kill "$PRIVATE_BUS_PID" 2>/dev/null && wait "$PRIVATE_BUS_PID" 2>/dev/null
            PRIVATE_BUS_PID=''
            return 1
        fi
        sleep 0.05
    done
    PRIVATE_BUS_ADDRESS=$(head -n 1 "$1")
}
