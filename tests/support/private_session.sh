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
