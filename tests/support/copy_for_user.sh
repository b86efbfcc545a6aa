# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# For a test that runs the built program as another user, such as nobody
# where the test runs as root: the build may sit where that user cannot go,
# as a clone in root's own home does (Debian makes /root mode 700). Source
# this file, then:
#
#   copy_for_user USER FOLDER PROGRAM
#       makes FOLDER, open to USER, and copies PROGRAM into FOLDER/bin under
#       its own name; sets user_program to the copy. A sanitizer build reads
#       the suppressions file that LSAN_OPTIONS names before anything else,
#       so that file is copied into FOLDER too and LSAN_OPTIONS names the
#       copy. Where USER still cannot run the copy, because a folder above
#       FOLDER is closed to it, says so and what to do through `fail`, and
#       returns 1. The caller removes FOLDER.
#
# Changes nothing of the caller's but user_program, LSAN_OPTIONS and
# `failures`. Needs checks.sh, which the caller brings in, and root, for
# runuser.

copy_for_user() {
    local user=$1 folder=$2 program=$3 suppressions
    mkdir -m 755 "$folder" "$folder/bin" && cp "$program" "$folder/bin/" || return 1
    user_program=$folder/bin/${program##*/}
    if [[ "${LSAN_OPTIONS:-}" =~ (^|:)suppressions=([^:]+) ]]; then
        suppressions=${BASH_REMATCH[2]}
        cp "$suppressions" "$folder/lsan.supp" && chmod 644 "$folder/lsan.supp" || return 1
        LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=$suppressions/suppressions=$folder/lsan.supp}
    fi
    if ! runuser -u "$user" -- test -x "$user_program"; then
        fail "$user cannot run $user_program: a folder above $folder is closed to $user;" \
            "run the tests with TMPDIR set to a folder that others may enter, such as /tmp"
        return 1
    fi
}
