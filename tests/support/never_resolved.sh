#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command where every lookup of a host name waits on a name server
# that never answers (silent_resolver.py), in a user, mount and network
# namespace of its own: /etc/resolv.conf there names only that server, with
# a timeout longer than any start. Unix sockets by path stay within reach;
# abstract ones and the network do not. The command runs as the namespace's
# root, which is the caller.
#
#   never_resolved.sh COMMAND...
#   never_resolved.sh --check    whether this machine lets a user do so
set -euo pipefail

here=$(dirname "$(realpath "$0")")
if [[ "${1:-}" == --check ]]; then
    unshare --user --map-root-user --mount --net true 2>&1 || { echo "user namespaces are not allowed here"; exit 1; }
    exit 0
fi
if [[ "${1:-}" != --inside ]]; then
    exec unshare --user --map-root-user --mount --net bash "$0" --inside "$@"
fi
shift
folder=$(mktemp -d)
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:1\n' >"$folder/resolv.conf"
mount --bind "$folder/resolv.conf" /etc/resolv.conf
python3 "$here/silent_resolver.py" >"$folder/resolver.out" 2>&1 &
for _ in {1..100}; do
    grep -qs ready "$folder/resolver.out" && break  # -s: the job may not have made it yet
    kill -0 $! 2>/dev/null || { echo "never_resolved: the name server did not start: $(cat "$folder/resolver.out")" >&2; exit 1; }
    sleep 0.05
done
rm -rf "$folder"
exec "$@"
