"""varnex from Python: exact resistant smoothing and band linear systems.

The smoothers take any array-like of real numbers (a list, a NumPy array of
any real dtype, strided or N-dimensional) and work along one axis (the last
by default). They compute in single precision, as the library does: the input
is converted to float32 first (float64 values are rounded to the nearest
float32), and the result holds bit for bit what the C library gives. Its
type follows SciPy's rule: float32 (and float16) input gives float32,
float64 and integer or bool input give float64, each value a float32
widened exactly; ``dtype=`` asks for float32 or float64. ``out=`` takes a
writable float32 or float64 array of the input's shape to fill instead (the
input itself, for smoothing in place).

>>> y = smooth([4, 1, 3, 8, 2, 2, 9, 5])
>>> y.dtype, y.tolist()
(dtype('float64'), [3.0, 3.0380859375, 3.14599609375, 3.3876953125, 3.77490234375, 4.23193359375, 4.65087890625, 5.0])
>>> smooth(np.float32([4, 1, 3, 8, 2, 2, 9, 5])).dtype
dtype('float32')

The loops run below Python (the compiled module varnex._ufuncs, NumPy
generalized ufuncs with the GIL released) where the package was built with
them; varnex._smoothers.COMPILED says which.

Missing values: by default (nan_policy="propagate") a NaN is a value like
any other to the library. Every running median whose window holds it
becomes NaN and the passes stop, so one NaN spreads to its neighbours (one
NaN among 100 values becomes about 19 after ``smooth``). nan_policy="raise"
refuses a NaN, naming the first one's index; nan_policy="omit" smooths each
series over its values that are not NaN, laid end to end, and leaves the NaN
at their places. A masked array has its masked values left out in the same
way, and comes back masked.

Errors: arguments of the wrong type raise TypeError (a string where a
number is expected, a float where an integer is), values out of range raise
ValueError (an integer outside the C ``int`` range, a matrix that is not
square, a finite value beyond single precision: one whose nearest float32 is
infinite, named by its index), and a solve with a singular factorization
raises SingularMatrixError, a ValueError.

The shared library is looked for, in this order: the file named by the
VARNEX_LIBRARY environment variable (which must then load and be varnex:
no other library is tried instead); libvarnex.so.1 next to this module (as in the wheel); the
install tree this module belongs to; the system's search.

The package's rooms: _library (loading the library, the C types, the
argument checks), _smoothers (the smoothers and the median of three on
NumPy arrays), _labelled (pandas, xarray and Dask in and out), _band (band
systems).
"""
from __future__ import annotations

import os

import numpy as np  # noqa: F401  (the doctests use it)

from ._band import BandLU, SingularMatrixError, solve_banded
from ._library import library_path
from ._smoothers import amed3, hann, med3r, smooth, split

__all__ = ["amed3", "med3r", "split", "hann", "smooth", "BandLU", "solve_banded", "SingularMatrixError",
           "library_path", "__version__"]


def _read_version() -> str:
    try:
        from ._version import __version__ as version  # written by the build
        return version
    except ImportError:  # a source tree: the version lives in the C header
        header = os.path.join(os.path.dirname(__file__), "..", "..", "include", "varnex.h")
        parts = {}
        with open(header, encoding="utf-8") as text:
            for line in text:
                fields = line.split()
                if len(fields) == 3 and fields[0] == "#define" and fields[1].startswith("VARNEX_VERSION_"):
                    parts[fields[1][len("VARNEX_VERSION_"):]] = fields[2]
        return f"{parts['MAJOR']}.{parts['MINOR']}.{parts['PATCH']}"


__version__: str = _read_version()
