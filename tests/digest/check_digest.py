"""Compares the output of digest with the golden digests, family by family
and rounding mode by rounding mode.

usage: check_digest.py golden.txt DIGEST_OUTPUT_FILE [--arch i386|aarch64|s390x]

Smoothing has one golden for every build; the band family's follows the BLAS
that the library embeds, so 32-bit x86, aarch64 and s390x have their own.
"""
import sys

MODES = ("nearest", "downward", "upward", "towardzero")


def read(path):
    entries = {}
    for line in open(path):
        if line.strip() and not line.startswith("#"):
            name, mode, value, cases = line.split()
            entries[(name, mode)] = (value, cases)
    return entries


def main(golden_path, got_path, *flags):
    arch = flags[flags.index("--arch") + 1] if "--arch" in flags else None
    golden, got = read(golden_path), read(got_path)
    wanted = {"smoothing": "smoothing", "band": f"band-{arch}" if arch else "band"}
    failed = False
    for family, key in wanted.items():
        for mode in MODES:
            mine, theirs = got.get((family, mode)), golden.get((key, mode))
            ok = mine is not None and mine == theirs
            failed |= not ok
            print(f"{family:9s} {mode:10s} {(mine or ('missing',))[0]} {'matches' if ok else 'DIFFERS from'} "
                  f"{key} {(theirs or ('missing',))[0]}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
