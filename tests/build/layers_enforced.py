#!/usr/bin/env python3
"""Each layer's library sees only its own headers and those of the layers
below it: with the include flags the build gives a library's sources, a file
that includes a header of a layer above (or beside) it does not compile, and
one that includes a header it may use does.

    layers_enforced.py <build folder>
"""

import json
import os
import shlex
import subprocess
import sys
import tempfile

# A source of each library, the headers it may include, the ones it may not.
LAYERS = [
    ("kit/Log.cpp", ["kit/View.h"],
     ["app/GameRules.h", "network/GameNetworkClient.h", "backend/headless/Harness.h", "backend/sdl/Letterbox.h"]),
    ("backend/headless/Harness.cpp", ["kit/View.h", "backend/headless/Harness.h"],
     ["app/GameRules.h", "network/GameNetworkClient.h", "backend/sdl/Letterbox.h"]),
    ("backend/sdl/Letterbox.cpp", ["kit/View.h", "backend/sdl/Letterbox.h"],
     ["app/GameRules.h", "network/GameNetworkClient.h", "backend/headless/Harness.h"]),
    ("network/GameNetworkClient.cpp", ["kit/View.h", "network/GameNetworkClient.h"],
     ["app/GameRules.h", "backend/headless/Harness.h", "backend/sdl/Letterbox.h"]),
    ("app/GameRules.cpp", ["kit/View.h", "network/GameNetworkClient.h", "app/GameRules.h"],
     ["backend/headless/Harness.h", "backend/sdl/Letterbox.h"]),
]


def flags_for(commands, source):
    for entry in commands:
        if entry["file"].endswith("/" + source):
            args = entry.get("arguments") or shlex.split(entry["command"])
            kept, i = [args[0]], 1
            while i < len(args):
                a = args[i]
                if a in ("-isystem", "-I", "-include"):
                    kept += [a, args[i + 1]]
                    i += 2
                    continue
                if a.startswith(("-I", "-D", "-std=", "-isystem")):
                    kept.append(a)
                i += 1
            return kept
    raise SystemExit(f"{source} is not in compile_commands.json")


def preprocesses(flags, header, folder):
    probe = os.path.join(folder, "probe.cpp")
    with open(probe, "w", encoding="utf-8") as fh:
        fh.write(f'#include "{header}"\n')
    result = subprocess.run(flags + ["-E", probe, "-o", os.devnull], capture_output=True, text=True)
    return result.returncode == 0, result.stderr


def main():
    build = sys.argv[1]
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as fh:
        commands = json.load(fh)
    wrong = []
    with tempfile.TemporaryDirectory() as folder:
        for source, allowed, forbidden in LAYERS:
            flags = flags_for(commands, source)
            for header in allowed:
                ok, errors = preprocesses(flags, header, folder)
                if not ok:
                    wrong.append(f"{source}'s library cannot include {header}, which it may use:\n{errors}")
            for header in forbidden:
                ok, _ = preprocesses(flags, header, folder)
                if ok:
                    wrong.append(f"{source}'s library can include {header}, from a layer it must not see")
    for line in wrong:
        print(line)
    if not wrong:
        print("every layer sees only itself and the layers below it")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
