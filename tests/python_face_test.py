"""The Python face: results, doctests and every error path.

usage: python_face_test.py PATH_TO_PYTHON_DIR   (VARNEX_LIBRARY names the library)
"""
import array
import doctest
import os
import subprocess
import sys
import unittest

sys.path.insert(0, sys.argv.pop(1))
import varnex  # noqa: E402


class Results(unittest.TestCase):
    def test_doctests(self):
        failures, tried = doctest.testmod(varnex, verbose=False)
        self.assertGreater(tried, 10)
        self.assertEqual(failures, 0)

    def test_signed_zero_median(self):
        import struct
        self.assertEqual(struct.pack("<f", varnex.amed3(-0.0, 0.0, 5)), struct.pack("<f", -0.0))

    def test_short_series(self):
        x = array.array("f", [3, 4])
        self.assertEqual(varnex.split(x), [0])
        varnex.hann(x)
        self.assertEqual(list(x), [3, 4])
        self.assertEqual(varnex.split(array.array("f")), [])

    def test_numpy_without_copy(self):
        try:
            import numpy
        except ImportError:
            self.skipTest("NumPy is not installed")
        x = numpy.array([4, 1, 3, 8, 2, 2, 9, 5], dtype=numpy.float32)
        before = x.ctypes.data
        varnex.smooth(x, 0)
        self.assertEqual(x.ctypes.data, before)
        self.assertEqual(x.tolist(), [3, 3, 3, 3, 2, 2, 5, 5])


class Errors(unittest.TestCase):
    def expect(self, message, call, *args, error=ValueError, **kwargs):
        with self.assertRaises(error) as caught:
            call(*args, **kwargs)
        self.assertEqual(str(caught.exception), message)

    def test_smoothing_errors(self):
        self.expect("smooth: needs at least 3 values, got 2", varnex.smooth, array.array("f", [1, 2]), 1)
        self.expect("med3r: needs at least 3 values, got 0", varnex.med3r, array.array("f"))
        self.expect("hann: expected float32 values, got buffer format 'd'", varnex.hann, array.array("d", [1, 2, 3]))
        self.expect("split: expected a writable buffer of float32 values (array('f'), NumPy float32), got list",
                    varnex.split, [1.0, 2.0, 3.0])
        self.expect("smooth: the series is read-only; it is smoothed in place", varnex.smooth,
                    memoryview(array.array("f", [1, 2, 3]).tobytes()).cast("f"), 1)

    def test_band_errors(self):
        self.expect("BandLU: the matrix must be square and not empty, got 2 rows of lengths [3]",
                    varnex.BandLU, [[1, 2, 3], [4, 5, 6]])
        self.expect("BandLU: element (2, 0) is nonzero but outside the band (ml 1, mu 1)",
                    varnex.BandLU, [[1, 1, 0], [1, 1, 1], [1, 1, 1]], ml=1, mu=1)
        # What dgbfa_ refuses, refused before any call and in its order: ML, MU, LDA.
        self.expect("BandLU: ml must not be negative, got -1", varnex.BandLU, [[1, 0], [0, 1]], ml=-1, mu=-1)
        self.expect("BandLU: mu must not be negative, got -1", varnex.BandLU, [[1, 0], [0, 1]], ml=0, mu=-1)
        self.expect("BandLU: the leading dimension 2*ml + mu + 1 = 2147483649 does not fit a C int",
                    varnex.BandLU, [[1, 0], [0, 1]], ml=2**30, mu=0)
        self.expect("BandLU.from_diagonals: diagonal 1 has 3 values, a matrix of order 3 needs 2",
                    varnex.BandLU.from_diagonals, {0: [1, 2, 3], 1: [1, 2, 3]})
        self.expect("BandLU.from_diagonals: the main diagonal (offset 0) is missing",
                    varnex.BandLU.from_diagonals, {1: [1]})
        lu = varnex.BandLU([[1, 1], [0, 0]])
        self.assertEqual(lu.zero_pivot, 2)
        self.expect("BandLU.solve: U(2, 2) is zero; the system has no unique solution", lu.solve, [1, 1],
                    error=ZeroDivisionError)
        self.expect("BandLU.solve: right-hand side has 3 values, the matrix is of order 2",
                    varnex.BandLU([[2, 0], [0, 2]]).solve, [1, 2, 3])

    def test_library_not_found_says_where_it_looked(self):
        env = dict(os.environ, VARNEX_LIBRARY="/nonexistent/libvarnex.so.1", LD_LIBRARY_PATH="")
        run = subprocess.run([sys.executable, "-c", "import varnex"], env=env, capture_output=True, text=True,
                             cwd=os.path.dirname(os.path.dirname(varnex.__file__)))
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("varnex: cannot load the shared library. Looked at:", run.stderr)
        self.assertIn("VARNEX_LIBRARY: /nonexistent/libvarnex.so.1 (no such file)", run.stderr)
        self.assertIn("next to the module:", run.stderr)


if __name__ == "__main__":
    unittest.main()
