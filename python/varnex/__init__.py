"""varnex from Python: exact resistant smoothing and band linear systems.

The smoothers take any array-like of real numbers (a list, a NumPy array of
any real dtype, strided or N-dimensional) and work along one axis (the last
by default). They compute in single precision, as the library does: the input
is converted to float32 first (float64 values are rounded to the nearest
float32), and the result is a new float32 array, bit for bit what the C
library gives. ``out=`` takes a writable float32 array of the input's shape
to fill instead (the input itself, for smoothing in place).

>>> y = smooth([4, 1, 3, 8, 2, 2, 9, 5])
>>> y.dtype, y.tolist()
(dtype('float32'), [3.0, 3.0380859375, 3.14599609375, 3.3876953125, 3.77490234375, 4.23193359375, 4.65087890625, 5.0])

Missing values: a NaN is not skipped. Every running median whose window
holds it becomes NaN and the passes stop, so one NaN spreads to its
neighbours (one NaN among 100 values becomes about 19 after ``smooth``).
Fill or drop missing values first.

Errors: arguments of the wrong type raise TypeError (a string where a
number is expected, a float where an integer is), values out of range raise
ValueError (an integer outside the C ``int`` range, a matrix that is not
square), and a solve with a singular factorization raises
SingularMatrixError, a ValueError.

The shared library is looked for, in this order: the file named by the
VARNEX_LIBRARY environment variable; libvarnex.so.1 next to this module (as
in the wheel); the install tree this module belongs to; the system's search.
"""
from __future__ import annotations

import ctypes
import ctypes.util
import operator
import os
from typing import Mapping, Optional, Sequence, Tuple

import numpy as np
from numpy.typing import ArrayLike, NDArray

__all__ = ["amed3", "med3r", "split", "hann", "smooth", "BandLU", "SingularMatrixError", "library_path",
           "__version__"]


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

_SONAME = "libvarnex.so.1"
_INT_MAX = 2**31 - 1
_c_int_p = ctypes.POINTER(ctypes.c_int)
_c_float_p = ctypes.POINTER(ctypes.c_float)
_c_double_p = ctypes.POINTER(ctypes.c_double)


class SingularMatrixError(ValueError):
    """A band factorization with a zero pivot: U(k, k) = 0, no unique solution."""


def _candidates():
    here = os.path.dirname(os.path.abspath(__file__))
    env = os.environ.get("VARNEX_LIBRARY")
    if env:
        yield "VARNEX_LIBRARY", env
    yield "next to the module", os.path.join(here, _SONAME)
    # <prefix>/lib/python3.X/dist-packages/varnex -> <prefix>/lib[/<multiarch>]
    lib = os.path.normpath(os.path.join(here, "..", "..", ".."))
    yield "install tree", os.path.join(lib, _SONAME)
    for entry in sorted(os.listdir(lib)) if os.path.isdir(lib) else []:
        if entry.endswith("-linux-gnu"):
            yield "install tree", os.path.join(lib, entry, _SONAME)
    yield "system search", ctypes.util.find_library("varnex") or _SONAME


def _load():
    tried = []
    for where, path in _candidates():
        if where != "system search" and not os.path.exists(path):
            tried.append(f"{where}: {path} (no such file)")
            continue
        try:
            return ctypes.CDLL(path), path
        except OSError as error:
            tried.append(f"{where}: {path} ({error})")
    raise ImportError("varnex: cannot load the shared library. Looked at:\n  " + "\n  ".join(tried) +
                      "\nSet VARNEX_LIBRARY to the path of libvarnex.so.1.")


_lib, library_path = _load()
_lib.amed3_.restype = ctypes.c_float
_lib.amed3_.argtypes = [_c_float_p] * 3
_lib.med3r_.argtypes = [_c_int_p, _c_float_p, _c_int_p, _c_float_p]
_lib.split_.argtypes = [_c_int_p, _c_float_p, _c_float_p, _c_int_p, _c_float_p]
_lib.hann_.argtypes = [_c_int_p, _c_float_p, _c_float_p]
_lib.smooth_.argtypes = [_c_int_p, _c_float_p, _c_int_p, _c_float_p, _c_int_p, _c_float_p]
_lib.dgbfa_.argtypes = [_c_double_p, _c_int_p, _c_int_p, _c_int_p, _c_int_p, _c_int_p, _c_int_p]
_lib.dgbsl_.argtypes = [_c_double_p, _c_int_p, _c_int_p, _c_int_p, _c_int_p, _c_int_p, _c_double_p, _c_int_p]


def _c_int(value: object, name: str, routine: str) -> int:
    """An argument for a C int: an integer (not a bool or a float) in range."""
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{routine}: {name} must be an integer, got {type(value).__name__}")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{routine}: {name} must be an integer, got {type(value).__name__}") from None
    if not -_INT_MAX - 1 <= number <= _INT_MAX:
        raise ValueError(f"{routine}: {name} = {number} is outside the range of a C int")
    return number


def _ref_int(value: int):
    return ctypes.byref(ctypes.c_int(value))


def _ptr(array: np.ndarray, ctype):
    return array.ctypes.data_as(ctypes.POINTER(ctype))


def _real_array(x: ArrayLike, routine: str, name: str = "x") -> np.ndarray:
    try:
        array = np.asarray(x)
    except (TypeError, ValueError) as error:
        raise TypeError(f"{routine}: {name} must be an array of real numbers ({error})") from None
    if array.dtype.kind not in "biuf":
        raise TypeError(f"{routine}: {name} must hold real numbers, got dtype {array.dtype}")
    return array


def _series_rows(x: ArrayLike, axis: int, out: Optional[np.ndarray], routine: str) -> Tuple[np.ndarray, int]:
    """A C-ordered float32 copy of x with `axis` last, and the axis used;
    out, if given, checked against x's shape."""
    array = _real_array(x, routine)
    if array.ndim == 0:
        raise ValueError(f"{routine}: x must have at least one dimension, got a scalar")
    axis = _c_int(axis, "axis", routine)
    if not -array.ndim <= axis < array.ndim:
        raise ValueError(f"{routine}: axis {axis} is out of range for an array of {array.ndim} dimensions")
    _check_out(out, array.shape, routine)
    rows = np.array(np.moveaxis(array, axis, -1), dtype=np.float32, order="C", copy=True)
    if rows.shape[-1] > _INT_MAX:
        raise ValueError(f"{routine}: {rows.shape[-1]} values along the axis is more than a C int can count")
    return rows, axis


def _finish(rows: np.ndarray, axis: int, out: Optional[np.ndarray]) -> NDArray[np.float32]:
    result = np.moveaxis(rows, -1, axis)
    if out is None:
        return np.ascontiguousarray(result)
    np.copyto(out, result)
    return out


def _check_out(out: Optional[np.ndarray], shape, routine: str) -> None:
    if out is None:
        return
    if not isinstance(out, np.ndarray) or out.dtype != np.float32:
        raise TypeError(f"{routine}: out must be a NumPy float32 array")
    if out.shape != tuple(shape):
        raise ValueError(f"{routine}: out has shape {out.shape}, the result has shape {tuple(shape)}")
    if not out.flags.writeable:
        raise ValueError(f"{routine}: out is read-only")


def _row_count(rows: np.ndarray) -> int:
    return int(np.prod(rows.shape[:-1], dtype=np.int64))


def _each_row(rows: np.ndarray):
    n = rows.shape[-1]
    flat = rows.reshape(_row_count(rows), n)
    for i in range(flat.shape[0]):
        yield n, flat[i]


def smooth(x: ArrayLike, niter: int = 2, *, axis: int = -1,
           out: Optional[np.ndarray] = None) -> NDArray[np.float32]:
    """The compound smoother (smooth_): niter iterations of running medians,
    two splittings and three hannings, then one last pass of running medians.
    niter = 0 still makes that last pass: it is not the identity. Series of
    one or two values come back unchanged.

    >>> smooth([1, 2, 3, 20, 5, 6, 7], 1).tolist()
    [1.0, 2.109375, 3.328125, 4.53125, 5.421875, 5.859375, 6.0]
    """
    niter = _c_int(niter, "niter", "smooth")
    rows, axis = _series_rows(x, axis, out, "smooth")
    n = rows.shape[-1]
    w, d = np.empty(max(n, 1), np.float32), np.empty(max(n - 1, 1), np.float32)
    iflag = np.empty(max(n - 1, 1), np.intc)
    for n, row in _each_row(rows):
        _lib.smooth_(_ref_int(n), _ptr(row, ctypes.c_float), _ref_int(niter), _ptr(w, ctypes.c_float),
                     _ptr(iflag, ctypes.c_int), _ptr(d, ctypes.c_float))
    return _finish(rows, axis, out)


def med3r(x: ArrayLike, maxit: int = 10, *, axis: int = -1,
          out: Optional[np.ndarray] = None) -> NDArray[np.float32]:
    """Running medians of three (med3r_), repeated until the series settles
    (at most maxit passes; below 1 acts as 1), then the two end values.

    >>> med3r([5, 1, 2, 3, 10]).tolist()
    [2.0, 2.0, 2.0, 3.0, 5.0]
    """
    maxit = _c_int(maxit, "maxit", "med3r")
    rows, axis = _series_rows(x, axis, out, "med3r")
    w = np.empty(max(rows.shape[-1], 1), np.float32)
    for n, row in _each_row(rows):
        _lib.med3r_(_ref_int(n), _ptr(row, ctypes.c_float), _ref_int(maxit), _ptr(w, ctypes.c_float))
    return _finish(rows, axis, out)


def hann(x: ArrayLike, *, axis: int = -1, out: Optional[np.ndarray] = None) -> NDArray[np.float32]:
    """One pass of hanning (hann_), weights 1/4, 1/2, 1/4, on the interior.

    >>> hann([1, 2, 4, 8, 16]).tolist()
    [1.0, 2.25, 4.5, 9.0, 16.0]
    """
    rows, axis = _series_rows(x, axis, out, "hann")
    w = np.empty(max(rows.shape[-1], 1), np.float32)
    for n, row in _each_row(rows):
        _lib.hann_(_ref_int(n), _ptr(row, ctypes.c_float), _ptr(w, ctypes.c_float))
    return _finish(rows, axis, out)


def split(x: ArrayLike, *, axis: int = -1,
          out: Optional[np.ndarray] = None) -> Tuple[NDArray[np.float32], NDArray[np.intc]]:
    """Splits the two-point plateaus (split_); returns the split series and
    the marks, 1 at each position i where positions i, i + 1 were split
    (one fewer than the series along the axis).

    >>> y, marks = split([1, 2, 3, 7, 7, 3, 2, 1])
    >>> y.tolist(), marks.tolist()
    ([1.0, 2.0, 3.0, 5.0, 5.0, 3.0, 2.0, 1.0], [0, 0, 0, 1, 0, 0, 0])
    """
    rows, axis = _series_rows(x, axis, out, "split")
    n = rows.shape[-1]
    marks = np.zeros(rows.shape[:-1] + (max(n - 1, 0),), np.intc)
    flat_marks = marks.reshape(_row_count(rows), max(n - 1, 0))
    y, d = np.empty(max(n, 1), np.float32), np.empty(max(n - 1, 1), np.float32)
    spare = np.empty(1, np.intc)
    for i, (n, row) in enumerate(_each_row(rows)):
        iflag = flat_marks[i] if n > 1 else spare
        _lib.split_(_ref_int(n), _ptr(row, ctypes.c_float), _ptr(y, ctypes.c_float), _ptr(iflag, ctypes.c_int),
                    _ptr(d, ctypes.c_float))
    return _finish(rows, axis, out), np.ascontiguousarray(np.moveaxis(marks, -1, axis))


def amed3(a: ArrayLike, b: ArrayLike, c: ArrayLike) -> NDArray[np.float32]:
    """The median of three (amed3_), element by element, the arguments
    broadcast against one another and converted to float32; any NaN gives the
    NaN 0x7FC00000.

    >>> amed3(3, 1, 2)
    array(2., dtype=float32)
    >>> amed3([1, 5, 9], 4, [0, 0, 7]).tolist()
    [1.0, 4.0, 7.0]
    """
    arrays = np.broadcast_arrays(*(_real_array(v, "amed3", name) for v, name in ((a, "a"), (b, "b"), (c, "c"))))
    shape = arrays[0].shape
    triples = np.empty((int(np.prod(shape, dtype=np.int64)), 3), np.float32)
    for k, v in enumerate(arrays):
        triples[:, k] = v.reshape(-1)
    result = np.empty(triples.shape[0], np.float32)
    # One pass of running medians over the triples laid end to end takes,
    # at the middle of each, the median of (a, b, c) in that order: the
    # library's amed3_, for the whole array in one call per chunk. The end
    # values that med3r_ then re-estimates are the first and last of the
    # chunk, never a middle.
    chunk = 3 * (_INT_MAX // 3 // 2)
    flat = triples.reshape(-1)
    w = np.empty(min(flat.size, chunk) or 1, np.float32)
    for start in range(0, flat.size, chunk):
        part = np.array(flat[start:start + chunk])
        n = part.size
        _lib.med3r_(_ref_int(n), _ptr(part, ctypes.c_float), _ref_int(1), _ptr(w, ctypes.c_float))
        result[start // 3:(start + n) // 3] = part[1::3]
    return result.reshape(shape)


class BandLU:
    """LU factors of a band matrix (dgbfa_), ready to solve (dgbsl_).

    Build from a dense square matrix (array-like; ml and mu are found from the
    nonzero elements unless given) or with from_diagonals. zero_pivot is 0,
    or the k of the last zero U(k, k) as LINPACK reports it; solve then
    raises SingularMatrixError.

    >>> lu = BandLU([[1, 2, 0, 0], [4, 1, 1, 0], [0, 2, 3, 1], [0, 0, 1, 2]])
    >>> (lu.n, lu.ml, lu.mu, lu.zero_pivot)
    (4, 1, 1, 0)
    >>> [round(v * 13, 12) for v in lu.solve([1, 2, 3, 4])]
    [5.0, 4.0, 2.0, 25.0]
    >>> [round(v * 39, 12) for v in lu.solve([1, 2, 3, 4], transpose=True)]
    [23.0, 4.0, 14.0, 71.0]
    """

    n: int
    ml: int
    mu: int
    zero_pivot: int

    def __init__(self, dense: ArrayLike, ml: Optional[int] = None, mu: Optional[int] = None):
        a = _real_array(dense, "BandLU", "the matrix").astype(np.float64)
        if a.ndim != 2 or a.shape[0] != a.shape[1] or a.shape[0] == 0:
            raise ValueError(f"BandLU: the matrix must be square and not empty, got shape {a.shape}")
        n = a.shape[0]
        rows, cols = np.nonzero(a)
        lower = int(max((rows - cols).max(initial=0), 0)) if ml is None else _c_int(ml, "ml", "BandLU")
        upper = int(max((cols - rows).max(initial=0), 0)) if mu is None else _c_int(mu, "mu", "BandLU")
        _check_band(n, lower, upper)
        outside = np.nonzero((rows - cols > lower) | (cols - rows > upper))[0]
        if outside.size:
            i, j = int(rows[outside[0]]), int(cols[outside[0]])
            raise ValueError(f"BandLU: element ({i}, {j}) is nonzero but outside the band (ml {lower}, mu {upper})")
        self._setup(n, lower, upper, lambda i, j: a[i, j])

    @classmethod
    def from_diagonals(cls, diagonals: Mapping[int, Sequence[float]]) -> "BandLU":
        """From a dict offset -> values: 0 the main diagonal, +k the k-th
        super-diagonal (n - k values), -k the k-th sub-diagonal.

        >>> lu = BandLU.from_diagonals({-1: [-1, -1], 0: [2, 2, 2], 1: [-1, -1]})
        >>> [round(v, 12) for v in lu.solve([1, 0, 1])]
        [1.0, 1.0, 1.0]
        """
        if 0 not in diagonals:
            raise ValueError("BandLU.from_diagonals: the main diagonal (offset 0) is missing")
        values = {_c_int(k, "offset", "BandLU.from_diagonals"): _real_array(v, "BandLU.from_diagonals",
                                                                            f"diagonal {k}").astype(np.float64)
                  for k, v in diagonals.items()}
        n = len(values[0])
        for k, v in values.items():
            if v.ndim != 1 or len(v) != n - abs(k):
                raise ValueError(f"BandLU.from_diagonals: diagonal {k} has {v.size} values, "
                                 f"a matrix of order {n} needs {n - abs(k)}")
        self = cls.__new__(cls)
        lower = max([-k for k in values] + [0])
        upper = max([k for k in values] + [0])
        _check_band(n, lower, upper)
        self._setup(n, lower, upper, lambda i, j: values[j - i][min(i, j)] if (j - i) in values else 0.0)
        return self

    def _setup(self, n: int, ml: int, mu: int, element) -> None:
        self.n, self.ml, self.mu = n, ml, mu
        self._lda = 2 * ml + mu + 1
        m = ml + mu + 1
        self._abd = np.zeros((self._lda, n), np.float64, order="F")
        for j in range(n):
            for i in range(max(0, j - mu), min(n, j + ml + 1)):
                self._abd[i - j + m - 1, j] = element(i, j)
        self._ipvt = np.zeros(n, np.intc)
        info = ctypes.c_int(0)
        _lib.dgbfa_(_ptr(self._abd, ctypes.c_double), _ref_int(self._lda), _ref_int(n), _ref_int(ml),
                    _ref_int(mu), _ptr(self._ipvt, ctypes.c_int), ctypes.byref(info))
        self.zero_pivot = info.value

    def solve(self, b: ArrayLike, transpose: bool = False) -> NDArray[np.float64]:
        """Solves A x = b (or A' x = b) for b of n values, or for each column
        of an n x k array; returns x as a new float64 array."""
        if self.zero_pivot:
            raise SingularMatrixError(f"BandLU.solve: U({self.zero_pivot}, {self.zero_pivot}) is zero; "
                                      "the system has no unique solution")
        x = np.array(_real_array(b, "BandLU.solve", "b"), dtype=np.float64, order="F", copy=True)
        if x.ndim not in (1, 2) or x.shape[0] != self.n:
            raise ValueError(f"BandLU.solve: the right-hand side has shape {x.shape}, "
                             f"the matrix is of order {self.n}")
        job = 1 if transpose else 0
        columns = x.reshape(self.n, -1, order="F")
        for k in range(columns.shape[1]):
            column = np.ascontiguousarray(columns[:, k])
            _lib.dgbsl_(_ptr(self._abd, ctypes.c_double), _ref_int(self._lda), _ref_int(self.n),
                        _ref_int(self.ml), _ref_int(self.mu), _ptr(self._ipvt, ctypes.c_int),
                        _ptr(column, ctypes.c_double), _ref_int(job))
            columns[:, k] = column
        return x


def _check_band(n: int, ml: int, mu: int) -> None:
    """What dgbfa_ refuses, refused first and in its order: ML, MU, then LDA."""
    if ml < 0:
        raise ValueError(f"BandLU: ml must not be negative, got {ml}")
    if mu < 0:
        raise ValueError(f"BandLU: mu must not be negative, got {mu}")
    if 2 * ml + mu + 1 > _INT_MAX:
        raise ValueError(f"BandLU: the leading dimension 2*ml + mu + 1 = {2 * ml + mu + 1} does not fit a C int")
    if (2 * ml + mu + 1) * n > 2**62:
        raise ValueError(f"BandLU: band storage of {2 * ml + mu + 1} x {n} values is too large")
