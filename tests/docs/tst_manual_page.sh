#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page as man shows it in the locales its readers are in: with no
# LANG, as a fresh Debian starts, and in C, where man writes ASCII alone
# (-Tascii); in C.UTF-8 and in zh_CN.UTF-8. In each, with every troff warning
# on, nothing is said on stderr, and the page names each part of the window
# and each of its answers in words; where the terminal takes UTF-8 the
# window's Chinese stands beside them, and in ASCII no other character is.
#
#   tst_manual_page.sh PAGE
set -euo pipefail

page=$1
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What each part is called in words, and the window's text for it.
words=("banner" "balance box" "card reader" "coin slot" "8 yuan left on the card" "balance is too low"
    "coins are accepted" "asks for 2 yuan")
texts=("欢迎乘坐216路公交车，上车请刷卡（每次乘车2元）" "卡中剩余额" "刷卡感应区" "投币口" "卡中还余8元"
    "余额不足，卡中还剩0元；请从投币口投入2元" "投币成功,欢迎乘坐216路公交车" "请投入2元")

for locale in unset C C.UTF-8 zh_CN.UTF-8; do
    language=()
    [[ $locale == unset ]] || language=("LANG=$locale")
    status=0
    env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE -u LANG "${language[@]}" MANWIDTH=80 \
        man --warnings=w -l "$page" >"$work/page" 2>"$work/said" || status=$?
    ((status == 0)) || fail "LANG=$locale: man ended with status $status"
    [[ -s "$work/said" ]] && fail "LANG=$locale: man and troff said: $(head -n 3 "$work/said" | paste -sd ' ')"
    # One line of running text, with the words that a line end hyphenated made whole.
    text=$(tr -s ' \n' '  ' <"$work/page" | sed 's/- //g')
    for word in "${words[@]}"; do
        grep -qF "$word" <<<"$text" || fail "LANG=$locale: the page never says \"$word\""
    done
    if [[ $locale == *UTF-8 ]]; then
        for shown in "${texts[@]}"; do
            grep -qF "$shown" <<<"$text" || fail "LANG=$locale: the page does not show \"$shown\""
        done
    elif LC_ALL=C grep -q '[^[:print:][:space:]]' "$work/page"; then
        fail "LANG=$locale: the page holds characters outside ASCII: $(LC_ALL=C grep -m1 '[^[:print:][:space:]]' "$work/page")"
    fi
    echo "LANG=$locale: $(wc -l <"$work/page") lines, $(wc -l <"$work/said") on stderr"
done

report_checks "manual page"
