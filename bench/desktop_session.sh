#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a benchmark command in a desktop-like session of its own: a private
# D-Bus session bus, and empty home and XDG folders of this run's, so that
# nothing of the caller's buses or settings is used or changed (GSettings
# keeps its values in memory). The command starts the X server, the
# accessibility bus and the input method itself, through bench_session.sh.
# Everything stops, and the folders go, when the command ends; exits with its
# status.
#
#   bench/desktop_session.sh COMMAND [ARG...]
set -euo pipefail

# shellcheck source=../tests/support/private_session.sh
source "$(dirname "$0")/../tests/support/private_session.sh"
session_dir=$(mktemp -d)
trap 'rm -rf "$session_dir"' EXIT
use_private_session_folders "$session_dir"
export BENCH_DESKTOP_SESSION=1

# The bus daemons say on stderr what they start and that they may not raise
# their file limit; the command's own lines pass.
dbus-run-session -- "$@" 2> >(grep -v '^dbus-daemon' >&2)
