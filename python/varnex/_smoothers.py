"""The smoothers on NumPy arrays, one ctypes call of the library per series,
and the median of three; made to take pandas, xarray and Dask input by
_labelled."""
from __future__ import annotations

import ctypes
from typing import Optional, Tuple

import numpy as np
from numpy.typing import ArrayLike, NDArray

from ._library import INT_MAX, _c_int, _lib, _ptr, _real_array, _ref_int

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
    if rows.shape[-1] > INT_MAX:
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
    """Runs call(n, series, marks, w, d, iflag) on every series of x along
    axis, in place on float32 rows, with scratch w (n floats), d and iflag
    (n - 1 floats and ints) made once for the longest series; returns the
    smoothed array (and the marks).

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
    w, d = np.empty(max(n, 1), np.float32), np.empty(max(n - 1, 1), np.float32)
    iflag = np.empty(max(n - 1, 1), np.intc)
    skip_flat = skip.reshape(count, n) if skip is not None else None
    for i in range(count):
        row_marks = marks[i] if with_marks and n > 1 else spare
        if skip_flat is None or not skip_flat[i].any():
            call(n, flat[i], row_marks, w, d, iflag)
            continue
        keep = np.flatnonzero(~skip_flat[i])
        part = np.ascontiguousarray(flat[i, keep])
        part_marks = np.zeros(max(part.size - 1, 1), np.intc)
        call(part.size, part, part_marks, w, d, iflag)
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
    def call(n, row, _marks, w, d, iflag):
        _lib.smooth_(_ref_int(n), _ptr(row, ctypes.c_float), _ref_int(niter), _ptr(w, ctypes.c_float),
                     _ptr(iflag, ctypes.c_int), _ptr(d, ctypes.c_float))

    return _run(x, axis, out, "smooth", nan_policy, call)


def med3r(x: ArrayLike, maxit: int = 10, *, axis: int = -1, out: Optional[np.ndarray] = None,
          nan_policy: str = "propagate") -> NDArray[np.float32]:
    """Running medians of three (med3r_), repeated until the series settles
    (at most maxit passes; below 1 acts as 1), then the two end values.

    >>> med3r([5, 1, 2, 3, 10]).tolist()
    [2.0, 2.0, 2.0, 3.0, 5.0]
    """
    maxit = _c_int(maxit, "maxit", "med3r")
    def call(n, row, _marks, w, _d, _iflag):
        _lib.med3r_(_ref_int(n), _ptr(row, ctypes.c_float), _ref_int(maxit), _ptr(w, ctypes.c_float))

    return _run(x, axis, out, "med3r", nan_policy, call)


def hann(x: ArrayLike, *, axis: int = -1, out: Optional[np.ndarray] = None,
         nan_policy: str = "propagate") -> NDArray[np.float32]:
    """One pass of hanning (hann_), weights 1/4, 1/2, 1/4, on the interior.

    >>> hann([1, 2, 4, 8, 16]).tolist()
    [1.0, 2.25, 4.5, 9.0, 16.0]
    """
    def call(n, row, _marks, w, _d, _iflag):
        _lib.hann_(_ref_int(n), _ptr(row, ctypes.c_float), _ptr(w, ctypes.c_float))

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
    def call(n, row, marks, w, d, _iflag):
        _lib.split_(_ref_int(n), _ptr(row, ctypes.c_float), _ptr(w, ctypes.c_float), _ptr(marks, ctypes.c_int),
                    _ptr(d, ctypes.c_float))

    return _run(x, axis, out, "split", nan_policy, call, with_marks=True)


from ._labelled import labelled  # noqa: E402  (after the definitions it wraps)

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
    chunk = 3 * (INT_MAX // 3 // 2)
    flat = triples.reshape(-1)
    w = np.empty(min(flat.size, chunk) or 1, np.float32)
    for start in range(0, flat.size, chunk):
        part = np.array(flat[start:start + chunk])
        n = part.size
        _lib.med3r_(_ref_int(n), _ptr(part, ctypes.c_float), _ref_int(1), _ptr(w, ctypes.c_float))
        result[start // 3:(start + n) // 3] = part[1::3]
    return result.reshape(shape)
