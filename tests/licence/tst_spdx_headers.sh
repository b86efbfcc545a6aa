#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Names every file tracked in the repository that does not say, in its first
# three lines, that it is under the MIT licence (SPDX-License-Identifier:
# MIT). Only files that cannot carry a comment, or are the licence itself,
# are left out, so a new kind of file is caught too.
#
#   tst_spdx_headers.sh SOURCE_DIR
set -euo pipefail

source_dir=$1
if ! git -c safe.directory="*" -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: nothing to list the tracked files from"
    exit 77
fi

# Markdown is shown as written; JSON, pictures, fuzzer inputs, the Debian
# changelog and copyright have no comments; LICENSE is the licence.
exempt='(\.md|\.json|\.png)$|^fuzz/corpus/|^LICENSE$|^packaging/(changelog|copyright)$'

missing=()
while IFS= read -r -d '' file; do
    [[ "$file" =~ $exempt ]] && continue
    [[ -f "$source_dir/$file" ]] || continue  # deleted, not yet committed
    head -n 3 "$source_dir/$file" | grep -q 'SPDX-License-Identifier: MIT' || missing+=("$file")
done < <(git -c safe.directory="*" -C "$source_dir" ls-files -z)

if ((${#missing[@]} > 0)); then
    echo "FAIL: ${#missing[@]} tracked file(s) without SPDX-License-Identifier: MIT in their first three lines:" >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 1
fi
echo "every tracked source file names its licence"
