"""Prints the highest GNU C library symbol version that each ELF file needs
(its floor: the oldest glibc whose loader accepts it) and fails where one
needs more than --at-most allows.

usage: glibc_floor.py READELF --at-most X.Y FILE...
"""
import argparse
import re
import subprocess
import sys


def needs(readelf, path):
    """The GLIBC_ versions in the file's version-needs section."""
    out = subprocess.run([readelf, "--version-info", "--wide", path], check=True, capture_output=True,
                         text=True).stdout
    section = out.split("Version needs section", 1)
    if len(section) < 2:
        return []
    return [tuple(int(part) for part in found.split("."))
            for found in re.findall(r"Name: GLIBC_([0-9.]+)", section[1])]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("readelf")
    parser.add_argument("--at-most", required=True)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    limit = tuple(int(part) for part in args.at_most.split("."))
    failed = False
    for path in args.files:
        versions = needs(args.readelf, path)
        highest = max(versions, default=None)
        shown = "GLIBC_" + ".".join(map(str, highest)) if highest else "no GLIBC_ version"
        if highest and highest > limit:
            print(f"FAIL: {path} needs {shown}, more than GLIBC_{args.at_most}")
            failed = True
        else:
            print(f"{path}: highest {shown} (at most GLIBC_{args.at_most})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
