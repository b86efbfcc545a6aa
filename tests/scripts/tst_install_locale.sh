#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/install-locale given names that are no locale, each run in a mount
# namespace of its own where /etc/locale.gen is a scratch copy and the
# folder of compiled locales an empty scratch one, so that this machine's
# stay as they are whatever the script does. It must fail, name the name,
# and leave the copy byte for byte as it was: a line left there would make
# every later locale-gen fail. In the namespace no locale is made yet, so a
# real name beside a wrong one would be made, were the names not all checked
# first.
#
#   tst_install_locale.sh SCRIPT
set -euo pipefail

script=$1
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unshare=(unshare --mount)
((EUID == 0)) || unshare+=(--map-root-user)
if ! "${unshare[@]}" true 2>/dev/null; then
    echo "SKIP: this user may not make a mount namespace, so the script cannot run apart from this machine's locales"
    exit 77
fi

# in_scratch NAME...: install-locale NAME... against $work/locale.gen, a
# fresh copy of this machine's, and an empty folder of compiled locales;
# its status is the script's, its output in $work/out.
in_scratch() {
    cp /etc/locale.gen "$work/locale.gen"
    rm -rf "$work/compiled" && mkdir "$work/compiled"
    "${unshare[@]}" sh -c 'mount --bind "$1/locale.gen" /etc/locale.gen &&
        mount --bind "$1/compiled" /usr/lib/locale && shift && exec bash "$@"' sh \
        "$work" "$script" "$@" >"$work/out" 2>&1
}

# Rows: the names given, and the one the refusal must name.
rows=(
    "xx_YY.UTF-8|xx_YY.UTF-8"
    "zh_CN.UTF8|zh_CN.UTF8"
    "zh_CN.UTF-8 xx_YY.UTF-8|xx_YY.UTF-8"
)
for row in "${rows[@]}"; do
    names=${row%%|*} named=${row#*|}
    status=0
    # shellcheck disable=SC2086 # the row's names, one word each
    in_scratch $names || status=$?
    if ((status == 0)); then
        fail "install-locale $names succeeded"
    elif ! grep -qF "$named" "$work/out"; then
        fail "install-locale $names failed without naming $named: $(tail -n 1 "$work/out")"
    fi
    cmp -s /etc/locale.gen "$work/locale.gen" ||
        fail "install-locale $names changed /etc/locale.gen: $(diff /etc/locale.gen "$work/locale.gen" | paste -sd ' ')"
    echo "install-locale $names: status $status, $(tail -n 1 "$work/out")"
done

report_checks "install-locale"
