#!/usr/bin/env bash
# Runs the program in a real X session on a machine that has no Chinese font
# at all: a private fontconfig set-up that knows one Latin family only. The
# window must still open and work, and stderr must name the missing fonts in
# exactly one line. With the machine's own fonts it says nothing of fonts.
#
#   tst_missing_font.sh PROGRAM
set -uo pipefail

program=$(realpath "$1")
here=$(dirname "$0")
# shellcheck source=../e2e/lib/x_session.sh
source "$here/../e2e/lib/x_session.sh"
# shellcheck source=../e2e/lib/checks.sh
source "$here/../e2e/lib/checks.sh"
work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
latin_fonts=/usr/share/fonts/truetype/dejavu

[[ -d "$latin_fonts" ]] || { echo "FAIL: $latin_fonts is missing (Debian package fonts-dejavu-core)" >&2; exit 1; }
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$latin_fonts</dir>
  <cachedir>$work/font-cache</cachedir>
</fontconfig>
EOF

start_x_session || exit 1

# open_swipe_pay_close NAME [VAR=VALUE...]: opens the window, swipes, pays 2
# (the message box is answered with Enter), and closes it with Alt+F4.
open_swipe_pay_close() {
    local name=$1 window pid
    shift
    env XDG_RUNTIME_DIR="$work/runtime" "$@" "$program" 2>"$work/$name.stderr" &
    pid=$!
    if ! window=$(wait_for_window Korvessa); then
        fail "$name: the window did not open: $(head -c 600 "$work/$name.stderr")"
        kill "$pid" 2>/dev/null
        wait "$pid"
        return
    fi
    sleep 0.3
    balance_shot "$window" "$work/$name-start.png"
    xdotool windowactivate --sync "$window" key Return
    wait_for_balance "$window" "$work/$name-swiped.png" differs "$work/$name-start.png" ||
        fail "$name: the swipe showed nothing"
    xdotool key Tab Tab type 2
    if wait_for_window_count 2; then
        xdotool key Return
        wait_for_window_count 1
    fi
    close_window "$window" "$pid"
    [[ "$closed_status" == 0 ]] ||
        fail "$name: exit status after Alt+F4: $closed_status: $(head -c 600 "$work/$name.stderr")"
}

open_swipe_pay_close no-chinese-font FONTCONFIG_FILE="$work/fonts.conf"
lines=$(wc -l <"$work/no-chinese-font.stderr")
((lines == 1)) || fail "without Chinese fonts, stderr has $lines lines, expected 1:"$'\n'"$(head -c 800 "$work/no-chinese-font.stderr")"
grep -q '宋体' "$work/no-chinese-font.stderr" || fail "stderr does not name 宋体: $(head -c 300 "$work/no-chinese-font.stderr")"
grep -q '楷体_GB2312' "$work/no-chinese-font.stderr" || fail "stderr does not name 楷体_GB2312: $(head -c 300 "$work/no-chinese-font.stderr")"

open_swipe_pay_close own-fonts
grep -q 'missing the font' "$work/own-fonts.stderr" &&
    fail "with the machine's fonts it still reports one missing: $(head -c 300 "$work/own-fonts.stderr")"

if ((failures > 0)); then
    echo "$failures check(s) failed; screenshots are in $work" >&2
    exit 1
fi
rm -rf "$work"
echo "missing font: all checks passed"
