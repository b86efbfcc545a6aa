#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the program in a real X session on a machine that has no Chinese font
# at all: a private fontconfig set-up that knows one Latin family only. The
# window must still open and work, and stderr must name the missing fonts in
# exactly one line. With the machine's own fonts it says nothing of fonts.
#
#   tst_missing_font.sh PROGRAM
set -uo pipefail

program=$(realpath "$1")
# shellcheck source=../support/window_steps.sh
source "$(dirname "$0")/../support/window_steps.sh"
work=$(mktemp -d)
trap 'clean_up "$work"' EXIT
mkdir -m 700 "$work/runtime"
latin_fonts=/usr/share/fonts/truetype/dejavu

[[ -d "$latin_fonts" ]] || { echo "FAIL: $latin_fonts is missing (Debian package fonts-dejavu-core)" >&2; exit 1; }
cat >"$work/fonts.conf" <<EOT
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$latin_fonts</dir>
  <cachedir>$work/font-cache</cachedir>
</fontconfig>
EOT

start_x_session || exit 1

# use_the_window NAME [VAR=VALUE...]: opens the window, swipes, pays 2 and
# closes it; NAME.stderr keeps what the program said.
use_the_window() {
    local name=$1
    shift
    open_window "$work/$name" env XDG_RUNTIME_DIR="$work/runtime" "$@" "$program" || return
    swipe_card
    pay_two
    close_window
}

use_the_window no-chinese-font FONTCONFIG_FILE="$work/fonts.conf"
said=$(head -c 800 "$work/no-chinese-font.stderr")
lines=$(wc -l <"$work/no-chinese-font.stderr")
((lines == 1)) || fail "without Chinese fonts, stderr has $lines lines, expected 1:"$'\n'"$said"
grep -q '宋体' <<<"$said" || fail "stderr does not name 宋体: $said"
grep -q '楷体_GB2312' <<<"$said" || fail "stderr does not name 楷体_GB2312: $said"

use_the_window own-fonts
grep -q 'missing the font' "$work/own-fonts.stderr" &&
    fail "with the machine's fonts it still reports one missing: $(head -c 300 "$work/own-fonts.stderr")"

report_checks "missing font"
