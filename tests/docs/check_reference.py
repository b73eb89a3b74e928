#!/usr/bin/env python3
"""Generates the reference of the installed headers and fails on any warning. Doxygen warns about
an undocumented class, function, argument or result, but says nothing of the free functions,
types and constants of a header that lacks its @file comment: such a header fails here.
Usage: check_reference.py DOXYGEN DOXYFILE HEADER..."""
import pathlib
import subprocess
import sys


def main():
    doxygen, doxyfile, headers = sys.argv[1], sys.argv[2], sys.argv[3:]
    missing = [h for h in headers if "@file" not in pathlib.Path(h).read_text(encoding="utf-8")]
    for header in missing:
        print(f"{header}: no @file comment, so doxygen checks none of its free functions, types and constants",
              file=sys.stderr)
    run = subprocess.run([doxygen, doxyfile], cwd=pathlib.Path(doxyfile).parent)
    if run.returncode != 0:
        print("reference: doxygen found undocumented or wrongly documented parts of the installed headers (above)",
              file=sys.stderr)
    if missing or run.returncode != 0:
        return 1
    print(f"reference: {len(headers)} installed headers documented")
    return 0


if __name__ == "__main__":
    sys.exit(main())
