"""varnex.smooth on a Dask array of 10^8 float32 values (10^4 series of 10^4,
chunked along both axes) on a dask.distributed LocalCluster of 1, 2 and 4
worker processes (one thread each, loopback), against one process smoothing
the same NumPy array. The data is made on the workers; each figure is the
fastest of three runs of smooth(x).sum().compute(), less the time of
x.sum().compute() on the same cluster (making and reducing the data).

usage: dask_bench.py PYTHON_DIR   (VARNEX_LIBRARY names the library)
"""
import os
import sys
import time

if __name__ == "__main__":
    sys.path.insert(0, os.path.abspath(sys.argv.pop(1)))
    os.environ["PYTHONPATH"] = os.pathsep.join([sys.path[0]] + [p for p in os.environ.get("PYTHONPATH", "").split(
        os.pathsep) if p])

import dask.array as da  # noqa: E402
import numpy as np  # noqa: E402
import varnex  # noqa: E402

SHAPE, CHUNKS = (10_000, 10_000), (1_000, 2_500)


def fastest(run, rounds=3):
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best


def data():
    return da.random.RandomState(1).random_sample(SHAPE, chunks=CHUNKS).astype(np.float32) * 1000


def main():
    from dask.distributed import Client, LocalCluster
    values = SHAPE[0] * SHAPE[1]
    local = data().compute()
    one_process = fastest(lambda: varnex.smooth(local), rounds=2)
    print(f"Dask: varnex.smooth on {values:.0e} float32 values ({SHAPE[0]} series of {SHAPE[1]}, chunks {CHUNKS})")
    print(f"{'workers':>8s} {'s':>8s} {'M values/s':>11s} {'x 1 process':>12s}")
    print(f"{'NumPy':>8s} {one_process:8.2f} {values / one_process / 1e6:11.1f} {1.0:12.2f}")
    for workers in (1, 2, 4):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                          dashboard_address=None, silence_logs=40) as cluster, Client(cluster):
            x = data().persist()
            base = fastest(lambda: x.sum().compute())
            smoothed = fastest(lambda: varnex.smooth(x).sum().compute())
            net = max(smoothed - base, 1e-9)
            print(f"{workers:8d} {net:8.2f} {values / net / 1e6:11.1f} {one_process / net:12.2f}")


if __name__ == "__main__":
    main()
