# SPDX-License-Identifier: MIT
"""The build's compile_commands.json, as the layout tests read it: each
source compiled, with its command's words, and the include paths in them."""

import json
import os
import shlex


def compiled(build_dir):
    """(source file, the command's words) for each entry, the file's path
    made real."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as commands:
        entries = json.load(commands)
    for entry in entries:
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        yield os.path.realpath(entry["file"]), arguments


def include_paths(arguments):
    """The folders of each -I, -isystem or -iquote, joined or separate."""
    paths = []
    for i, argument in enumerate(arguments):
        for flag in ("-I", "-isystem", "-iquote"):
            if argument == flag and i + 1 < len(arguments):
                paths.append(arguments[i + 1])
            elif argument.startswith(flag) and argument != flag:
                paths.append(argument[len(flag):])
    return paths
