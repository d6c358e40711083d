"""The Python face against C and SciPy, each ratio from one process with the
two sides interleaved, the fastest of ROUNDS rounds each:

- varnex.smooth over the rows of float32 matrices (10^5 x 100, 10^6 x 5,
  100 x 10^5) against a C loop of smooth_ over the same rows, each row
  copied into the result first (bench/python_rows_loop.c); the face makes
  its result array each call, the C loop writes into one made before;
- varnex.solve_banded from SciPy's layout against scipy.linalg.solve_banded
  (ML = MU = 1, where SciPy uses the tridiagonal gtsv, and 32), end to end,
  n = 10 to 10^5 (small systems measure the per-call overhead: the fastest
  of ROUNDS rounds of enough calls to take a millisecond);
- the check of the factors that every BandLU.solve makes in C (sizes and
  every pivot row), against the solve itself, n = 10^5;
- BandLU.solve of 50 right-hand sides against SciPy's dgbtrs on the
  factors of dgbtrf, both factored before the timing.

usage: python_face.py PYTHON_DIR LOOP_LIBRARY   (VARNEX_LIBRARY names the library)
"""
import ctypes
import os
import sys
import time

sys.path.insert(0, os.path.abspath(sys.argv.pop(1)))
import numpy as np  # noqa: E402
import varnex  # noqa: E402
import varnex._smoothers  # noqa: E402

ROUNDS = 9


def interleaved(a, b, rounds=ROUNDS):
    best_a = best_b = float("inf")
    for _ in range(rounds):
        for which, run in ((0, a), (1, b)):
            start = time.perf_counter()
            run()
            elapsed = time.perf_counter() - start
            if which == 0:
                best_a = min(best_a, elapsed)
            else:
                best_b = min(best_b, elapsed)
    return best_a, best_b


def rows(loop):
    f, i = ctypes.POINTER(ctypes.c_float), ctypes.POINTER(ctypes.c_int)
    loop.vxbench_rows.argtypes = [f, f, ctypes.c_long, ctypes.c_int, ctypes.c_int, f, i, f]
    print(f"varnex.smooth over rows ({'compiled loops' if varnex._smoothers.COMPILED else 'ctypes loop'}) "
          "vs a C loop of smooth_, NITER = 2:")
    print(f"  {'rows x values':>15}  {'Python ms':>9}  {'C ms':>7}  {'ratio':>5}  goal")
    for count, n, goal in ((10**5, 100, 1.05), (10**6, 5, 1.10), (100, 10**5, 1.05)):
        x = (np.random.default_rng(1).random((count, n), dtype=np.float32) * 1000)
        out = np.empty_like(x)
        w, d, iflag = np.empty(n, np.float32), np.empty(n, np.float32), np.empty(n, np.intc)

        def c_loop():
            loop.vxbench_rows(x.ctypes.data_as(f), out.ctypes.data_as(f), count, n, 2, w.ctypes.data_as(f),
                              iflag.ctypes.data_as(i), d.ctypes.data_as(f))

        python, c = interleaved(lambda: varnex.smooth(x), c_loop)
        assert np.array_equal(varnex.smooth(x).view(np.uint32), out.view(np.uint32))
        print(f"  {count:>7} x {n:<6}  {python * 1e3:9.2f}  {c * 1e3:7.2f}  {python / c:5.2f}  <= {goal}")


def calls_in(run, seconds=1e-3):
    """How many calls of run take about `seconds` (one at least)."""
    start, calls = time.perf_counter(), 0
    while time.perf_counter() - start < seconds:
        run()
        calls += 1
    return calls


def repeated(run, calls):
    def loop():
        for _ in range(calls):
            run()
    return loop


def band():
    import scipy.linalg
    import scipy.linalg.lapack
    rng = np.random.default_rng(2)
    print("varnex.solve_banded vs scipy.linalg.solve_banded from SciPy's layout, end to end, per call:")
    print(f"  {'n':>6}  {'ML = MU':>7}  {'varnex us':>10}  {'SciPy us':>10}  {'ratio':>5}  goal")
    for n in (10, 100, 1000, 10**5):
        for k in (1, 32):
            goal = 1.25 if (n, k) == (10**5, 1) else 0.5 if (n, k) == (10**5, 32) else 1.0
            ab = rng.uniform(-1, 1, (2 * k + 1, n))
            ab[k] += 2 * k + 2  # diagonally dominant
            b = rng.uniform(-1, 1, n)
            calls = calls_in(lambda: varnex.solve_banded((k, k), ab, b))
            ours = repeated(lambda: varnex.solve_banded((k, k), ab, b), calls)
            theirs = repeated(lambda: scipy.linalg.solve_banded((k, k), ab, b), calls)
            np.testing.assert_allclose(varnex.solve_banded((k, k), ab, b), scipy.linalg.solve_banded((k, k), ab, b),
                                       rtol=1e-10, atol=1e-12)
            mine, scipys = interleaved(ours, theirs)
            print(f"  {n:>6}  {k:>7}  {mine / calls * 1e6:10.2f}  {scipys / calls * 1e6:10.2f}  "
                  f"{mine / scipys:5.2f}  <= {goal}")
    if varnex._smoothers.COMPILED:
        n = 10**5
        print(f"BandLU.solve's check of the factors (sizes, every pivot row) vs the solve, n = {n}:")
        for k in (1, 32):
            ab = rng.uniform(-1, 1, (2 * k + 1, n))
            ab[k] += 2 * k + 2
            lu = varnex.BandLU.from_banded((k, k), ab)
            solve = varnex._smoothers._compiled.solve_columns
            x, none = rng.uniform(-1, 1, n), np.empty(0)
            checked, _ = interleaved(lambda: solve(lu.abd, 3 * k + 1, n, k, k, lu.ipvt, none, 0),
                                     lambda: None, rounds=3 * ROUNDS)
            solved, _ = interleaved(lambda: solve(lu.abd, 3 * k + 1, n, k, k, lu.ipvt, x, 0), lambda: None)
            print(f"  ML = MU = {k:>2}: check {checked * 1e6:8.1f} us, check and solve {solved * 1e6:8.1f} us: "
                  f"{checked / solved:.3f} of the call")
    n = 10**5
    k, columns = 4, 50
    ab = rng.uniform(-1, 1, (2 * k + 1, n))
    ab[k] += 2 * k + 2
    rhs = np.asfortranarray(rng.uniform(-1, 1, (n, columns)))
    lu = varnex.BandLU.from_banded((k, k), ab)
    lapack_ab = np.zeros((3 * k + 1, n), order="F")
    lapack_ab[k:] = ab
    factors, pivots, info = scipy.linalg.lapack.dgbtrf(lapack_ab, k, k)
    assert info == 0
    ours, theirs = interleaved(lambda: lu.solve(rhs), lambda: scipy.linalg.lapack.dgbtrs(factors, k, k, rhs, pivots))
    print(f"BandLU.solve of {columns} right-hand sides vs SciPy's dgbtrs, n = {n}, ML = MU = {k}: "
          f"{ours * 1e3:.2f} ms vs {theirs * 1e3:.2f} ms, ratio {ours / theirs:.2f} (goal <= 1.0)")


if __name__ == "__main__":
    rows(ctypes.CDLL(sys.argv[1]))
    try:
        import scipy  # noqa: F401
    except ImportError:
        print("(SciPy is not installed: no band comparison)")
    else:
        band()
