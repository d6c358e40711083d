"""A Python host: the library loaded with ctypes, standard library only.

usage: python_host.py path/to/libvarnex.so.1
"""
import ctypes
import struct
import sys
import unittest

LIBRARY = None

c_int_p = ctypes.POINTER(ctypes.c_int)
c_float_p = ctypes.POINTER(ctypes.c_float)
c_double_p = ctypes.POINTER(ctypes.c_double)


def fbits(v):
    return struct.unpack("<I", struct.pack("<f", v))[0]


def floats(*values):
    return (ctypes.c_float * len(values))(*values)


def byref_int(v):
    return ctypes.byref(ctypes.c_int(v))


class Host(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = ctypes.CDLL(LIBRARY, mode=ctypes.RTLD_LOCAL)
        cls.lib.amed3_.restype = ctypes.c_float
        cls.lib.amed3_.argtypes = [c_float_p] * 3
        cls.lib.ddot_.restype = ctypes.c_double
        cls.lib.idamax_.restype = ctypes.c_int

    def test_median_of_three_signed_zeros(self):
        a, b, c = ctypes.c_float(0.0), ctypes.c_float(-0.0), ctypes.c_float(-0.0)
        self.assertEqual(fbits(self.lib.amed3_(a, b, c)), 0x80000000)
        a, b, c = ctypes.c_float(-0.0), ctypes.c_float(0.0), ctypes.c_float(-0.0)
        self.assertEqual(fbits(self.lib.amed3_(a, b, c)), 0x00000000)
        nan = ctypes.c_float(float("nan"))
        self.assertEqual(fbits(self.lib.amed3_(nan, a, a)), 0x7FC00000)

    def test_running_medians(self):
        x, w = floats(0, 1, 0, 1, 0, 1, 0, 1), floats(*[0] * 8)
        self.lib.med3r_(byref_int(8), x, byref_int(3), w)
        self.assertEqual(list(x), [0, 0, 0, 0, 1, 1, 1, 1])
        self.assertEqual(list(w), [0, 0, 0, 1, 0, 1, 1, 1])

    def test_compound_smoother(self):
        x = floats(4, 1, 3, 8, 2, 2, 9, 5)
        w, d = floats(*[0] * 8), floats(*[0] * 7)
        iflag = (ctypes.c_int * 7)()
        self.lib.smooth_(byref_int(8), x, byref_int(2), w, iflag, d)
        self.assertEqual(list(x), [3, 3.0380859375, 3.14599609375, 3.3876953125,
                                   3.77490234375, 4.23193359375, 4.65087890625, 5])

    def test_band_pair(self):
        abd = (ctypes.c_double * 16)(99, 99, 1, 4, 99, 2, 1, 2, 99, 1, 3, 1, 99, 1, 2, 99)
        ipvt, info = (ctypes.c_int * 4)(), ctypes.c_int(-1)
        four, one = byref_int(4), byref_int(1)
        self.lib.dgbfa_(abd, four, four, one, one, ipvt, ctypes.byref(info))
        self.assertEqual((list(ipvt), info.value), ([2, 3, 3, 4], 0))
        b = (ctypes.c_double * 4)(1, 2, 3, 4)
        self.lib.dgbsl_(abd, four, four, one, one, ipvt, b, byref_int(-1))
        for got, want in zip(b, [23 / 39, 4 / 39, 14 / 39, 71 / 39]):
            self.assertAlmostEqual(got, want, delta=4e-16)

    def test_blas_names(self):
        x = (ctypes.c_double * 3)(1, -7, 7)
        self.assertEqual(self.lib.idamax_(byref_int(3), x, byref_int(1)), 2)
        self.assertEqual(self.lib.idamax_(byref_int(0), x, byref_int(1)), 0)
        self.assertEqual(self.lib.ddot_(byref_int(3), x, byref_int(1), x, byref_int(1)), 99.0)


if __name__ == "__main__":
    LIBRARY = sys.argv.pop(1)
    unittest.main()
