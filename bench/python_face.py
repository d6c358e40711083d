"""The Python face against C and SciPy, each ratio from one process with the
two sides interleaved, the fastest of ROUNDS rounds each:

- varnex.smooth over the rows of float32 matrices (10^5 x 100, 10^6 x 5,
  100 x 10^5) against a C loop of smooth_ over the same rows, each row
  copied into the result first (bench/python_rows_loop.c); the face makes
  its result array each call, the C loop writes into one made before;
- varnex.solve_banded from SciPy's layout, n = 10^5, against
  scipy.linalg.solve_banded (ML = MU = 1, where SciPy uses the tridiagonal
  gtsv, and 32), end to end;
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


def band():
    import scipy.linalg
    import scipy.linalg.lapack
    n = 10**5
    rng = np.random.default_rng(2)
    print(f"varnex.solve_banded vs scipy.linalg.solve_banded from SciPy's layout, n = {n}, end to end:")
    print(f"  {'ML = MU':>7}  {'varnex ms':>9}  {'SciPy ms':>8}  {'ratio':>5}  goal")
    for k, goal in ((1, 1.0), (32, 0.5)):
        ab = rng.uniform(-1, 1, (2 * k + 1, n))
        ab[k] += 2 * k + 2  # diagonally dominant
        b = rng.uniform(-1, 1, n)
        ours, theirs = interleaved(lambda: varnex.solve_banded((k, k), ab, b),
                                   lambda: scipy.linalg.solve_banded((k, k), ab, b))
        np.testing.assert_allclose(varnex.solve_banded((k, k), ab, b), scipy.linalg.solve_banded((k, k), ab, b),
                                   rtol=1e-10, atol=1e-12)
        print(f"  {k:>7}  {ours * 1e3:9.2f}  {theirs * 1e3:8.2f}  {ours / theirs:5.2f}  <= {goal}")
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
