#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on a private Xvfb of its own, with no window manager, and
# exits with the command's status; the server stops when the command ends.
# For an in-process test that needs Qt's X platform itself.
#
#   on_x_server.sh COMMAND [ARG...]
set -uo pipefail

# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
trap stop_x_session EXIT
start_x_server || exit 1
# Without a session bus, Qt's accessibility bridge has libdbus launch one on
# this display (dbus-launch --autolaunch); the in-process tests need none.
DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-disabled:} "$@"
