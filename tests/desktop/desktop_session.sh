#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on a private desktop: its own Xvfb and window manager, its
# own D-Bus session bus, and on that bus the accessibility (AT-SPI) bus with
# at-spi2-core's registry, which the session bus starts when a program first
# asks for it. Nothing of the caller's display, buses or settings is used:
# the home and XDG folders are empty ones of this run's, and GSettings keeps
# its values in memory (a screen reader turning accessibility on would
# otherwise write that into the caller's dconf database). All of it stops,
# and the folders go, when the command ends. Exits with the command's status.
#
#   desktop_session.sh COMMAND [ARG...]
set -euo pipefail

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"

# The private runtime folder keeps the buses' sockets apart from any other
# session's, and from other tests running at the same time.
session_dir=$(mktemp -d)
for folder in runtime home config data cache state; do
    mkdir -m 700 "$session_dir/$folder"
done
export XDG_RUNTIME_DIR=$session_dir/runtime HOME=$session_dir/home
export XDG_CONFIG_HOME=$session_dir/config XDG_DATA_HOME=$session_dir/data
export XDG_CACHE_HOME=$session_dir/cache XDG_STATE_HOME=$session_dir/state
export GSETTINGS_BACKEND=memory
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

trap 'stop_x_session; rm -rf "$session_dir"' EXIT
start_x_session

dbus-run-session -- "$@"
