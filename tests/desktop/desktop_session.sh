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

# shellcheck source=../support/private_session.sh
source "$(dirname "$0")/../support/private_session.sh"
session_dir=$(mktemp -d)
use_private_session_folders "$session_dir"

trap 'stop_x_session; rm -rf "$session_dir"' EXIT
start_x_session

dbus-run-session -- "$@"
