#!/usr/bin/env python3
"""Fails when the code the SDK guide shows of the example module is not the example's source.
Usage: check_guide_example.py GUIDE SOURCE"""
import pathlib
import sys


def main():
    guide = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8")
    source = pathlib.Path(sys.argv[2]).read_text(encoding="utf-8").rstrip("\n")
    blocks = guide.split("```cpp\n")[1:]
    shown = [block.split("\n```", 1)[0] for block in blocks]
    if source in shown:
        print(f"guide: shows {sys.argv[2]} as it is")
        return 0
    print(f"{sys.argv[1]}: no code block is the source of {sys.argv[2]}; copy the file into the guide again",
          file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
