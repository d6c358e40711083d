"""Compares the output of digest with the golden digests.

usage: check_digest.py golden.txt DIGEST_OUTPUT_FILE [--i386]
"""
import sys


def read(path):
    entries = {}
    for line in open(path):
        if line.strip() and not line.startswith("#"):
            name, value, cases = line.split()
            entries[name] = (value, cases)
    return entries


def main(golden_path, got_path, *flags):
    golden, got = read(golden_path), read(got_path)
    wanted = {"smoothing": "smoothing", "band": "band-i386" if "--i386" in flags else "band"}
    failed = False
    for family, key in wanted.items():
        ok = got.get(family) == golden.get(key)
        failed |= not ok
        print(f"{family:9s} {got.get(family, ('missing', ''))[0]} {'matches' if ok else 'DIFFERS from'} {key} "
              f"{golden.get(key, ('missing', ''))[0]}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
