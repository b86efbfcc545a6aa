#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package with CPack from a built tree, checks what it
# declares and holds, unpacks it into a scratch root (the machine's own
# packages stay as they are), validates the desktop entry and the AppStream
# metadata there, and starts the unpacked program in its own X session.
#
#   tst_package.sh BUILD_DIR
set -euo pipefail

build=$1
# shellcheck source=../support/window_steps.sh
source "$(dirname "$0")/../support/window_steps.sh"
work=$(mktemp -d)
trap 'clean_up "$work"' EXIT
app_id=org.korvessa.Korvessa

# build/install_manifest.txt lists what `cmake --install build` put where,
# for its removal; CPack's own install must leave it as it was.
manifest=$build/install_manifest.txt
manifest_before=$(cat "$manifest" 2>/dev/null || echo none)
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
}
[[ "$(cat "$manifest" 2>/dev/null || echo none)" == "$manifest_before" ]] ||
    fail "making the package rewrote $manifest, the list of what the plain install put where"
debs=("$work"/out/*.deb)
[[ ${#debs[@]} == 1 && -f "${debs[0]}" ]] || { echo "FAIL: cpack made no single .deb: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# What it declares: the Qt 6 libraries it links, the GB2312 faces and Qt's
# translations; and every one of them a real package (this machine runs the
# program, so it has them all), or one that an installed package provides.
# Never the exact Qt build (qt6-base-abi), which would tie the program to one
# Qt update of the distribution.
[[ "$(dpkg-deb --field "$deb" Package)" == korvessa ]] || fail "package name is '$(dpkg-deb --field "$deb" Package)'"
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6core6 libqt6gui6 libqt6widgets6 fonts-arphic-gbsn00lp fonts-arphic-gkai00mp qt6-translations-l10n \
    qt6-qpa-plugins qt6-wayland; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends does not name $needed"
done
grep -q 'qt6-base-abi' <<<"$depends" && fail "Depends ties the package to one Qt build: $depends"
provided=$(dpkg-query -W -f='${db:Status-Status} ${Provides}\n' | sed -n 's/^installed //p' | tr ',' '\n' |
    sed 's/^ *//; s/ .*//' | sort -u)
while read -r dependency; do
    name=${dependency%% *}
    [[ "$(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null)" == installed ]] ||
        grep -qxF "$name" <<<"$provided" ||
        fail "dependency '$dependency' is not an installed package here, nor one an installed package provides"
done < <(tr ',' '\n' <<<"$depends" | sed 's/^ *//')

# Without dpkg-shlibdeps, which names the libraries the program links, CPack
# would make a package that installs and then cannot start: it must refuse.
# The tool is hidden in a mount namespace of this test's own.
if unshare --map-root-user --mount true 2>/dev/null; then
    refused_status=0
    unshare --map-root-user --mount sh -c 'mount --bind /dev/null "$(command -v dpkg-shlibdeps)" && exec "$@"' sh \
        cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/refused" >"$work/refused.log" 2>&1 ||
        refused_status=$?
    if ((refused_status == 0)) || compgen -G "$work/refused/*.deb" >/dev/null; then
        fail "without dpkg-shlibdeps cpack made a package: $(tail -n 2 "$work/refused.log" | paste -sd ' ')"
    elif ! grep -q 'install dpkg-dev' "$work/refused.log"; then
        fail "without dpkg-shlibdeps cpack failed without naming dpkg-dev: $(tail -n 3 "$work/refused.log" | paste -sd ' ')"
    else
        echo "without dpkg-shlibdeps: no package, and the reason names dpkg-dev"
    fi
else
    echo "without dpkg-shlibdeps: not checked, this user may not make a mount namespace"
fi

# Debian's own checks: no error and no warning. Informational tags are
# printed, for a person to judge, but do not fail the test. (Run as root, as
# CI does, lintian also says that it would rather not be.)
lintian_status=0
lintian_out=$(lintian --fail-on error,warning --info --pedantic "$deb" 2>&1) || lintian_status=$?
lintian_out=$(grep -v '^running with root privileges' <<<"$lintian_out" || true)
echo "lintian: ${lintian_out:-no tags}"
((lintian_status == 0)) || fail "lintian finds errors or warnings (status $lintian_status)"

# What it holds.
dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/korvessa \
    "usr/share/applications/$app_id.desktop" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "usr/share/metainfo/$app_id.metainfo.xml"; do
    [[ -f "$work/root/$file" ]] || fail "the package does not install /$file"
done
[[ -x "$work/root/usr/bin/korvessa" ]] || fail "/usr/bin/korvessa is not executable"

entry=$work/root/usr/share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
for key in 'Name' 'Name\[zh_CN\]' 'Comment' 'Comment\[zh_CN\]'; do
    grep -Eq "^$key=.+" "$entry" || fail "the desktop entry has no $key"
done
grep -qx "Exec=korvessa" "$entry" || fail "the desktop entry does not start korvessa"
grep -qx "Icon=$app_id" "$entry" || fail "the desktop entry's icon is not $app_id"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli rejects the AppStream metadata"

# The icon draws: rendered small, it is neither empty nor one flat colour.
if rsvg-convert -w 48 -h 48 "$work/root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" -o "$work/icon.png"; then
    colours=$(convert "$work/icon.png" -format '%k' info:)
    opaque=$(convert "$work/icon.png" -alpha extract -format '%[fx:mean]' info:)
    ((colours > 16)) || fail "the icon rendered at 48 px has only $colours colours"
    awk -v o="$opaque" 'BEGIN { exit !(o > 0.3) }' || fail "the icon rendered at 48 px is mostly transparent ($opaque)"
else
    fail "rsvg-convert cannot render the icon"
fi

# The unpacked program runs: its window opens, a swipe reaches the balance
# box, and Alt+F4 ends it with status 0.
start_x_session
unpacked=$work/root/usr/bin/korvessa
if open_window "$work/unpacked" "$unpacked"; then
    [[ "$(readlink "/proc/$opened_pid/exe")" == "$unpacked" ]] ||
        fail "the window belongs to $(readlink "/proc/$opened_pid/exe"), not the unpacked program"
    # On X a desktop ties the window to its entry by the window's class.
    class=$(xprop -id "$opened_window" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
    startup_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    [[ -n "$class" && "$class" == "$startup_class" ]] ||
        fail "the window's class is '$class', the desktop entry's StartupWMClass '$startup_class'"
    swipe_card
    close_window
fi

report_checks "package"
