# SPDX-License-Identifier: MIT
"""Every include points down. The runtime's top folder (runtime/*.h) ties its
sub-folders together, so nothing in a sub-folder includes a header of the
top, and nothing in the runtime includes the program's window/. Each folder
under runtime/ builds only files it holds. Read from the sources, the CMake
lists and the build's compile_commands.json, so that a header included by
its bare name is caught as well as a path climbing up with "..".

    tst_includes_point_down.py SOURCE_DIR BUILD_DIR
"""

import os
import re
import sys

from compile_commands import compiled, include_paths

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
LISTED = re.compile(r"add_library\(\s*\S+\s+(?:STATIC|SHARED|OBJECT|INTERFACE)?([^)]*)\)", re.DOTALL)
SOURCES = (".cpp", ".h")


def files_under(folder):
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            yield os.path.join(root, name)


def main():
    source_dir, build_dir = (os.path.realpath(path) for path in sys.argv[1:3])
    runtime = os.path.join(source_dir, "runtime")
    window = os.path.join(source_dir, "window")
    top_headers = {name for name in os.listdir(runtime) if name.endswith(".h")}
    window_headers = {name for name in os.listdir(window) if name.endswith(".h")} | {"ui_form1.h"}
    problems, checked = [], 0

    for path in files_under(runtime):
        relative = os.path.relpath(path, source_dir)
        folder = os.path.dirname(path)
        if path.endswith(SOURCES):
            checked += 1
            with open(path, encoding="utf-8") as source:
                for included in INCLUDE.findall(source.read()):
                    name = os.path.basename(included)
                    if ".." in included.split("/"):
                        problems.append(f'{relative} includes "{included}", which climbs out of its folder')
                    elif folder != runtime and name in top_headers:
                        problems.append(f'{relative} includes the runtime\'s top header "{included}"')
                    elif name in window_headers:
                        problems.append(f'{relative} includes the window\'s "{included}"')
        elif os.path.basename(path) == "CMakeLists.txt":
            with open(path, encoding="utf-8") as lists:
                for listed in LISTED.findall(lists.read()):
                    for name in listed.split():
                        if not os.path.isfile(os.path.join(folder, name)):
                            problems.append(f"{relative} builds {name}, which is not a file of its folder")

    for file, arguments in compiled(build_dir):
        folder = os.path.dirname(file)
        if not file.startswith(runtime + os.sep) or folder == runtime:
            continue
        for path in include_paths(arguments):
            if os.path.realpath(path) in (runtime, window):
                problems.append(f"{os.path.relpath(file, source_dir)} is compiled with the include path {path}")

    if checked == 0:
        problems.append("no source found under runtime/")
    for problem in problems:
        print("FAIL:", problem, file=sys.stderr)
    print(f"{checked} files of runtime/: {'every include points down' if not problems else 'an include runs back up'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
