#!/usr/bin/env bash
# Runs a command on a private desktop: its own Xvfb and window manager, its
# own D-Bus session bus, and on that bus the accessibility (AT-SPI) bus with
# at-spi2-core's registry, which the session bus starts when a program first
# asks for it. Nothing of the caller's display or buses is used, and all of
# it stops when the command ends. Exits with the command's status.
#
#   desktop_session.sh COMMAND [ARG...]
set -euo pipefail

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"

# A private runtime folder keeps the buses' sockets apart from any other
# session's, and from other tests running at the same time.
runtime_dir=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime_dir
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

trap 'stop_x_session; rm -rf "$runtime_dir"' EXIT
start_x_session

dbus-run-session -- "$@"
