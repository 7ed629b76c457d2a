#!/usr/bin/env python3
"""Checks that no source includes a header of a library its own library does
not link, directly or through the libraries it links.

The build writes the table (include_layering.txt): a line per target,
"name<TAB>folders<TAB>links", folders and links separated by commas; a
library's folders hold its own files (each folder's files, not its
subfolders'). --self-test runs the checker over the table of cases below.
"""

import argparse
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = (".cpp", ".h")


def read_table(path):
    folders, links = {}, {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if not line:
                continue
            name, folder_text, link_text = (line.split("\t") + ["", ""])[:3]
            folders[name] = [f for f in folder_text.split(",") if f]
            links[name] = [l for l in link_text.split(",") if l]
    return folders, links


def linked(name, links):
    """The targets a target links, directly or through others."""
    found, pending = set(), list(links.get(name, []))
    while pending:
        target = pending.pop()
        if target not in found:
            found.add(target)
            pending.extend(links.get(target, []))
    return found


def check(root, folders, links, generated=()):
    """Returns a sorted list of (file, header, problem) texts."""
    owner = {}
    for name, owned in folders.items():
        for folder in owned:
            owner[folder] = name
    problems = []
    for name, owned in sorted(folders.items()):
        allowed = linked(name, links) | {name}
        for folder in owned:
            directory = os.path.join(root, folder)
            if not os.path.isdir(directory):
                problems.append((folder, "", "folder of %s is missing" % name))
                continue
            for entry in sorted(os.listdir(directory)):
                path = os.path.join(directory, entry)
                if not entry.endswith(SOURCE_SUFFIXES) or not os.path.isfile(path):
                    continue
                source = folder + "/" + entry
                with open(path, encoding="utf-8", errors="replace") as text:
                    includes = INCLUDE.findall(text.read())
                for include in includes:
                    header = resolve(root, folder, include, generated)
                    if header is None:
                        continue
                    header_owner = owner.get(os.path.dirname(header))
                    if header_owner is None:
                        problems.append((source, header, "%s includes a header of no library" % name))
                    elif header_owner not in allowed:
                        problems.append((source, header, "%s includes a header of %s, which it does not link"
                                         % (name, header_owner)))
    return sorted(problems)


def resolve(root, folder, include, generated):
    """The include as a path from the source root, or None when it is not
    one of the project's headers (a system or generated one)."""
    beside = os.path.normpath(os.path.join(folder, include))
    if os.path.isfile(os.path.join(root, beside)):
        return beside.replace(os.sep, "/")
    if os.path.isfile(os.path.join(root, include)):
        return os.path.normpath(include).replace(os.sep, "/")
    for base in generated:
        if os.path.isfile(os.path.join(base, include)):
            return os.path.normpath(include).replace(os.sep, "/")
    return None


# Each case: libraries {name: (folders, links)}, files {path: text}, and the
# problems expected as (file, header, owner of the header or None).
CASES = [
    ("its own header and a floor it links pass",
     {"low": (["low"], []), "high": (["high"], ["low"])},
     {"low/a.h": "", "high/b.cpp": '#include "high/b.h"\n#include "low/a.h"\n', "high/b.h": ""},
     []),
    ("a floor reached through another library passes",
     {"low": (["low"], []), "mid": (["mid"], ["low"]), "high": (["high"], ["mid"])},
     {"low/a.h": "", "mid/m.h": "", "high/b.cpp": '#include "low/a.h"\n'},
     []),
    ("an include climbing a floor fails, naming both",
     {"low": (["low"], []), "high": (["high"], ["low"])},
     {"high/b.h": "", "low/a.cpp": '#include <vector>\n#include "high/b.h"\n'},
     [("low/a.cpp", "high/b.h", "high")]),
    ("a library beside it that it does not link fails",
     {"left": (["left"], []), "right": (["right"], [])},
     {"left/a.h": "", "right/b.cpp": '  #  include "left/a.h"\n'},
     [("right/b.cpp", "left/a.h", "left")]),
    ("a nested library's header is not its parent folder's",
     {"comms": (["comms"], []), "windows": (["comms/windows"], ["comms"])},
     {"comms/windows/w.h": '#include "comms/c.h"\n', "comms/c.h": "", "comms/c.cpp": '#include "windows/w.h"\n'},
     [("comms/c.cpp", "comms/windows/w.h", "windows")]),
    ("a subfolder that is part of a library belongs to it",
     {"config": (["config", "config/tree"], []), "high": (["high"], ["config"])},
     {"config/tree/t.h": "", "config/c.cpp": '#include "tree/t.h"\n', "high/h.cpp": '#include "config/tree/t.h"\n'},
     []),
    ("a header outside every library fails",
     {"low": (["low"], [])},
     {"tests/support/s.h": "", "low/a.cpp": '#include "tests/support/s.h"\n'},
     [("low/a.cpp", "tests/support/s.h", None)]),
]


def self_test():
    failures = 0
    for title, libraries, files, expected in CASES:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                    out.write(text)
            folders = {name: f for name, (f, _) in libraries.items()}
            links = {name: l for name, (_, l) in libraries.items()}
            found = check(root, folders, links)
        got = [(source, header) for source, header, _ in found]
        want = [(source, header) for source, header, _ in expected]
        named = all((owner or "no library") in problem and problem.split()[0] in libraries
                    for (_, _, problem), (_, _, owner) in zip(found, expected))
        if got != want or not named:
            failures += 1
            print("FAILED: %s\n  expected %s\n  found    %s" % (title, expected, found))
        else:
            print("ok: %s" % title)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir")
    parser.add_argument("--table")
    parser.add_argument("--generated", action="append", default=[])
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if not args.source_dir or not args.table:
        parser.error("--source-dir and --table are needed")
    folders, links = read_table(args.table)
    problems = check(args.source_dir, folders, links, args.generated)
    for source, header, problem in problems:
        print("%s: %s: %s" % (source, header, problem) if header else "%s: %s" % (source, problem))
    print("%d libraries checked, %d problems" % (len(folders), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
