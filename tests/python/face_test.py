"""The Python face: results against the C library called directly, NumPy's
conventions (any array-like, any real dtype, strides, N-d along an axis,
out=), doctests and every error path.

usage: face_test.py PATH_TO_PYTHON_DIR [--compiled | --ctypes]
  (VARNEX_LIBRARY names the library.) --compiled: the package must run its
  compiled loops (varnex._ufuncs); --ctypes: the loops are hidden from the
  package, which must fall back to its ctypes calls; the same tests run.
"""
import ctypes
import ctypes.util
import doctest
import os
import subprocess
import sys
import unittest

import numpy as np

sys.path.insert(0, sys.argv.pop(1))
LOOPS = sys.argv.pop(1) if len(sys.argv) > 1 and sys.argv[1] in ("--compiled", "--ctypes") else None
if LOOPS == "--ctypes":
    sys.modules["varnex._ufuncs"] = None  # import varnex._ufuncs now raises ImportError
import varnex  # noqa: E402
import varnex._smoothers  # noqa: E402

lib = ctypes.CDLL(varnex.library_path)
INT_P, FLOAT_P = ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_float)


def c_run(routine, values, count=0):
    """The library's routine called directly on a float32 copy: the
    reference for the face. split gives the series and its marks."""
    x = np.array(values, dtype=np.float32)
    n = x.size
    w, d, f = np.empty(max(n, 1), np.float32), np.empty(max(n, 1), np.float32), np.zeros(max(n, 1), np.intc)
    n_ref, count_ref = ctypes.byref(ctypes.c_int(n)), ctypes.byref(ctypes.c_int(count))
    xp, wp, dp, fp = x.ctypes.data_as(FLOAT_P), w.ctypes.data_as(FLOAT_P), d.ctypes.data_as(FLOAT_P), \
        f.ctypes.data_as(INT_P)
    if routine == "smooth":
        lib.smooth_(n_ref, xp, count_ref, wp, fp, dp)
    elif routine == "med3r":
        lib.med3r_(n_ref, xp, count_ref, wp)
    elif routine == "hann":
        lib.hann_(n_ref, xp, wp)
    else:
        lib.split_(n_ref, xp, wp, fp, dp)
        return x, f[:max(n - 1, 0)].copy()
    return x


def c_smooth(values, niter):
    return c_run("smooth", values, niter)


def same_values(got, want32):
    """got holds exactly the float32 results want32: as float32, or each
    widened to float64."""
    got = np.asarray(got)
    if got.dtype == np.float64:
        return got.shape == want32.shape and np.array_equal(got.view(np.uint64),
                                                            want32.astype(np.float64).view(np.uint64))
    return got.dtype == np.float32 and same_bits(got, want32)


def same_bits(a, b):
    a, b = np.asarray(a, np.float32), np.asarray(b, np.float32)
    return a.shape == b.shape and np.array_equal(a.view(np.uint32), b.view(np.uint32))


class Loops(unittest.TestCase):
    @unittest.skipUnless(LOOPS, "run with --compiled or --ctypes")
    def test_the_loops_asked_for(self):
        self.assertEqual(varnex._smoothers.COMPILED, LOOPS == "--compiled")

    def test_every_layout_along_every_axis_gives_the_library_bits(self):
        # float32, float64 (rounded to float32 first, the results widened
        # exactly), int, bool, strided, Fortran-ordered and reversed 3-d
        # input, along each axis, for every smoother: each series is the
        # library's on that series.
        rng = np.random.default_rng(5)
        base = (rng.normal(size=(6, 7, 9)) * 100).astype(np.float32).astype(np.float64)
        base.flat[::13] += 1e-5  # values that float32 must round
        inputs = {
            "float32": base.astype(np.float32),
            "float64": base,
            "int": rng.integers(-50, 50, size=(6, 7, 9)),
            "bool": rng.integers(0, 2, size=(6, 7, 9)).astype(bool),
            "strided": np.repeat(base, 2, axis=1)[:, ::2, :],
            "fortran": np.asfortranarray(base.astype(np.float32)),
            "reversed": base[::-1, :, ::-1],
        }
        calls = {"smooth": (varnex.smooth, 2), "smooth_1": (varnex.smooth, 1), "med3r": (varnex.med3r, 10),
                 "med3r_1": (varnex.med3r, 1), "hann": (varnex.hann, None), "split": (varnex.split, None)}
        for kind, x in inputs.items():
            wide = x.dtype != np.float32
            for axis in range(3):
                for name, (f, count) in calls.items():
                    routine = name.split("_")[0]
                    got = f(x, axis=axis) if count is None else f(x, count, axis=axis)
                    marks = None
                    if routine == "split":
                        got, marks = got
                        self.assertEqual(marks.dtype, np.intc)
                    with self.subTest(input=kind, axis=axis, smoother=name):
                        self.assertEqual(got.dtype, np.float64 if wide else np.float32)
                        self.assertEqual(got.shape, x.shape)
                        rows = np.moveaxis(got, axis, -1).reshape(-1, x.shape[axis])
                        series = np.moveaxis(x, axis, -1).reshape(-1, x.shape[axis])
                        for i in range(series.shape[0]):
                            want = c_run(routine, series[i], count or 0)
                            if routine == "split":
                                want, want_marks = want
                                self.assertEqual(np.moveaxis(marks, axis, -1).reshape(-1, x.shape[axis] - 1)[i]
                                                 .tolist(), want_marks.tolist())
                            self.assertTrue(same_values(rows[i], want), f"series {i}")

    def test_dtype_rules(self):
        x = [4, 1, 3, 8, 2, 2, 9, 5]
        want = c_smooth(x, 2)
        for given, asked, result in [(np.float32, None, np.float32), (np.float16, None, np.float32),
                                     (np.float64, None, np.float64), (np.int32, None, np.float64),
                                     (np.uint8, None, np.float64), (bool, None, np.float64),
                                     (np.float64, np.float32, np.float32), (np.float32, "float64", np.float64),
                                     (np.longdouble, None, np.float64)]:
            with self.subTest(given=given, asked=asked):
                y = varnex.smooth(np.array(x, given), dtype=asked)
                self.assertEqual(y.dtype, result)
                if given is not bool:
                    self.assertTrue(same_values(y, want))
        for asked in (np.int32, "float16", complex, "nonsense"):
            with self.subTest(asked=asked):
                with self.assertRaises(TypeError) as caught:
                    varnex.med3r(x, dtype=asked)
                self.assertEqual(str(caught.exception), f"med3r: dtype must be float32 or float64, got {asked!r}")
        # amed3: NumPy's promotion of the three, then float32 or float64.
        self.assertEqual(varnex.amed3(np.float32(3), 1, 2).dtype, np.float32)
        self.assertEqual(varnex.amed3(np.float32(3), np.float64(1), 2).dtype, np.float64)
        self.assertEqual(varnex.amed3([1, 2], [3, 4], [5, 6]).dtype, np.float64)
        self.assertEqual(varnex.amed3([1, 2], [3, 4], [5, 6], dtype=np.float32).dtype, np.float32)
        # A float64 is rounded to float32 before the median.
        self.assertEqual(varnex.amed3(1 + 2**-30, 0, 5), 1.0)

    def test_floating_point_flags(self):
        # The library's comparisons with NaN raise no warning (or error)
        # through NumPy; a float64 too large for float32 overflows as a cast
        # to float32 does, and is then infinite.
        x = np.array([1, np.nan, 3, 4, 5, 6, 7, 8], np.float32)
        with np.errstate(all="raise"):
            for f in (varnex.smooth, varnex.med3r, varnex.hann, lambda v: varnex.split(v)[0]):
                self.assertTrue(same_values(f(x), f(x.astype(np.float64)).astype(np.float32)))
            varnex.amed3(x, 1, 2)
            varnex.smooth(x, nan_policy="omit")
        big = np.array([1, 2, 3e38 * 10, 4, 5])
        with np.errstate(over="raise"):
            with self.assertRaises(FloatingPointError):
                varnex.smooth(big)
            with self.assertRaises(FloatingPointError):
                varnex.amed3(big, 1, 2)
        with np.errstate(over="ignore"):
            self.assertTrue(same_values(varnex.med3r(big), c_run("med3r", np.array(big, np.float32), 10)))


class Results(unittest.TestCase):
    def test_doctests(self):
        import varnex._band
        import varnex._smoothers
        tried = 0
        for module in (varnex, varnex._smoothers, varnex._band):
            failures, count = doctest.testmod(module, verbose=False)
            self.assertEqual(failures, 0, module.__name__)
            tried += count
        self.assertGreater(tried, 15)

    def test_version(self):
        self.assertRegex(varnex.__version__, r"^\d+\.\d+\.\d+$")

    def test_inputs_of_every_kind(self):
        rng = np.random.default_rng(7)
        data = rng.normal(size=50) * 100
        want = c_smooth(data.astype(np.float32), 2)
        # A list, float64 (rounded to float32 first), int, strided, reversed.
        self.assertTrue(same_bits(varnex.smooth(data.tolist()), want))
        self.assertTrue(same_bits(varnex.smooth(data), want))
        ints = rng.integers(-9, 9, size=40)
        self.assertTrue(same_bits(varnex.smooth(ints), c_smooth(ints.astype(np.float32), 2)))
        # Booleans are the values 0 and 1.
        flags = rng.integers(0, 2, size=40).astype(bool)
        self.assertTrue(same_bits(varnex.smooth(flags), c_smooth(flags.astype(np.float32), 2)))
        # The smallest C int is a count like any other (no iterations).
        self.assertTrue(same_bits(varnex.smooth(data, -2**31), c_smooth(data.astype(np.float32), -2**31)))
        long = rng.normal(size=100)
        self.assertTrue(same_bits(varnex.smooth(long[::2]), c_smooth(long[::2].astype(np.float32), 2)))
        self.assertTrue(same_bits(varnex.smooth(long[::-1], 1), c_smooth(long[::-1].astype(np.float32), 1)))
        # 2-D: rows by default, columns with axis=0 (a column of a C-order matrix).
        m = rng.normal(size=(5, 30))
        self.assertTrue(same_bits(varnex.smooth(m), np.stack([c_smooth(r.astype(np.float32), 2) for r in m])))
        cols = varnex.smooth(m.T, axis=0)
        self.assertEqual(cols.shape, (30, 5))
        self.assertTrue(same_bits(cols, np.stack([c_smooth(r.astype(np.float32), 2) for r in m]).T))
        self.assertTrue(same_bits(varnex.smooth(m.reshape(5, 3, 10), axis=1)[2, :, 4],
                                  c_smooth(m.reshape(5, 3, 10)[2, :, 4].astype(np.float32), 2)))
        # The input is never changed, and the result is a new array.
        before = data.copy()
        y = varnex.med3r(data)
        self.assertTrue(np.array_equal(data, before))
        self.assertFalse(np.shares_memory(y, data))

    def test_out_fills_in_place(self):
        x = np.array([4, 1, 3, 8, 2, 2, 9, 5], np.float32)
        address = x.ctypes.data
        result = varnex.smooth(x, 0, out=x)
        self.assertIs(result, x)
        self.assertEqual(x.ctypes.data, address)
        self.assertEqual(x.tolist(), [3, 3, 3, 3, 2, 2, 5, 5])
        out = np.empty((2, 6), np.float32)
        varnex.hann(np.array([[0, 0, 4, 0, 0, 0], [1, 2, 4, 8, 16, 32]]), out=out)
        self.assertEqual(out.tolist(), [[0, 1, 2, 1, 0, 0], [1, 2.25, 4.5, 9, 18, 32]])

    def test_short_series_follow_the_c_contract(self):
        self.assertEqual(varnex.smooth([3, 4]).tolist(), [3, 4])
        self.assertEqual(varnex.med3r([3]).tolist(), [3])
        self.assertEqual(varnex.smooth([]).tolist(), [])
        y, marks = varnex.split([3, -4])
        self.assertEqual((y.tolist(), marks.tolist()), ([3, -4], [0]))
        self.assertEqual(varnex.split([1])[1].tolist(), [])

    def test_split_marks_follow_the_axis(self):
        x = np.array([[1, 2, 3, 7, 7, 3, 2, 1], [5, 4, 3, 0, 0, 3, 4, 5]]).T
        y, marks = varnex.split(x, axis=0)
        self.assertEqual(marks.shape, (7, 2))
        self.assertEqual(marks[:, 1].tolist(), [0, 0, 0, 1, 0, 0, 0])
        self.assertEqual(y[:, 1].tolist(), [5, 4, 3, 1, 1, 3, 4, 5])

    def test_amed3_broadcasts_and_keeps_the_median_rules(self):
        self.assertEqual(varnex.amed3([[1], [5]], [2, 3, 4], 3).tolist(), [[2, 3, 3], [3, 3, 4]])
        self.assertEqual(np.asarray(varnex.amed3(-0.0, 0.0, 5), np.float32).view(np.uint32), 0x80000000)
        self.assertEqual(np.asarray(varnex.amed3(np.float32(np.nan), 1, 1), np.float32).view(np.uint32), 0x7FC00000)
        self.assertEqual(np.asarray(varnex.amed3(-np.nan, 1.0, 1.0), np.float64).view(np.uint64), 0x7FF8000000000000)
        # Every element is the library's amed3_ of its three values.
        rng = np.random.default_rng(3)
        a, b, c = (rng.integers(-2, 3, size=300).astype(np.float32) for _ in range(3))
        a[::17] = -0.0
        want = np.array([lib_amed3(p, q, r) for p, q, r in zip(a, b, c)], np.float32)
        self.assertTrue(same_bits(varnex.amed3(a, b, c), want))

    def test_band(self):
        lu = varnex.BandLU(np.array([[1, 2, 0, 0], [4, 1, 1, 0], [0, 2, 3, 1], [0, 0, 1, 2]]))
        x = lu.solve(np.array([[1, 4], [2, 3], [3, 2], [4, 1]]))
        self.assertEqual(x.shape, (4, 2))
        np.testing.assert_allclose(x[:, 0], np.array([5, 4, 2, 25]) / 13, rtol=1e-15)
        np.testing.assert_allclose(lu.solve(np.arange(1, 5), transpose=True), np.array([23, 4, 14, 71]) / 39,
                                   rtol=1e-15)

    def test_band_of_unequal_widths(self):
        # Two sub-diagonals and one super-diagonal: the widths found from the
        # matrix and given as diagonals, the same factors, a solve within
        # rounding of NumPy's dense one, both ways.
        dense = np.array([[4, 1, 0, 0], [2, 5, 1, 0], [1, 3, 6, 2], [0, 1, 2, 7]], float)
        lu = varnex.BandLU(dense)
        self.assertEqual((lu.ml, lu.mu), (2, 1))
        from_diagonals = varnex.BandLU.from_diagonals({-2: [1, 1], -1: [2, 3, 2], 0: [4, 5, 6, 7], 1: [1, 1, 2]})
        self.assertEqual((from_diagonals.ml, from_diagonals.mu), (2, 1))
        b = np.array([1.0, 2, 3, 4])
        for transpose, matrix in [(False, dense), (True, dense.T)]:
            x = lu.solve(b, transpose=transpose)
            np.testing.assert_allclose(x, np.linalg.solve(matrix, b), rtol=1e-14)
            self.assertTrue(np.array_equal(from_diagonals.solve(b, transpose=transpose).view(np.uint64),
                                           x.view(np.uint64)))

    def test_band_widths_at_the_int_limit(self):
        # The widest bands whose leading dimension 2*ml + mu + 1 still fits a
        # C int: storage of 2^31 - 1 rows (16 GB, mapped lazily, two pages
        # touched) for a 1 x 1 matrix, passed to the library as it is.
        for ml, mu in [(0, 2**31 - 2), (2**30 - 1, 0), (1, 2**31 - 4)]:
            lu = varnex.BandLU([[2.0]], ml=ml, mu=mu)
            self.assertEqual((lu.ml, lu.mu, lu.zero_pivot), (ml, mu, 0))
            np.testing.assert_array_equal(lu.solve([4.0]), [2.0])
            np.testing.assert_array_equal(lu.solve([4.0], transpose=True), [2.0])


class NanPolicy(unittest.TestCase):
    """nan_policy and masked arrays against the construction by hand: the
    kept values smoothed alone, the others left at their places."""

    SMOOTHERS = {
        "smooth": lambda x, **k: varnex.smooth(x, **k),
        "smooth_0": lambda x, **k: varnex.smooth(x, 0, **k),
        "med3r": lambda x, **k: varnex.med3r(x, **k),
        "med3r_1": lambda x, **k: varnex.med3r(x, 1, **k),
        "hann": lambda x, **k: varnex.hann(x, **k),
        "split": lambda x, **k: varnex.split(x, **k)[0],
    }

    def by_hand(self, f, row, keep):
        want = np.array(row, np.float32)
        want[keep] = f(np.array(row, np.float32)[keep])
        return want

    def test_omit_against_the_construction_by_hand(self):
        rng = np.random.default_rng(11)
        data = rng.normal(size=(5, 30)).astype(np.float32) * 10
        data[0, [0, 1]] = np.nan  # at the start
        data[1, [7, 8, 20]] = np.nan  # inside
        data[2, -1] = np.nan  # at the end
        data[3, :] = np.nan  # nothing but NaN
        # row 4 has none
        for name, f in self.SMOOTHERS.items():
            for axis, x in ((-1, data), (0, data.T.copy()), (1, np.asfortranarray(data))):
                got = f(x, axis=axis, nan_policy="omit")
                rows = got if axis != 0 else got.T
                for i in range(data.shape[0]):
                    with self.subTest(smoother=name, axis=axis, row=i):
                        want = self.by_hand(f, data[i], ~np.isnan(data[i]))
                        self.assertTrue(same_bits(rows[i], want))
            # "propagate" is the library's arithmetic; "raise" refuses.
            self.assertTrue(same_bits(f(data[4], nan_policy="propagate"), f(data[4])))

    def test_split_marks_with_omit(self):
        y, marks = varnex.split([1, 2, np.nan, 3, 7, 7, 3, 2, np.nan, 1], nan_policy="omit")
        self.assertEqual(np.isnan(y).tolist(), [False, False, True] + [False] * 5 + [True, False])
        self.assertEqual(y[~np.isnan(y)].tolist(), [1, 2, 3, 5, 5, 3, 2, 1])
        self.assertEqual(marks.tolist(), [0, 0, 0, 0, 1, 0, 0, 0, 0])

    def test_raise_names_the_first_nan(self):
        x = np.zeros((3, 4))
        x[1, 2] = x[2, 0] = np.nan
        for routine, f in (("smooth", varnex.smooth), ("med3r", varnex.med3r), ("hann", varnex.hann),
                           ("split", varnex.split)):
            with self.assertRaises(ValueError) as caught:
                f(x, nan_policy="raise")
            self.assertEqual(str(caught.exception), f"{routine}: x has a NaN at index (1, 2) (nan_policy='raise')")
            with self.assertRaises(ValueError) as caught:
                f([1.0, 2.0, np.nan], nan_policy="raise")
            self.assertEqual(str(caught.exception), f"{routine}: x has a NaN at index 2 (nan_policy='raise')")
            with self.assertRaises(ValueError) as caught:
                f([1.0, 2.0, 3.0], nan_policy="skip")
            self.assertEqual(str(caught.exception),
                             f"{routine}: nan_policy must be one of 'propagate', 'raise' or 'omit', got 'skip'")
            self.assertTrue(same_bits(f([1.0, 5.0, 2.0, 8.0], nan_policy="raise") if routine != "split" else
                                      f([1.0, 5.0, 2.0, 8.0], nan_policy="raise")[0],
                                      f([1.0, 5.0, 2.0, 8.0]) if routine != "split" else f([1.0, 5.0, 2.0, 8.0])[0]))

    def test_masked_arrays_are_never_unmasked(self):
        data = np.array([[4, 1, 99, 3, 8, 2, 2, 9, 5], [1, 2, 3, 7, 7, 3, 2, 1, 0]], np.float32)
        mask = np.zeros_like(data, bool)
        mask[0, 2] = True
        x = np.ma.MaskedArray(data, mask=mask)
        for name, f in self.SMOOTHERS.items():
            got = f(x)
            with self.subTest(smoother=name):
                self.assertIsInstance(got, np.ma.MaskedArray)
                np.testing.assert_array_equal(np.ma.getmaskarray(got), mask)
                self.assertTrue(same_bits(np.ma.getdata(got)[0], self.by_hand(f, data[0], ~mask[0])))
                self.assertTrue(same_bits(np.ma.getdata(got)[1], f(data[1])))
                self.assertEqual(np.ma.getdata(got)[0, 2], 99)  # the masked value kept under its mask
        # A NaN under the mask is left out, not refused; one beside it is.
        hidden = np.ma.MaskedArray([1.0, np.nan, 3.0, 4.0, 5.0], mask=[0, 1, 0, 0, 0])
        self.assertTrue(same_bits(np.ma.getdata(varnex.med3r(hidden, nan_policy="raise"))[[0, 2, 3, 4]],
                                  varnex.med3r(np.float64([1, 3, 4, 5]))))
        with self.assertRaises(ValueError) as caught:
            varnex.med3r(np.ma.MaskedArray([1.0, np.nan, 3.0, np.nan], mask=[0, 1, 0, 0]), nan_policy="raise")
        self.assertEqual(str(caught.exception), "med3r: x has a NaN at index 3 (nan_policy='raise')")
        out = np.zeros_like(data)
        got = varnex.hann(x, out=out)
        self.assertIsInstance(got, np.ma.MaskedArray)
        self.assertTrue(np.shares_memory(np.ma.getdata(got), out))


class Band(unittest.TestCase):
    """The factor object's constructors against one another and SciPy, bit
    for bit where the same factors are made; read-only factors."""

    def random_band(self, n, ml, mu, seed):
        rng = np.random.default_rng(seed)
        dense = np.zeros((n, n))
        for k in range(-ml, mu + 1):
            values = rng.uniform(-1, 1, n - abs(k)) + (4.0 if k == 0 else 0.0)
            dense += np.diag(values, k)
        return dense

    def to_scipy_banded(self, dense, ml, mu):
        n = dense.shape[0]
        ab = np.full((ml + mu + 1, n), np.nan)  # the corners are never read
        for k in range(-ml, mu + 1):
            ab[mu - k, max(k, 0):max(k, 0) + n - abs(k)] = np.diagonal(dense, k)
        return ab

    def test_every_constructor_makes_the_same_factors(self):
        import scipy.sparse
        for n, ml, mu in [(1, 0, 0), (5, 0, 2), (6, 3, 0), (40, 2, 3), (9, 8, 8), (30, 1, 1)]:
            dense = self.random_band(n, ml, mu, seed=n + ml + mu)
            ab = self.to_scipy_banded(dense, ml, mu)
            want = varnex.BandLU(dense, ml=ml, mu=mu)
            made = {
                "sparse csr": varnex.BandLU(scipy.sparse.csr_matrix(dense), ml=ml, mu=mu),
                "sparse dia": varnex.BandLU(scipy.sparse.dia_matrix(dense), ml=ml, mu=mu),
                "from_banded": varnex.BandLU.from_banded((ml, mu), ab),
                "from_diagonals": varnex.BandLU.from_diagonals(
                    {k: np.diagonal(dense, k) for k in range(-ml, mu + 1)}),
            }
            for name, lu in made.items():
                with self.subTest(n=n, ml=ml, mu=mu, made=name):
                    self.assertEqual(repr(lu), f"BandLU(n={n}, ml={ml}, mu={mu}, zero_pivot=0)")
                    self.assertEqual(lu.abd.tobytes(), want.abd.tobytes())
                    self.assertEqual(lu.ipvt.tolist(), want.ipvt.tolist())
            # The dense constructor against the dense solve.
            b = np.arange(1.0, n + 1)
            np.testing.assert_allclose(want.solve(b), np.linalg.solve(dense, b), rtol=1e-12, atol=1e-12)

    def test_solve_banded_as_scipy(self):
        import scipy.linalg
        for n, ml, mu, k in [(50, 1, 1, 1), (60, 2, 5, 3), (7, 0, 0, 2), (33, 4, 1, 0)]:
            dense = self.random_band(n, ml, mu, seed=7 * n)
            ab = self.to_scipy_banded(dense, ml, mu)
            b = np.random.default_rng(n).uniform(size=(n, k) if k else n)
            x = varnex.solve_banded((ml, mu), np.nan_to_num(ab), b)
            with self.subTest(n=n, ml=ml, mu=mu, k=k):
                # The corners (NaN here) are not read.
                self.assertEqual(x.tobytes(), varnex.solve_banded((ml, mu), ab, b, check_finite=False).tobytes())
                self.assertEqual(x.shape, b.shape)
                self.assertEqual(x.dtype, np.float64)
                np.testing.assert_allclose(x, scipy.linalg.solve_banded((ml, mu), np.nan_to_num(ab), b),
                                           rtol=1e-12, atol=1e-12)
                # Every column as on its own, bit for bit.
                for j in range(b.shape[1] if b.ndim == 2 else 0):
                    self.assertEqual(x[:, j].tobytes(), varnex.BandLU.from_banded((ml, mu), ab).solve(b[:, j]).tobytes())
        # Nothing handed in is changed, overwrite flags or not.
        ab = self.to_scipy_banded(self.random_band(8, 1, 2, 3), 1, 2)
        b = np.ones(8)
        before = ab.copy(), b.copy()
        varnex.solve_banded((1, 2), ab, b, overwrite_ab=True, overwrite_b=True, check_finite=False)
        np.testing.assert_array_equal(ab, before[0])
        np.testing.assert_array_equal(b, before[1])

    def test_solve_banded_refusals(self):
        import numpy.linalg
        ab = np.array([[0, 1.0, 1], [0, 0, 0], [1.0, 1, 0]])
        with self.assertRaises(numpy.linalg.LinAlgError) as caught:
            varnex.solve_banded((1, 1), ab, [1, 1, 1])
        self.assertIsInstance(caught.exception, varnex.SingularMatrixError)
        self.assertIn("singular matrix", str(caught.exception))
        cases = [
            (ValueError, "solve_banded: b must contain only finite numbers", ((1, 1), np.ones((3, 4)), [1, np.inf, 1, 1])),
            (ValueError, "solve_banded: ab must contain only finite numbers", ((0, 0), [[np.nan, 1]], [1, 1])),
            (ValueError, "solve_banded: ab has 4 columns, b has 3 rows", ((1, 1), np.ones((3, 4)), [1, 1, 1])),
            (ValueError, "BandLU.from_banded: ab has shape (3, 4); (l, u) = (1, 2) needs 4 rows and at least one "
                         "column", ((1, 2), np.ones((3, 4)), [1, 1, 1, 1])),
            (ValueError, "solve_banded: l and u must not be negative, got (-1, 1)", ((-1, 1), np.ones((1, 2)), [1, 1])),
            (TypeError, "solve_banded: (l, u) must be a pair of integers", (3, np.ones((1, 2)), [1, 1])),
            (TypeError, "solve_banded: l must be an integer, got float", ((1.0, 1), np.ones((3, 2)), [1, 1])),
        ]
        for error, message, args in cases:
            with self.subTest(message=message):
                with self.assertRaises(error) as caught:
                    varnex.solve_banded(*args)
                self.assertEqual(str(caught.exception), message)
        # A corner that is not finite is no element, and is not read.
        x = varnex.solve_banded((1, 1), [[np.nan, 1, 1], [4, 4, 4], [1, 1, np.nan]], [1, 1, 1], check_finite=False)
        np.testing.assert_allclose(x, np.linalg.solve([[4, 1, 0], [1, 4, 1], [0, 1, 4]], [1, 1, 1]), rtol=1e-14)

    def test_factors_are_read_only(self):
        lu = varnex.BandLU([[1, 2, 0, 0], [4, 1, 1, 0], [0, 2, 3, 1], [0, 0, 1, 2]])
        for name, value in [("n", 100000), ("ml", 0), ("mu", 0), ("zero_pivot", 0), ("abd", None), ("ipvt", None),
                            ("_n", 100000), ("anything", 1)]:
            with self.subTest(name=name):
                with self.assertRaises(AttributeError):
                    setattr(lu, name, value)
        with self.assertRaises(AttributeError):
            del lu.n
        with self.assertRaises(ValueError):
            lu.abd[0, 0] = 1.0
        with self.assertRaises(ValueError):
            lu.ipvt[0] = 100000000
        np.testing.assert_allclose(lu.solve([1, 2, 3, 4]) * 13, [5, 4, 2, 25], rtol=1e-15)
        self.assertFalse(hasattr(lu, "__dict__"))


def lib_amed3(a, b, c):
    lib.amed3_.restype = ctypes.c_float
    fa, fb, fc = ctypes.c_float(a), ctypes.c_float(b), ctypes.c_float(c)
    return lib.amed3_(ctypes.byref(fa), ctypes.byref(fb), ctypes.byref(fc))


class Errors(unittest.TestCase):
    def expect(self, error, message, call, *args, **kwargs):
        with self.assertRaises(error) as caught:
            call(*args, **kwargs)
        self.assertEqual(str(caught.exception), message)

    def test_types_raise_type_error(self):
        self.expect(TypeError, "smooth: x must hold real numbers, got dtype <U1", varnex.smooth, ["1", "2", "3"])
        self.expect(TypeError, "hann: x must hold real numbers, got dtype complex128", varnex.hann, [1j, 2, 3])
        self.expect(TypeError, "smooth: niter must be an integer, got float", varnex.smooth, [1, 2, 3], 2.0)
        self.expect(TypeError, "med3r: maxit must be an integer, got str", varnex.med3r, [1, 2, 3], "2")
        self.expect(TypeError, "smooth: niter must be an integer, got bool", varnex.smooth, [1, 2, 3], True)
        self.expect(TypeError, "smooth: niter must be an integer, got bool_", varnex.smooth, [1, 2, 3], np.True_)
        self.expect(TypeError, "med3r: maxit must be an integer, got bool_", varnex.med3r, [1, 2, 3], np.False_)
        self.expect(TypeError, "amed3: b must hold real numbers, got dtype <U1", varnex.amed3, 1, "2", 3)
        self.expect(TypeError, "smooth: out must be a NumPy float32 or float64 array", varnex.smooth, [1, 2, 3],
                    out=np.zeros(3, np.int32))
        self.expect(TypeError, "split: out must be a NumPy float32 or float64 array", varnex.split, [1, 2, 3],
                    out=[0.0, 0.0, 0.0])

    def test_values_raise_value_error(self):
        self.expect(ValueError, "smooth: niter = 2147483648 is outside the range of a C int", varnex.smooth,
                    [1, 2, 3], 2**31)
        self.expect(ValueError, "smooth: niter = -2147483649 is outside the range of a C int", varnex.smooth,
                    [1, 2, 3], -2**31 - 1)
        self.expect(ValueError, "smooth: x must have at least one dimension, got a scalar", varnex.smooth, 5)
        self.expect(ValueError, "hann: axis 2 is out of range for an array of 2 dimensions", varnex.hann,
                    np.zeros((2, 3)), axis=2)
        self.expect(ValueError, "hann: out has shape (4,), the result has shape (3,)", varnex.hann, [1, 2, 3],
                    out=np.zeros(4, np.float32))
        # The right number of values in the wrong shape is refused too.
        self.expect(ValueError, "smooth: out has shape (2, 5), the result has shape (10,)", varnex.smooth,
                    np.arange(10), out=np.zeros((2, 5), np.float32))
        self.expect(ValueError, "smooth: out has shape (10, 1), the result has shape (10,)", varnex.smooth,
                    np.arange(10), out=np.zeros((10, 1), np.float32))
        read_only = np.zeros(3, np.float32)
        read_only.flags.writeable = False
        self.expect(ValueError, "hann: out is read-only", varnex.hann, [1, 2, 3], out=read_only)

    def test_band_errors(self):
        self.expect(ValueError, "BandLU: the matrix must be square and not empty, got shape (2, 3)",
                    varnex.BandLU, [[1, 2, 3], [4, 5, 6]])
        self.expect(ValueError, "BandLU: element (2, 0) is nonzero but outside the band (ml 1, mu 1)",
                    varnex.BandLU, [[1, 1, 0], [1, 1, 1], [1, 1, 1]], ml=1, mu=1)
        # What dgbfa_ refuses, refused before any call and in its order: ML, MU, LDA.
        self.expect(ValueError, "BandLU: ml must not be negative, got -1", varnex.BandLU, [[1, 0], [0, 1]],
                    ml=-1, mu=-1)
        self.expect(ValueError, "BandLU: mu must not be negative, got -1", varnex.BandLU, [[1, 0], [0, 1]],
                    ml=0, mu=-1)
        self.expect(ValueError, "BandLU: the leading dimension 2*ml + mu + 1 = 2147483649 does not fit a C int",
                    varnex.BandLU, [[1, 0], [0, 1]], ml=2**30, mu=0)
        self.expect(ValueError, "BandLU: the leading dimension 2*ml + mu + 1 = 2147483648 does not fit a C int",
                    varnex.BandLU, [[1.0]], ml=0, mu=2**31 - 1)
        self.expect(TypeError, "BandLU: ml must be an integer, got float", varnex.BandLU, [[1, 0], [0, 1]], ml=1.0)
        self.expect(ValueError, "BandLU.from_diagonals: diagonal 1 has 3 values, a matrix of order 3 needs 2",
                    varnex.BandLU.from_diagonals, {0: [1, 2, 3], 1: [1, 2, 3]})
        self.expect(ValueError, "BandLU.from_diagonals: the main diagonal (offset 0) is missing",
                    varnex.BandLU.from_diagonals, {1: [1]})
        lu = varnex.BandLU([[1, 1], [0, 0]])
        self.assertEqual(lu.zero_pivot, 2)
        self.expect(varnex.SingularMatrixError, "BandLU.solve: U(2, 2) is zero; the system has no unique solution",
                    lu.solve, [1, 1])
        self.assertTrue(issubclass(varnex.SingularMatrixError, ValueError))
        self.expect(ValueError, "BandLU.solve: the right-hand side has shape (3,), the matrix is of order 2",
                    varnex.BandLU([[2, 0], [0, 2]]).solve, [1, 2, 3])

    def test_library_not_found_says_where_it_looked(self):
        def import_with(**env):
            environment = {k: v for k, v in os.environ.items() if k != "VARNEX_LIBRARY"}
            environment.update(env, LD_LIBRARY_PATH="")
            return subprocess.run([sys.executable, "-c", "import varnex"], env=environment, capture_output=True,
                                  text=True, cwd=os.path.dirname(os.path.dirname(varnex.__file__)))

        # A library asked for by name and missing, or not loadable: that one
        # is named, and no other is loaded instead.
        run = import_with(VARNEX_LIBRARY="/nonexistent/libvarnex.so.1")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("ImportError: varnex: VARNEX_LIBRARY names /nonexistent/libvarnex.so.1, which does not exist",
                      run.stderr)
        run = import_with(VARNEX_LIBRARY=__file__)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn(f"ImportError: varnex: VARNEX_LIBRARY names {__file__}, which does not load (", run.stderr)

    def test_library_nowhere_lists_where_it_looked(self):
        # From a tree with no library beside the module (the source tree) on
        # a system that has none installed, where the module looked.
        beside = os.path.join(os.path.dirname(varnex.__file__), "libvarnex.so.1")
        if os.path.exists(beside) or ctypes.util.find_library("varnex"):
            self.skipTest("a libvarnex is beside the module or installed on the system")
        environment = {k: v for k, v in os.environ.items() if k != "VARNEX_LIBRARY"}
        environment["LD_LIBRARY_PATH"] = ""
        run = subprocess.run([sys.executable, "-c", "import varnex"], env=environment, capture_output=True, text=True,
                             cwd=os.path.dirname(os.path.dirname(varnex.__file__)))
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("varnex: cannot load the shared library. Looked at:", run.stderr)
        self.assertIn(f"next to the module: {beside} (no such file)", run.stderr)


if __name__ == "__main__":
    unittest.main()
