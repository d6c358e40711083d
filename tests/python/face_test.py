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
import pickle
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
        # The library's comparisons with NaN, and infinities in float64
        # input (which float32 holds), raise no warning (or error) through
        # NumPy.
        x = np.array([1, np.nan, 3, np.inf, 5, -np.inf, 7, 8], np.float32)
        with np.errstate(all="raise"):
            for f in (varnex.smooth, varnex.med3r, varnex.hann, lambda v: varnex.split(v)[0]):
                self.assertTrue(same_values(f(x.astype(np.float64)), f(x)))
            varnex.amed3(x.astype(np.float64), 1, 2)
            varnex.smooth(x, nan_policy="omit")
            varnex.smooth(x.astype(np.float64), nan_policy="omit")

    def test_values_beyond_single_precision_are_refused_by_position(self):
        # A finite value whose float32 is infinite, as R and the tool refuse
        # it; the largest values that round to a finite float32 are kept.
        edge = float(np.nextafter(np.float64(np.finfo(np.float32).max), np.inf))
        kept = np.array([1.0, edge, -edge, 4.0, np.inf, 5.0])
        self.assertTrue(same_values(varnex.med3r(kept), c_run("med3r", kept.astype(np.float32), 10)))
        for routine, f in (("smooth", varnex.smooth), ("med3r", varnex.med3r), ("hann", varnex.hann),
                           ("split", varnex.split)):
            with self.subTest(routine=routine):
                cases = [([1, 2, 1e39, 4, 5], "at index 2 (1e+39;"),
                         (np.array([[1, 2, 3], [4, np.nan, -1e300]]), "at index (1, 2) (-1e+300;"),
                         (np.array([1, np.inf, 3, 3.5e38], np.longdouble), "at index 3 (3.5e+38;"),
                         ([1.0, -3.5e38, 2.0], "at index 1 (-3.5e+38;"), ([3.5e38, 0.0], "at index 0 (3.5e+38;")]
                for x, where in cases:
                    for policy in ("propagate", "omit", "raise"):
                        if policy == "raise" and where.startswith("at index (1, 2)"):
                            continue  # the NaN is named first
                        with self.assertRaises(ValueError) as caught:
                            f(x, nan_policy=policy)
                        self.assertEqual(str(caught.exception), f"{routine}: x has a value beyond single precision "
                                         f"{where} its nearest float32 is infinite)")
                # A value under a mask is left out, and not looked at.
                hidden = np.ma.MaskedArray([1.0, 1e39, 3.0, 4.0], mask=[0, 1, 0, 0])
                with np.errstate(all="raise"):
                    got = f(hidden)
                self.assertEqual(np.ma.getdata(got[0] if routine == "split" else got)[1], 1e39)
        self.expect_amed3("amed3: c has a value beyond single precision (1e+39; its nearest float32 is infinite)",
                          1, 2, 1e39)
        self.expect_amed3("amed3: b has a value beyond single precision at index (0, 1) (-1e+300; its nearest "
                          "float32 is infinite)", [[0, 0]], [[0, -1e300]], 0)

    def expect_amed3(self, message, *args):
        with self.assertRaises(ValueError) as caught:
            varnex.amed3(*args)
        self.assertEqual(str(caught.exception), message)

    def test_omitted_values_keep_their_place_in_every_row(self):
        # 2-d input with values left out: each row's marks and left-out
        # values are its own (nothing carried from the row before), and
        # float64 values left out come back exactly, not rounded to float32.
        x = np.array([[1, 2, 3, 7, 7, 3, 2, 1], [1, 2, 3, np.nan, 7, 3, 9, 1]])
        y, marks = varnex.split(x, nan_policy="omit")
        self.assertEqual(marks[0].tolist(), [0, 0, 0, 1, 0, 0, 0])
        self.assertEqual(marks[1].tolist(), [0, 0, 0, 0, 0, 0, 0])
        fine = 1 + 2**-40
        masked = np.ma.MaskedArray([[4.0, fine, 1, 3, 8], [fine, 1, 3, 8, 2]], mask=[[0, 1, 0, 0, 0], [1, 0, 0, 0, 0]])
        for f in (varnex.smooth, varnex.hann, varnex.med3r):
            got = np.ma.getdata(f(masked))
            self.assertEqual((got[0, 1], got[1, 0]), (fine, fine))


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

    def test_every_public_docstring_has_its_sections(self):
        # numpydoc's own checks of each public routine: every parameter
        # documented and none unknown (PR01, PR02), a summary (SS01), the
        # result (RT01) and examples (EX01); and a Raises section.
        from numpydoc.docscrape import ClassDoc, FunctionDoc
        from numpydoc.validate import validate
        names = ["smooth", "med3r", "hann", "split", "amed3", "solve_banded", "BandLU", "BandLU.solve",
                 "BandLU.from_banded", "BandLU.from_diagonals"]
        for name in names:
            with self.subTest(name=name):
                wanted = {"GL08", "SS01", "PR01", "PR02", "EX01"} | (set() if name == "BandLU" else {"RT01"})
                found = [(code, text) for code, text in validate(f"varnex.{name}")["errors"] if code in wanted]
                self.assertEqual(found, [])
                target = varnex
                for part in name.split("."):
                    target = getattr(target, part)
                doc = ClassDoc(target) if isinstance(target, type) else FunctionDoc(target)
                self.assertTrue(doc["Raises"], "no Raises section")
        self.assertTrue(FunctionDoc(varnex.SingularMatrixError)["Examples"])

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
        for k in range(-min(ml, n - 1), min(mu, n - 1) + 1):
            values = rng.uniform(-1, 1, n - abs(k)) + (4.0 if k == 0 else 0.0)
            dense += np.diag(values, k)
        return dense

    def to_scipy_banded(self, dense, ml, mu):
        n = dense.shape[0]
        ab = np.full((ml + mu + 1, n), np.nan)  # the corners are never read
        for k in range(-min(ml, n - 1), min(mu, n - 1) + 1):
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
        for n, ml, mu, k in [(50, 1, 1, 1), (60, 2, 5, 3), (7, 0, 0, 2), (33, 4, 1, 0), (3, 2, 4, 1), (2, 3, 0, 2),
                             (1, 2, 2, 0)]:
            dense = self.random_band(n, ml, mu, seed=7 * n)
            ab = self.to_scipy_banded(dense, ml, mu)
            b = np.random.default_rng(n).uniform(size=(n, k) if k else n)
            x = varnex.solve_banded((ml, mu), np.nan_to_num(ab), b)
            with self.subTest(n=n, ml=ml, mu=mu, k=k):
                # The corners (NaN here) are not read.
                self.assertEqual(x.tobytes(), varnex.solve_banded((ml, mu), ab, b, check_finite=False).tobytes())
                self.assertEqual(x.shape, b.shape)
                self.assertEqual(x.dtype, np.float64)
                np.testing.assert_allclose(x, np.linalg.solve(dense, b), rtol=1e-12, atol=1e-12)
                if n > 1:  # SciPy 1.10 divides by ab[1, 0] at n = 1, whatever (l, u) is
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
            # A corner is checked too, as SciPy checks the whole of ab.
            (ValueError, "solve_banded: ab must contain only finite numbers",
             ((1, 1), [[np.inf, 1, 1], [4, 4, 4], [1, 1, 0]], [1, 1, 1])),
            (ValueError, "solve_banded: ab must contain only finite numbers",
             ((1, 1), [[0, 1, 1], [4, 4, 4], [1, 1, np.nan]], [1, 1, 1])),
            (ValueError, "solve_banded: ab has 4 columns, b has 3 rows", ((1, 1), np.ones((3, 4)), [1, 1, 1])),
            (ValueError, "solve_banded: ab has shape (3, 4); (l, u) = (1, 2) needs 4 rows and at least one "
                         "column", ((1, 2), np.ones((3, 4)), [1, 1, 1, 1])),
            (ValueError, "solve_banded: ab has 4 columns, b has no rows", ((1, 1), np.ones((3, 4)), 1.0)),
            (ValueError, "solve_banded: b is a masked array, whose masked values a band system cannot leave out; "
                         "fill them first (numpy.ma.filled)", ((0, 0), [[1.0, 2]], np.ma.MaskedArray([1.0, 2]))),
            (ValueError, "solve_banded: ab is a masked array, whose masked values a band system cannot leave out; "
                         "fill them first (numpy.ma.filled)", ((0, 0), np.ma.MaskedArray([[1.0, 2]]), [1.0, 2])),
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

    def test_solve_banded_types_and_shapes_as_scipy(self):
        import scipy.linalg
        ab = np.array([[0, 1, 1, 1], [4, 4, 4, 4], [1, 1, 1, 0]])
        # The result's type: float32 when both are float32 or float16.
        for a_type, b_type, want in [(np.float32, np.float32, np.float32), (np.float16, np.float32, np.float32),
                                     (np.float32, np.float64, np.float64), (np.float64, np.float32, np.float64),
                                     (np.int32, np.float32, np.float64), (np.float32, np.int64, np.float64),
                                     (np.longdouble, np.float32, np.float64)]:
            with self.subTest(ab=a_type, b=b_type):
                x = varnex.solve_banded((1, 1), ab.astype(a_type), np.arange(1, 5).astype(b_type))
                self.assertEqual(x.dtype, want)
                self.assertEqual(x.dtype, scipy.linalg.solve_banded((1, 1), ab.astype(a_type),
                                                                    np.arange(1, 5).astype(b_type)).dtype)
                wide = varnex.solve_banded((1, 1), ab.astype(np.float64), np.arange(1, 5).astype(b_type))
                self.assertEqual(x.tobytes(), wide.astype(want).tobytes())  # computed in float64, then rounded
        # Every shape of b with n rows, each vector along the first axis
        # solved as on its own.
        for ml, mu in ((1, 1), (2, 1)):
            dense = self.random_band(6, ml, mu, seed=ml)
            band = self.to_scipy_banded(dense, ml, mu)
            for shape in [(6,), (6, 1), (6, 3), (6, 0), (6, 2, 3)]:
                b = np.random.default_rng(len(shape)).uniform(size=shape)
                with self.subTest(ml=ml, shape=shape):
                    x = varnex.solve_banded((ml, mu), band, b, check_finite=False)
                    self.assertEqual(x.shape, shape)
                    if b.size:  # SciPy 1.10's gtsv path corrupts the heap for b of no columns
                        np.testing.assert_allclose(x, scipy.linalg.solve_banded((ml, mu), np.nan_to_num(band), b),
                                                   rtol=1e-12, atol=1e-12)
                    for index in np.ndindex(*shape[1:]):
                        column = varnex.solve_banded((ml, mu), band, b[(slice(None),) + index], check_finite=False)
                        self.assertEqual(x[(slice(None),) + index].tobytes(), column.tobytes())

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


def memory_of(array):
    """What an array's data belongs to, past the arrays it is a view of."""
    while isinstance(array, np.ndarray):
        array = array.base
    return array


class Tampering(unittest.TestCase):
    """A hostile caller, through Python: nothing changes the factors, and a
    solve refuses whatever dgbsl_ would index outside its arrays."""

    def setUp(self):
        # ML = 20: a pivot row beyond the band would reach far outside B.
        rng = np.random.default_rng(21)
        self.lu = varnex.BandLU.from_diagonals({k: rng.uniform(-1, 1, 60 - abs(k)) + (9 if k == 0 else 0)
                                                for k in range(-20, 4)})
        self.b = rng.uniform(size=60)
        self.x = self.lu.solve(self.b)

    def solves_as_before(self):
        self.assertEqual(self.lu.solve(self.b).tobytes(), self.x.tobytes())

    def test_numpy_cannot_make_the_factors_writeable(self):
        for array in (self.lu.abd, self.lu.ipvt):
            with self.assertRaises(ValueError):
                array.flags.writeable = True
            with self.assertRaises(ValueError):
                array.setflags(write=True)
            self.assertIsInstance(memory_of(array), bytes)
            self.assertFalse(np.lib.stride_tricks.as_strided(array, writeable=True).flags.writeable)
            with self.assertRaises(ValueError):
                np.copyto(array, 0)
        self.solves_as_before()

    def test_the_state_cannot_be_set_replaced_or_made_again(self):
        lu = self.lu
        for name in ("_state", "_n", "_ipvt", "n", "abd"):
            with self.subTest(name=name):
                with self.assertRaises(AttributeError):
                    object.__setattr__(lu, name, np.zeros(60, np.intc))
                with self.assertRaises(AttributeError):
                    object.__delattr__(lu, name)
        with self.assertRaises(TypeError) as caught:
            lu.__init__([[1.0]])
        self.assertEqual(str(caught.exception), "BandLU: the factors are made once; make a new BandLU for another "
                                                "matrix")
        self.solves_as_before()
        empty = varnex.BandLU.__new__(varnex.BandLU)
        for call in (lambda: empty.solve([1.0]), lambda: empty.n, lambda: repr(empty), lambda: pickle.dumps(empty)):
            with self.assertRaises(ValueError) as caught:
                call()
            self.assertEqual(str(caught.exception), "BandLU: this object was not made by a BandLU constructor and "
                                                    "holds no factors")

        class Sub(varnex.BandLU):
            pass
        sub = Sub([[2.0, 1.0], [1.0, 2.0]])
        object.__setattr__(sub, "_state", None)  # lands in the subclass's __dict__, never read
        self.assertEqual(sub.solve([3.0, 3.0]).tolist(), [1.0, 1.0])

    def test_init_refused_while_other_threads_solve(self):
        import threading
        results, errors = [], []

        def solve():
            for _ in range(200):
                results.append(self.lu.solve(np.tile(self.b[:, None], 8)).tobytes())

        threads = [threading.Thread(target=solve) for _ in range(3)]
        for thread in threads:
            thread.start()
        for _ in range(200):
            try:
                self.lu.__init__(np.eye(3))
            except TypeError as error:
                errors.append(error)
        for thread in threads:
            thread.join()
        self.assertEqual(len(errors), 200)
        self.assertEqual(set(results), {np.tile(self.x[:, None], 8).tobytes()})

    @unittest.skipUnless(varnex._smoothers.COMPILED, "the compiled loops' own checks")
    def test_the_compiled_solve_checks_what_it_is_handed(self):
        solve = varnex._smoothers._compiled.solve_columns
        lu, n = self.lu, self.lu.n
        abd, ipvt, lda = lu.abd, lu.ipvt, lu.abd.shape[0]
        far = ipvt.copy()
        far[3] = 10**6  # a pivot row a million rows down
        beyond = ipvt.copy()
        beyond[40] = 41 + lu.ml  # one past the band
        before = ipvt.copy()
        before[10] = 10  # above the diagonal
        cases = [
            ((abd, lda, n, lu.ml, lu.mu, far), "BandLU.solve: pivot row 1000000 of step 4 is outside 4..24: these "
                                               "are not the factors dgbfa_ made"),
            ((abd, lda, n, lu.ml, lu.mu, beyond), "BandLU.solve: pivot row 61 of step 41 is outside 41..60: these "
                                                  "are not the factors dgbfa_ made"),
            ((abd, lda, n, lu.ml, lu.mu, before), "BandLU.solve: pivot row 10 of step 11 is outside 11..31: these "
                                                  "are not the factors dgbfa_ made"),
            ((abd, lda, n + 1, lu.ml, lu.mu, ipvt), "BandLU.solve: the factors hold 2640 doubles, lda 44 x n 61 "
                                                    "needed"),
            ((abd, lda - 1, n, lu.ml, lu.mu, ipvt), "BandLU.solve: the factors' sizes do not fit (n 60, ml 20, "
                                                    "mu 3, lda 43)"),
            ((abd[:, :-1].copy(order="F"), lda, n, lu.ml, lu.mu, ipvt), "BandLU.solve: the factors hold 2596 "
                                                                        "doubles, lda 44 x n 60 needed"),
            ((abd, lda, n, lu.ml, lu.mu, ipvt[:-1].copy()), "BandLU.solve: the pivots hold 59 ints, n = 60 needed"),
            ((abd, lda, n, -1, lu.mu + 2, ipvt), "BandLU.solve: the factors' sizes do not fit (n 60, ml -1, mu 5, "
                                                 "lda 44)"),
        ]
        for args, message in cases:
            with self.subTest(message=message):
                x = self.b.copy()
                with self.assertRaises(ValueError) as caught:
                    solve(*args, x, 0)
                self.assertEqual(str(caught.exception), message)
                self.assertEqual(x.tobytes(), self.b.tobytes())  # nothing written
        for b, error in [(np.zeros(61), ValueError), (np.zeros(60, np.float32), TypeError),
                         (np.frombuffer(bytes(480)), (ValueError, BufferError, TypeError))]:
            with self.assertRaises(error):
                solve(abd, lda, n, lu.ml, lu.mu, ipvt, b, 0)
        with self.assertRaises(TypeError):
            solve(abd.astype(np.float32), lda, n, lu.ml, lu.mu, ipvt, self.b.copy(), 0)
        with self.assertRaises(TypeError):
            solve(abd, lda, n, lu.ml, lu.mu, ipvt.astype(np.int64), self.b.copy(), 0)
        # Right-hand sides over the factors' own memory.
        shared = np.zeros(lda * n)
        with self.assertRaises(ValueError) as caught:
            solve(shared, lda, n, lu.ml, lu.mu, ipvt, shared[:n], 0)
        self.assertEqual(str(caught.exception), "BandLU.solve: the right-hand side shares memory with the factors")
        x = self.b.copy()
        solve(abd, lda, n, lu.ml, lu.mu, ipvt, x, 0)
        self.assertEqual(x.tobytes(), self.x.tobytes())

    def test_the_ctypes_solve_checks_too(self):
        from varnex import _band
        f = _band._state(self.lu)
        far, before = f.ipvt.copy(), f.ipvt.copy()
        far[3], before[10] = 10**6, 10
        for ipvt in (far, before):
            x = self.b.copy()
            with self.assertRaises(ValueError):
                _band._solve_columns(f._replace(ipvt=ipvt), x, 0)
            self.assertEqual(x.tobytes(), self.b.tobytes())

    def test_pickle_and_copies_round_trip(self):
        import copy
        for restored in (pickle.loads(pickle.dumps(self.lu)), copy.deepcopy(self.lu), copy.copy(self.lu),
                         pickle.loads(pickle.dumps(varnex.BandLU([[1.0, 1.0], [0.0, 0.0]])))):
            with self.subTest(restored=repr(restored)):
                self.assertIsInstance(memory_of(restored.abd), bytes)
                with self.assertRaises(ValueError):
                    restored.ipvt.flags.writeable = True
                if restored.n == 60:
                    self.assertEqual(restored.solve(self.b).tobytes(), self.x.tobytes())
                    self.assertEqual(restored.abd.tobytes(), self.lu.abd.tobytes())
                else:
                    self.assertEqual(restored.zero_pivot, 2)

    def test_tampered_pickles_are_refused_at_load(self):
        function, (n, ml, mu, abd, ipvt, zero_pivot) = self.lu.__reduce__()
        far = ipvt.copy()
        far[3] = 10**6
        last, past = ipvt.copy(), ipvt.copy()
        last[-1], past[-1] = 59, 61
        diagonal_zero = abd.copy()
        diagonal_zero[ml + mu, 7] = 0.0
        cases = [
            ((n, ml, mu, abd, far, zero_pivot), "pivot row 1000000 of step 4 is outside 4..24"),
            ((n, ml, mu, abd, last, zero_pivot), "pivot row 59 of step 60 is outside 60..60"),
            ((n, ml, mu, abd, past, zero_pivot), "pivot row 61 of step 60 is outside 60..60"),
            ((n + 1, ml, mu, abd, ipvt, zero_pivot), "abd must be a float64 array of shape (44, 61)"),
            ((n, ml - 1, mu, abd, ipvt, zero_pivot), "abd must be a float64 array of shape (42, 60)"),
            ((n, ml, mu, abd.astype(np.float32), ipvt, zero_pivot), "abd must be a float64 array of shape (44, 60)"),
            ((n, ml, mu, abd.tolist(), ipvt, zero_pivot), "abd must be a float64 array of shape (44, 60)"),
            ((n, ml, mu, abd, ipvt.astype(float), zero_pivot), "ipvt must be an integer array of shape (60,)"),
            ((n, ml, mu, abd, ipvt, 5), "zero_pivot = 5 does not match the diagonal of U"),
            ((n, ml, mu, diagonal_zero, ipvt, 0), "zero_pivot = 0 does not match the diagonal of U"),
            ((0, 0, 0, np.zeros((1, 0)), np.zeros(0, np.intc), 0), "n = 0"),
        ]
        for args, why in cases:
            with self.subTest(why=why):
                with self.assertRaises(ValueError) as caught:
                    pickle.loads(pickle.dumps((function, args)))[0](*args)
                self.assertEqual(str(caught.exception), f"BandLU (unpickled): the factors are not dgbfa_'s: {why}")
        with self.assertRaises(ValueError):
            function(n, ml, -1, abd, ipvt, zero_pivot)
        with self.assertRaises(TypeError):
            function(float(n), ml, mu, abd, ipvt, zero_pivot)
        # Byte order is no tampering: a big-endian copy restores the same factors.
        same = function(n, ml, mu, abd.astype(">f8"), ipvt.astype(">i4"), zero_pivot)
        self.assertEqual(same.solve(self.b).tobytes(), self.x.tobytes())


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
        self.expect(ValueError, "BandLU.from_diagonals: the main diagonal is empty; a matrix needs at least one value",
                    varnex.BandLU.from_diagonals, {0: []})
        self.expect(ValueError, "BandLU.from_diagonals: offset 2 is outside a matrix of order 2",
                    varnex.BandLU.from_diagonals, {0: [1, 1], 2: []})
        for call in (lambda m: varnex.BandLU(m), lambda m: varnex.BandLU.from_banded((0, 1), m),
                     lambda m: varnex.BandLU.from_diagonals({0: m[0]})):
            with self.assertRaises(ValueError) as caught:
                call(np.ma.MaskedArray([[1.0, 2.0], [0.0, 3.0]], mask=[[0, 1], [0, 0]]))
            self.assertIn("masked array, whose masked values a band system cannot leave out", str(caught.exception))
        self.expect(ValueError, "BandLU.solve: b is a masked array, whose masked values a band system cannot leave "
                    "out; fill them first (numpy.ma.filled)", varnex.BandLU([[2.0]]).solve, np.ma.MaskedArray([1.0]))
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
        # A library that loads but is not varnex (the C library's maths).
        other = ctypes.util.find_library("m")
        libm = ctypes.CDLL(other)._name
        run = import_with(VARNEX_LIBRARY=libm if os.path.isabs(libm) else "/lib/x86_64-linux-gnu/" + libm)
        self.assertNotEqual(run.returncode, 0)
        self.assertRegex(run.stderr, r"ImportError: varnex: VARNEX_LIBRARY names \S+, which loads but is not "
                                     r"varnex: it has no amed3_, med3r_, split_, hann_, smooth_, dgbfa_, dgbsl_, "
                                     r"daxpy_, ddot_, dscal_, idamax_\n")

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
