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
square), and a solve with a singular factorization raises
SingularMatrixError, a ValueError.

The shared library is looked for, in this order: the file named by the
VARNEX_LIBRARY environment variable (which must then load: no other library
is tried instead); libvarnex.so.1 next to this module (as in the wheel); the
install tree this module belongs to; the system's search.
"""
from __future__ import annotations

import ctypes
import ctypes.util
import operator
import os
from typing import Mapping, Optional, Sequence, Tuple

import numpy as np
from numpy.typing import ArrayLike, NDArray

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

_SONAME = "libvarnex.so.1"
_INT_MAX = 2**31 - 1
_c_int_p = ctypes.POINTER(ctypes.c_int)
_c_float_p = ctypes.POINTER(ctypes.c_float)
_c_double_p = ctypes.POINTER(ctypes.c_double)


class SingularMatrixError(ValueError, np.linalg.LinAlgError):
    """A band factorization with a zero pivot: U(k, k) = 0, no unique
    solution. A ValueError, and numpy.linalg.LinAlgError as SciPy raises."""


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
        if where == "VARNEX_LIBRARY" and not os.path.exists(path):
            raise ImportError(f"varnex: VARNEX_LIBRARY names {path}, which does not exist")
        if where != "system search" and not os.path.exists(path):
            tried.append(f"{where}: {path} (no such file)")
            continue
        try:
            return ctypes.CDLL(path), path
        except OSError as error:
            if where == "VARNEX_LIBRARY":  # asked for by name: no other library instead
                raise ImportError(f"varnex: VARNEX_LIBRARY names {path}, which does not load ({error})") from None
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


_NAN_POLICIES = ("propagate", "raise", "omit")


def _run(x: ArrayLike, axis: int, out: Optional[np.ndarray], routine: str, nan_policy: str, call,
         with_marks: bool = False):
    """Runs call(n, series, marks) on every series of x along axis, in place
    on float32 rows; returns the smoothed array (and the marks).

    nan_policy: "propagate" hands NaN to the library, "raise" refuses the
    first (ValueError naming its index), "omit" smooths each series over its
    values that are not NaN, laid end to end, and leaves the NaN at their
    places. A masked array has its masked values omitted so (with any
    policy), and comes back masked the same way."""
    if not isinstance(nan_policy, str) or nan_policy not in _NAN_POLICIES:
        raise ValueError(f"{routine}: nan_policy must be one of 'propagate', 'raise' or 'omit', got {nan_policy!r}")
    mask = None
    if isinstance(x, np.ma.MaskedArray):
        mask = np.ma.getmaskarray(x)
        x = np.ma.getdata(x)
    rows, axis = _series_rows(x, axis, out, routine)
    missing = np.isnan(rows)
    if nan_policy == "raise" and missing.any():
        where = np.argwhere(np.isnan(np.asarray(x, dtype=np.float32)) if mask is None else
                            np.isnan(np.asarray(x, dtype=np.float32)) & ~mask)
        if where.size:
            index = tuple(int(i) for i in where[0])
            shown = index[0] if len(index) == 1 else index
            raise ValueError(f"{routine}: x has a NaN at index {shown} (nan_policy='raise')")
    skip = None
    if nan_policy == "omit":
        skip = missing
    if mask is not None:
        mask_rows = np.ascontiguousarray(np.moveaxis(mask, axis, -1))
        skip = mask_rows if skip is None else skip | mask_rows
    n = rows.shape[-1]
    count = _row_count(rows)
    flat = rows.reshape(count, n)
    marks = np.zeros((count, max(n - 1, 0)), np.intc) if with_marks else None
    spare = np.empty(1, np.intc)
    skip_flat = skip.reshape(count, n) if skip is not None else None
    for i in range(count):
        row_marks = marks[i] if with_marks and n > 1 else spare
        if skip_flat is None or not skip_flat[i].any():
            call(n, flat[i], row_marks)
            continue
        keep = np.flatnonzero(~skip_flat[i])
        part = np.ascontiguousarray(flat[i, keep])
        part_marks = np.zeros(max(part.size - 1, 1), np.intc)
        call(part.size, part, part_marks)
        flat[i, keep] = part
        if with_marks and part.size > 1:
            # Each step between kept values is marked at the value it starts
            # from; a step from a value left out is not a plateau (0).
            marks[i, keep[:-1]] = part_marks[:part.size - 1]
    result = _finish(rows, axis, out)
    if mask is not None:
        result = np.ma.MaskedArray(result, mask=mask)
    if not with_marks:
        return result
    marks = marks.reshape(rows.shape[:-1] + (max(n - 1, 0),))
    return result, np.ascontiguousarray(np.moveaxis(marks, -1, axis))


def smooth(x: ArrayLike, niter: int = 2, *, axis: int = -1, out: Optional[np.ndarray] = None,
           nan_policy: str = "propagate") -> NDArray[np.float32]:
    """The compound smoother (smooth_): niter iterations of running medians,
    two splittings and three hannings, then one last pass of running medians.
    niter = 0 still makes that last pass: it is not the identity. Series of
    one or two values come back unchanged.

    >>> smooth([1, 2, 3, 20, 5, 6, 7], 1).tolist()
    [1.0, 2.109375, 3.328125, 4.53125, 5.421875, 5.859375, 6.0]
    >>> smooth([4, 1, float("nan"), 3, 8, 2, 2, 9, 5], nan_policy="omit").tolist()[:4]
    [3.0, 3.0380859375, nan, 3.14599609375]
    """
    niter = _c_int(niter, "niter", "smooth")
    work = {}

    def call(n, row, _marks):
        if work.get("n", -1) < n:
            work.update(n=n, w=np.empty(max(n, 1), np.float32), d=np.empty(max(n - 1, 1), np.float32),
                        iflag=np.empty(max(n - 1, 1), np.intc))
        _lib.smooth_(_ref_int(n), _ptr(row, ctypes.c_float), _ref_int(niter), _ptr(work["w"], ctypes.c_float),
                     _ptr(work["iflag"], ctypes.c_int), _ptr(work["d"], ctypes.c_float))

    return _run(x, axis, out, "smooth", nan_policy, call)


def med3r(x: ArrayLike, maxit: int = 10, *, axis: int = -1, out: Optional[np.ndarray] = None,
          nan_policy: str = "propagate") -> NDArray[np.float32]:
    """Running medians of three (med3r_), repeated until the series settles
    (at most maxit passes; below 1 acts as 1), then the two end values.

    >>> med3r([5, 1, 2, 3, 10]).tolist()
    [2.0, 2.0, 2.0, 3.0, 5.0]
    """
    maxit = _c_int(maxit, "maxit", "med3r")
    work = {}

    def call(n, row, _marks):
        if work.get("n", -1) < n:
            work.update(n=n, w=np.empty(max(n, 1), np.float32))
        _lib.med3r_(_ref_int(n), _ptr(row, ctypes.c_float), _ref_int(maxit), _ptr(work["w"], ctypes.c_float))

    return _run(x, axis, out, "med3r", nan_policy, call)


def hann(x: ArrayLike, *, axis: int = -1, out: Optional[np.ndarray] = None,
         nan_policy: str = "propagate") -> NDArray[np.float32]:
    """One pass of hanning (hann_), weights 1/4, 1/2, 1/4, on the interior.

    >>> hann([1, 2, 4, 8, 16]).tolist()
    [1.0, 2.25, 4.5, 9.0, 16.0]
    """
    work = {}

    def call(n, row, _marks):
        if work.get("n", -1) < n:
            work.update(n=n, w=np.empty(max(n, 1), np.float32))
        _lib.hann_(_ref_int(n), _ptr(row, ctypes.c_float), _ptr(work["w"], ctypes.c_float))

    return _run(x, axis, out, "hann", nan_policy, call)


def split(x: ArrayLike, *, axis: int = -1, out: Optional[np.ndarray] = None,
          nan_policy: str = "propagate") -> Tuple[NDArray[np.float32], NDArray[np.intc]]:
    """Splits the two-point plateaus (split_); returns the split series and
    the marks, 1 at each position i where positions i, i + 1 were split
    (one fewer than the series along the axis). With nan_policy="omit" a
    step between kept values is marked at the value it starts from, and a
    step from a value left out is 0.

    >>> y, marks = split([1, 2, 3, 7, 7, 3, 2, 1])
    >>> y.tolist(), marks.tolist()
    ([1.0, 2.0, 3.0, 5.0, 5.0, 3.0, 2.0, 1.0], [0, 0, 0, 1, 0, 0, 0])
    """
    work = {}

    def call(n, row, marks):
        if work.get("n", -1) < n:
            work.update(n=n, y=np.empty(max(n, 1), np.float32), d=np.empty(max(n - 1, 1), np.float32))
        _lib.split_(_ref_int(n), _ptr(row, ctypes.c_float), _ptr(work["y"], ctypes.c_float),
                    _ptr(marks, ctypes.c_int), _ptr(work["d"], ctypes.c_float))

    return _run(x, axis, out, "split", nan_policy, call, with_marks=True)


from ._labelled import labelled  # noqa: E402

smooth = labelled(smooth)
med3r = labelled(med3r)
hann = labelled(hann)
split = labelled(split, with_marks=True)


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

    Build from a dense square matrix or a scipy.sparse matrix (ml and mu are
    found from the nonzero elements unless given), from SciPy's banded
    layout with from_banded, or from a dict of diagonals with
    from_diagonals. zero_pivot is 0, or the k of the last zero U(k, k) as
    LINPACK reports it; solve then raises SingularMatrixError.

    The factors are read-only: n, ml, mu and zero_pivot cannot be set, and
    the arrays abd and ipvt are not writeable, so that a solve always runs
    on the factors that dgbfa_ made.

    >>> lu = BandLU([[1, 2, 0, 0], [4, 1, 1, 0], [0, 2, 3, 1], [0, 0, 1, 2]])
    >>> lu
    BandLU(n=4, ml=1, mu=1, zero_pivot=0)
    >>> [round(v * 13, 12) for v in lu.solve([1, 2, 3, 4])]
    [5.0, 4.0, 2.0, 25.0]
    >>> [round(v * 39, 12) for v in lu.solve([1, 2, 3, 4], transpose=True)]
    [23.0, 4.0, 14.0, 71.0]
    """

    __slots__ = ("_n", "_ml", "_mu", "_lda", "_abd", "_ipvt", "_zero_pivot")

    def __init__(self, matrix: ArrayLike, ml: Optional[int] = None, mu: Optional[int] = None):
        n, rows, cols, values = _nonzeros(matrix)
        lower = int(max((rows - cols).max(initial=0), 0)) if ml is None else _c_int(ml, "ml", "BandLU")
        upper = int(max((cols - rows).max(initial=0), 0)) if mu is None else _c_int(mu, "mu", "BandLU")
        _check_band(n, lower, upper)
        outside = np.nonzero((rows - cols > lower) | (cols - rows > upper))[0]
        if outside.size:
            i, j = int(rows[outside[0]]), int(cols[outside[0]])
            raise ValueError(f"BandLU: element ({i}, {j}) is nonzero but outside the band (ml {lower}, mu {upper})")
        abd = _band_storage(n, lower, upper)
        # a(i, j) at abd(i - j + ml + mu, j), 0-based: every element at once.
        abd[rows - cols + lower + upper, cols] = values
        self._factor(n, lower, upper, abd)

    @classmethod
    def from_banded(cls, l_and_u: Tuple[int, int], ab: ArrayLike) -> "BandLU":
        """From scipy.linalg.solve_banded's layout: ab of (l + u + 1) rows and
        n columns, a[i, j] at ab[u + i - j, j]; the slots that stand for no
        element of the matrix (the corners) are not read.

        >>> ab = [[0, -1, -1], [2, 2, 2], [-1, -1, 0]]
        >>> [round(v, 12) for v in BandLU.from_banded((1, 1), ab).solve([1, 0, 1])]
        [1.0, 1.0, 1.0]
        """
        lower, upper = _l_and_u(l_and_u, "BandLU.from_banded")
        ab = _real_array(ab, "BandLU.from_banded", "ab")
        if ab.ndim != 2 or ab.shape[0] != lower + upper + 1 or ab.shape[1] == 0:
            raise ValueError(f"BandLU.from_banded: ab has shape {ab.shape}; (l, u) = ({lower}, {upper}) needs "
                             f"{lower + upper + 1} rows and at least one column")
        n = ab.shape[1]
        _check_band(n, lower, upper)
        abd = _band_storage(n, lower, upper)
        # SciPy's row r is band storage's row ml + r: one copy of the band.
        abd[lower:, :] = ab
        _clear_corners(abd, n, lower, upper)
        self = cls.__new__(cls)
        self._factor(n, lower, upper, abd)
        return self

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
        lower = max([-k for k in values] + [0])
        upper = max([k for k in values] + [0])
        _check_band(n, lower, upper)
        abd = _band_storage(n, lower, upper)
        for k, v in values.items():
            # Offset k = j - i lies in row ml + mu - k, columns max(k, 0) on.
            abd[lower + upper - k, max(k, 0):max(k, 0) + v.size] = v
        self = cls.__new__(cls)
        self._factor(n, lower, upper, abd)
        return self

    def _factor(self, n: int, ml: int, mu: int, abd: np.ndarray) -> None:
        ipvt = np.empty(n, np.intc)
        info = ctypes.c_int(0)
        lda = 2 * ml + mu + 1
        _lib.dgbfa_(_ptr(abd, ctypes.c_double), _ref_int(lda), _ref_int(n), _ref_int(ml), _ref_int(mu),
                    _ptr(ipvt, ctypes.c_int), ctypes.byref(info))
        abd.flags.writeable = False
        ipvt.flags.writeable = False
        for name, value in (("_n", n), ("_ml", ml), ("_mu", mu), ("_lda", lda), ("_abd", abd), ("_ipvt", ipvt),
                            ("_zero_pivot", info.value)):
            object.__setattr__(self, name, value)

    def __setattr__(self, name: str, value: object) -> None:
        raise AttributeError(f"BandLU is read-only: {name} cannot be set")

    def __delattr__(self, name: str) -> None:
        raise AttributeError(f"BandLU is read-only: {name} cannot be deleted")

    n = property(lambda self: self._n, doc="The order of the matrix.")
    ml = property(lambda self: self._ml, doc="The number of sub-diagonals.")
    mu = property(lambda self: self._mu, doc="The number of super-diagonals.")
    zero_pivot = property(lambda self: self._zero_pivot,
                          doc="0, or the k (1-based) of the last zero pivot U(k, k).")
    abd = property(lambda self: self._abd,
                   doc="The factors in band storage, (2*ml + mu + 1) x n, Fortran order, read-only.")
    ipvt = property(lambda self: self._ipvt, doc="The pivot rows (1-based), read-only.")

    def __repr__(self) -> str:
        return f"BandLU(n={self._n}, ml={self._ml}, mu={self._mu}, zero_pivot={self._zero_pivot})"

    def solve(self, b: ArrayLike, transpose: bool = False) -> NDArray[np.float64]:
        """Solves A x = b (or A' x = b) for b of n values, or for each column
        of an n x k array; returns x as a new float64 array of b's shape."""
        if self._zero_pivot:
            raise SingularMatrixError(f"BandLU.solve: U({self._zero_pivot}, {self._zero_pivot}) is zero; "
                                      "the system has no unique solution")
        x = np.array(_real_array(b, "BandLU.solve", "b"), dtype=np.float64, order="F", copy=True)
        if x.ndim not in (1, 2) or x.shape[0] != self._n:
            raise ValueError(f"BandLU.solve: the right-hand side has shape {x.shape}, "
                             f"the matrix is of order {self._n}")
        self._solve_in_place(x, 1 if transpose else 0)
        return x

    def _solve_in_place(self, x: np.ndarray, job: int) -> None:
        """x: float64, Fortran order, n rows: each column solved where it lies."""
        lda, n, ml, mu = _ref_int(self._lda), _ref_int(self._n), _ref_int(self._ml), _ref_int(self._mu)
        abd, ipvt, job_ref = _ptr(self._abd, ctypes.c_double), _ptr(self._ipvt, ctypes.c_int), _ref_int(job)
        columns = x.reshape(self._n, -1, order="F")
        base, step = columns.ctypes.data, self._n * 8
        for k in range(columns.shape[1]):
            _lib.dgbsl_(abd, lda, n, ml, mu, ipvt, ctypes.cast(base + k * step, _c_double_p), job_ref)


def solve_banded(l_and_u: Tuple[int, int], ab: ArrayLike, b: ArrayLike, overwrite_ab: bool = False,
                 overwrite_b: bool = False, check_finite: bool = True) -> NDArray[np.float64]:
    """scipy.linalg.solve_banded's signature and results: solves a x = b for
    the band matrix a in ab's layout (a[i, j] at ab[u + i - j, j]), b of n
    values or n x k. The factorization is LINPACK's (dgbfa_, dgbsl_), in
    float64. overwrite_ab and overwrite_b are accepted for SciPy's sake;
    neither array is ever changed. A singular matrix raises
    SingularMatrixError, which is also numpy.linalg.LinAlgError as SciPy
    raises it; with check_finite, infinities or NaN in ab or b raise
    ValueError.

    >>> solve_banded((1, 1), [[0, -1, -1], [2, 2, 2], [-1, -1, 0]], [1, 0, 1]).round(12).tolist()
    [1.0, 1.0, 1.0]
    """
    del overwrite_ab, overwrite_b
    lower, upper = _l_and_u(l_and_u, "solve_banded")
    ab_array = _real_array(ab, "solve_banded", "ab")
    b_array = _real_array(b, "solve_banded", "b")
    if check_finite:
        for name, array in (("ab", ab_array), ("b", b_array)):
            if array.dtype.kind == "f" and not np.isfinite(array).all():
                raise ValueError(f"solve_banded: {name} must contain only finite numbers")
    if ab_array.ndim == 2 and b_array.ndim >= 1 and ab_array.shape[-1] != b_array.shape[0]:
        raise ValueError(f"solve_banded: ab has {ab_array.shape[-1]} columns, b has {b_array.shape[0]} rows")
    lu = BandLU.from_banded((lower, upper), ab_array)
    if lu.zero_pivot:
        raise SingularMatrixError(f"solve_banded: singular matrix: U({lu.zero_pivot}, {lu.zero_pivot}) is zero")
    return lu.solve(b_array)


def _l_and_u(l_and_u: object, routine: str) -> Tuple[int, int]:
    try:
        lower, upper = l_and_u  # type: ignore[misc]
    except (TypeError, ValueError):
        raise TypeError(f"{routine}: (l, u) must be a pair of integers") from None
    lower, upper = _c_int(lower, "l", routine), _c_int(upper, "u", routine)
    if lower < 0 or upper < 0:
        raise ValueError(f"{routine}: l and u must not be negative, got ({lower}, {upper})")
    return lower, upper


def _nonzeros(matrix: object):
    """n and the nonzero elements (rows, columns, values) of a square matrix,
    dense or scipy.sparse (never made dense)."""
    if hasattr(matrix, "tocoo") and hasattr(matrix, "nnz"):  # scipy.sparse, without importing SciPy
        coo = matrix.tocoo()
        coo.sum_duplicates()
        if coo.dtype.kind not in "biuf":
            raise TypeError(f"BandLU: the matrix must hold real numbers, got dtype {coo.dtype}")
        shape = coo.shape
        keep = coo.data != 0
        rows, cols, values = coo.row[keep], coo.col[keep], coo.data[keep]
    else:
        a = _real_array(matrix, "BandLU", "the matrix")
        shape = a.shape
        if a.ndim == 2:
            rows, cols = np.nonzero(a)
            values = a[rows, cols]
    if len(shape) != 2 or shape[0] != shape[1] or shape[0] == 0:
        raise ValueError(f"BandLU: the matrix must be square and not empty, got shape {tuple(shape)}")
    return int(shape[0]), rows.astype(np.int64), cols.astype(np.int64), values.astype(np.float64)


def _band_storage(n: int, ml: int, mu: int) -> np.ndarray:
    """Zeroed band storage for dgbfa_, (2*ml + mu + 1) x n in Fortran order.
    Large storage is mapped lazily: a page is touched only when written (a
    1 x 1 matrix with a leading dimension near 2^31 costs two pages)."""
    return np.zeros((2 * ml + mu + 1, n), np.float64, order="F")


def _clear_corners(abd: np.ndarray, n: int, ml: int, mu: int) -> None:
    """Zeroes the band rows' slots that stand for no element of the matrix:
    super-diagonal k's first k columns, sub-diagonal k's last k."""
    for k in range(1, min(mu, n - 1) + 1):
        abd[ml + mu - k, :k] = 0.0
    for k in range(1, min(ml, n - 1) + 1):
        abd[ml + mu + k, n - k:] = 0.0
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
