# SPDX-License-Identifier: MIT
"""The fare rules and the conversions are plain standard C++: the build
compiles every source of fare/ and conversions/ with no include path beyond
those two folders and no toolkit macro, so that no header of the runtime or
of Qt can creep into them. Read from the build's compile_commands.json.

    tst_plain_cpp.py SOURCE_DIR BUILD_DIR
"""

import os
import sys

from compile_commands import compiled, include_paths

PLAIN = ("fare", "conversions")


def main():
    source_dir, build_dir = (os.path.realpath(path) for path in sys.argv[1:3])
    allowed = [os.path.join(source_dir, folder) for folder in PLAIN]
    problems, checked = [], 0
    for file, arguments in compiled(build_dir):
        source = os.path.relpath(file, source_dir)
        if source.split(os.sep)[0] not in PLAIN:
            continue
        checked += 1
        for path in include_paths(arguments):
            if os.path.realpath(path) not in allowed:
                problems.append(f"{source} is compiled with the include path {path}")
        problems += [f"{source} is compiled with {a}" for a in arguments if a.startswith("-DQT_")]
    if checked == 0:
        problems.append("compile_commands.json lists no source of fare/ or conversions/")
    for problem in problems:
        print("FAIL:", problem, file=sys.stderr)
    print(f"{checked} sources of fare/ and conversions/: {'plain C++' if not problems else 'NOT plain C++'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
