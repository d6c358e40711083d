"""Writes the seed corpora of the fuzzers from the worked examples.

usage: make_seeds.py OUTDIR   (creates OUTDIR/smoothing, OUTDIR/band and OUTDIR/csv)
"""
import os
import struct
import sys

SMOOTHING = [
    # (routine, scalar byte, series)  routine: 1 med3r, 2 split, 3 hann, 4 smooth
    (0, 0, [3, 1, 2]), (0, 0, [0.0, -0.0, -0.0]), (0, 0, [float("nan"), 1, 1]),
    (1, 12, [5, 1, 2, 3, 10]), (1, 3, [0, 0, 9, 0, 0]), (1, 12, [0, 1, 0, 1, 0, 1, 0, 1]),
    (1, 5, [0, 1, 0, 1, 0, 1, 0, 1]), (1, 12, [2, 4, 30, 6, 8, 10]), (1, 12, [1, 9, 2]),
    (1, 12, [float("inf"), 0, 5, 0, 5, 0, 5, 0]), (1, 12, [0, 0.04, 0, 5e-10]),
    (2, 0, [1, 2, 3, 7, 7, 3, 2, 1]), (2, 0, [0, 1, 2, 9, 9, 0, 9, 9, 2, 1, 0]),
    (2, 0, [1.5, 1, -0.0, 0.0, 1, 1.5]), (2, 0, [1, 2, 5, 5, 2, 1]),
    (3, 0, [0, 0, 4, 0, 0]), (3, 0, [2.0 ** -23, 1, 2.0 ** -55]),
    (4, 2, [4, 1, 3, 8, 2, 2, 9, 5]), (4, 3, [4, 1, 3, 8, 2, 2, 9, 5]), (4, 4, [4, 1, 3, 8, 2, 2, 9, 5]),
    (4, 3, [0, 1, 3, 8, 8, 4, 1, 0]), (4, 4, [1, 2, 4]),
]
OVERLAP = [0x00000000, 0x3F7FFFFF, 0x3F800000, 0x3F800002, 0x3F800001, 0, 0, 0]

BAND = [
    # (n, ml, mu, extra, job, ABD row by row)
    (4, 1, 1, 0, 0, [[99] * 4, [99, 2, 1, 1], [1, 1, 3, 2], [4, 2, 1, 99]]),
    (4, 1, 1, 0, 1, [[99] * 4, [99, 2, 1, 1], [1, 1, 3, 2], [4, 2, 1, 99]]),
    (2, 2, 1, 0, 0, [[99, 99], [99, 99], [99, 1], [3, 5], [2, 99], [99, 99]]),
    (3, 1, 1, 0, 0, [[99] * 3, [99, 1, 1], [0, 3, 7], [0, 2, 99]]),
    (3, 0, 1, 0, 0, [[99, 1, 1], [2, 0, 3]]),
    (1, 1, 1, 0, 1, [[99], [99], [0.0], [99]]),
]


# CSV for the tool's reader: the first byte sets the read size.
CSV = [
    b"year,flow\n1871,1120\n1872,1160\n", b"\xef\xbb\xbfv\r\n1.5\r\n-0\r\n", b"a;b\r1;2,5\r", b"t\tv\n1\t3.4028235e38\n",
    b'"x,y",z\n"a ""q""\nb",1e-45\n', b"# c\n\n1\n\nNA\n\n", b"1,2\n3,inf\n,\n", b"v\n1.00000005960464477550\n0x10\n",
    b"v\n1e39\n", b'v\n"1\n', b"v\n1\x002\n",
]


# The whole tool: a byte (odd: with a chart), the command line, the input.
# Labels of two- and three-byte characters longer than the chart's cut, bytes
# that are not UTF-8, decimal commas, headers made of numbers, gaps.
LONG = ("\u00e9" * 25 + "\u20ac" * 10).encode()
TOOL = [
    (1, b"smooth", b"year,flow\n1871,1120\n1872,1160\n1873,963\n1874,1210\n1875,1160\n"),
    (1, b"hann --x d", b"d," + LONG + b"\n" + LONG + b",1\ncaf\xe9 \xff,2\n\x01x,3\n"),
    (1, b"med3r --na omit", b"t;v\n1;1,5\n2;NA\n3;0,25\n4;9\n5;\n6;2\n"),
    (0, b"split --header yes --column 2", b"1990,1991\n1,2\n3,3\n4,3\n5,1\n"),
    (1, b"smooth --niter 1 --decimal , --delimiter tab", b"a\tb\n1\t2,5\n\t\n3\t4\n"),
    (1, b"hann --x t", b"t,v\n7.4,1\n7.4,2\n8,3\n6.3,4\n"),
    (0, b"smooth --column flow", b"flow,flow_smooth\n1,1\n2,2\n"),
    (1, b"hann", b""),
]


def main(out):
    os.makedirs(f"{out}/smoothing", exist_ok=True)
    os.makedirs(f"{out}/band", exist_ok=True)
    os.makedirs(f"{out}/csv", exist_ok=True)
    os.makedirs(f"{out}/tool", exist_ok=True)
    for i, (chart, command, text) in enumerate(TOOL):
        open(f"{out}/tool/seed{i:02d}", "wb").write(bytes([chart]) + command + b"\n" + text)
    for i, text in enumerate(CSV):
        for step in (0, 1):
            open(f"{out}/csv/seed{i:02d}_{step}", "wb").write(bytes([step]) + text)
    for i, (routine, scalar, series) in enumerate(SMOOTHING):
        blob = bytes([routine, scalar, 0]) + struct.pack("<f", 0.0) + b"".join(struct.pack("<f", v) for v in series)
        open(f"{out}/smoothing/seed{i:02d}", "wb").write(blob)
    blob = bytes([2, 0, 0]) + struct.pack("<I", 0) + b"".join(struct.pack("<I", v) for v in OVERLAP)
    open(f"{out}/smoothing/seed_overlap", "wb").write(blob)
    for i, (n, ml, mu, extra, job, rows) in enumerate(BAND):
        header = bytes([n + 2, ml, mu, extra, job + 1, 0])
        lda = len(rows)
        cols = b"".join(struct.pack("<d", rows[r][c]) for c in range(n) for r in range(lda))
        rhs = b"".join(struct.pack("<d", v + 1.0) for v in range(n))
        open(f"{out}/band/seed{i:02d}", "wb").write(header + cols + rhs)
        if i == 0:  # the same example with storage that cannot hold the band
            for k in range(4):
                bad = bytes([n + 2, ml, mu, 240 + k, job + 1, 0])
                open(f"{out}/band/seed_refused{k}", "wb").write(bad + cols + rhs)


if __name__ == "__main__":
    main(sys.argv[1])
