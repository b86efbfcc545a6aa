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

session_dir=$(mktemp -d)
trap 'rm -rf "$session_dir"' EXIT
for folder in runtime home config data cache state; do
    mkdir -m 700 "$session_dir/$folder"
done
export XDG_RUNTIME_DIR=$session_dir/runtime HOME=$session_dir/home
export XDG_CONFIG_HOME=$session_dir/config XDG_DATA_HOME=$session_dir/data
export XDG_CACHE_HOME=$session_dir/cache XDG_STATE_HOME=$session_dir/state
export GSETTINGS_BACKEND=memory BENCH_DESKTOP_SESSION=1
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

# The bus daemons say on stderr what they start and that they may not raise
# their file limit; the command's own lines pass.
dbus-run-session -- "$@" 2> >(grep -v '^dbus-daemon' >&2)
