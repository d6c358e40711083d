"""The command-line tool on 10^7 rows (t,v: an increasing time and a noisy
value): wall time and peak resident memory of `varnex smooth` with and
without --svg, best of three, each goal beside its figure.

usage: cli_bench.py VARNEX_TOOL [ROWS]
"""
import math
import os
import random
import subprocess
import sys
import tempfile
import time


def measure(args):
    best = None
    for _ in range(3):
        start = time.perf_counter()
        p = subprocess.Popen(args, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        if status != 0:
            sys.exit(f"{args}: status {status}")
        figure = (time.perf_counter() - start, usage.ru_maxrss / 1024)
        best = figure if best is None else (min(best[0], figure[0]), min(best[1], figure[1]))
    return best


def main(tool, rows):
    with tempfile.TemporaryDirectory() as work:
        data, svg = os.path.join(work, "rows.csv"), os.path.join(work, "chart.svg")
        random.seed(1)
        with open(data, "w") as f:
            f.write("t,v\n")
            for start in range(0, rows, 100000):
                f.write("".join(f"{i},{math.sin(i / 1000) * 100 + random.random() * 20:.4f}\n"
                                for i in range(start, min(rows, start + 100000))))
        mb = os.path.getsize(data) / 2**20
        plain = measure([tool, "smooth", data])
        chart = measure([tool, "smooth", "--svg", svg, data])
        size = os.path.getsize(svg)
    print(f"\nThe tool, varnex smooth on {rows:.0e} rows ({mb:.0f} MB of CSV), best of 3:")
    print(f"{'run':<28}{'time':>9}{'peak memory':>14}   goal")
    print(f"{'without --svg':<28}{plain[0]:>8.2f}s{plain[1]:>11.0f} MB   ≤ 256 MB: {'yes' if plain[1] <= 256 else 'no'}")
    t, m = chart[0] / plain[0], chart[1] / plain[1]
    print(f"{'with --svg':<28}{chart[0]:>8.2f}s{chart[1]:>11.0f} MB   "
          f"≤ 1.5× both: {t:.2f}× time, {m:.2f}× memory: {'yes' if t <= 1.5 and m <= 1.5 else 'no'}")
    print(f"{'the chart':<28}{size / 1024:>8.0f} KB{'':>14}< 1 MB: {'yes' if size < 2**20 else 'no'}")


if __name__ == "__main__":
    main(sys.argv[1], int(float(sys.argv[2])) if len(sys.argv) > 2 else 10**7)
