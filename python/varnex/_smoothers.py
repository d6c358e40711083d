"""The smoothers and the median of three on NumPy arrays: NumPy ufuncs of
the compiled loops (varnex._ufuncs), or one ctypes call of the library per
series where those are not built; made to take pandas, xarray and Dask input
by _labelled."""
from __future__ import annotations

import ctypes
from typing import Any, Callable, Hashable, Literal, NoReturn, Optional, Tuple, Union, overload

import numpy as np
from numpy.typing import ArrayLike, DTypeLike, NDArray

from ._library import INT_MAX, _c_int, _lib, _ptr, _real_array, _ref_int

# The compiled loops, bound to the library loaded above; without them (a
# build without Python's headers) the ctypes loop below does the same work,
# one call per series.
try:
    from . import _ufuncs as _compiled
except ImportError:
    _compiled = None
_UFUNCS = None
if _compiled is not None:
    _UFUNCS = _compiled.bind({name: ctypes.cast(getattr(_lib, name), ctypes.c_void_p).value
                              for name in ("amed3_", "med3r_", "split_", "hann_", "smooth_", "dgbfa_",
                                           "dgbsl_")})
COMPILED = _UFUNCS is not None
"""True where the smoothers run as NumPy ufuncs (varnex._ufuncs); False
where they fall back to one ctypes call per series."""

_NAN_POLICIES = ("propagate", "raise", "omit")


def _result_dtype(kind: np.dtype, dtype: object, routine: str) -> np.dtype:
    """float32 for float32 (and float16) input, float64 for every other real
    dtype, as SciPy does; dtype= asks for float32 or float64."""
    if dtype is not None:
        try:
            asked = np.dtype(dtype)
        except TypeError:
            asked = None
        if asked is None or asked not in (np.dtype(np.float32), np.dtype(np.float64)):
            raise TypeError(f"{routine}: dtype must be float32 or float64, got {dtype!r}")
        return asked
    return np.dtype(np.float32) if kind.kind == "f" and kind.itemsize <= 4 else np.dtype(np.float64)


def _check_out(out: Optional[np.ndarray], shape, routine: str) -> None:
    if out is None:
        return
    if not isinstance(out, np.ndarray) or out.dtype not in (np.float32, np.float64):
        raise TypeError(f"{routine}: out must be a NumPy float32 or float64 array")
    if out.shape != tuple(shape):
        raise ValueError(f"{routine}: out has shape {out.shape}, the result has shape {tuple(shape)}")
    if not out.flags.writeable:
        raise ValueError(f"{routine}: out is read-only")


def _refuse_at(routine: str, name: str, index: Tuple[int, ...], what: str) -> NoReturn:
    """ValueError naming the index of a refused value. The parts stay on the
    error (_varnex_position), so that a Dask block can name the index in the
    whole array instead of its own."""
    shown = "" if not index else f" at index {index[0] if len(index) == 1 else index}"
    error = ValueError(f"{routine}: {name} has {what.format(at=shown)}")
    error._varnex_position = (routine, name, index, what)  # type: ignore[attr-defined]
    raise error


def _first_of(found: np.ndarray, mask: Optional[np.ndarray]) -> Optional[Tuple[int, ...]]:
    if mask is not None:
        found &= ~mask
    if not found.any():
        return None
    return tuple(int(i) for i in np.argwhere(found)[0])


def _first_nan(array: np.ndarray, mask: Optional[np.ndarray], routine: str) -> None:
    """nan_policy="raise": ValueError naming the first NaN (not masked)."""
    if array.dtype.kind != "f":
        return
    index = _first_of(np.isnan(array), mask)
    if index is not None:
        _refuse_at(routine, "x", index, "a NaN{at} (nan_policy='raise')")


_FLOAT32_MAX = float(np.finfo(np.float32).max)
_NEAREST_INFINITE = 2.0**128 - 2.0**103  # the least magnitude whose nearest float32 is infinite


def _beyond_single(array: np.ndarray, mask: Optional[np.ndarray], routine: str, name: str = "x") -> None:
    """ValueError naming the first finite value whose nearest float32 is
    infinite (|x| >= 2^128 - 2^103, in every rounding mode), as R, the
    command-line tool and C++ refuse it: the medians would otherwise hide an
    infinity that the input never held. Masked values are left out and not
    looked at. Two reductions decide for almost every array; only one that
    holds an infinity, a NaN or a value beyond float32's largest is looked
    at again."""
    if array.dtype.kind != "f" or array.dtype.itemsize <= 4 or array.size == 0:
        return
    with np.errstate(invalid="ignore"):
        if array.max() <= _FLOAT32_MAX and array.min() >= -_FLOAT32_MAX:  # False for a NaN
            return
    with np.errstate(invalid="ignore"):
        index = _first_of(np.isfinite(array) & (np.abs(array) >= _NEAREST_INFINITE), mask)
    if index is not None:
        value = float(array[index])
        _refuse_at(routine, name, index, f"a value beyond single precision{{at}} ({value:.15g}; "
                                         "its nearest float32 is infinite)")


def _run(x: ArrayLike, axis: int, out: Optional[np.ndarray], routine: str, nan_policy: str, dtype: object,
         count: int = 0, with_marks: bool = False):
    """routine (med3r, hann, smooth or split, with MAXIT or NITER count) on
    every series of x along axis.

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
    array = _real_array(x, routine)
    if array.ndim == 0:
        raise ValueError(f"{routine}: x must have at least one dimension, got a scalar")
    axis = _c_int(axis, "axis", routine)
    if not -array.ndim <= axis < array.ndim:
        raise ValueError(f"{routine}: axis {axis} is out of range for an array of {array.ndim} dimensions")
    kind = _result_dtype(array.dtype, dtype, routine)
    _check_out(out, array.shape, routine)
    n = array.shape[axis]
    if n > INT_MAX:
        raise ValueError(f"{routine}: {n} values along the axis is more than a C int can count")
    _beyond_single(array, mask, routine)
    if nan_policy == "raise":
        _first_nan(array, mask, routine)
    omit = nan_policy == "omit"
    if COMPILED:
        result = _by_ufunc(routine, array.astype(kind, copy=False), mask, count, omit, axis, out, with_marks)
    else:
        result = _by_ctypes(routine, array, mask, count, omit, axis, out, kind, with_marks)
    if mask is None:
        return result
    if with_marks:
        return np.ma.MaskedArray(result[0], mask=mask), result[1]
    return np.ma.MaskedArray(result, mask=mask)


def _marks_of(marks: np.ndarray, axis: int) -> np.ndarray:
    """split's marks, one fewer than the values along axis."""
    steps = max(marks.shape[axis] - 1, 0)
    return np.ascontiguousarray(np.moveaxis(np.moveaxis(marks, axis, -1)[..., :steps], -1, axis))


def _by_ufunc(routine, values, mask, count, omit, axis, out, with_marks):
    skip = np.broadcast_to(np.False_, values.shape) if mask is None else mask
    ufunc = _UFUNCS[routine]
    if not with_marks:
        return ufunc(values, skip, np.intc(count), np.intc(omit), axis=axis, out=out)
    smoothed, marks = ufunc(values, skip, np.intc(count), np.intc(omit), axes=[(axis,)] * 2 + [()] * 2 +
                            [(axis,)] * 2, out=(out, None))
    return smoothed, _marks_of(marks, axis)


_CALLS = {
    "med3r": lambda n, row, count, marks, w, d, iflag: _lib.med3r_(
        _ref_int(n), _ptr(row, ctypes.c_float), _ref_int(count), _ptr(w, ctypes.c_float)),
    "hann": lambda n, row, count, marks, w, d, iflag: _lib.hann_(
        _ref_int(n), _ptr(row, ctypes.c_float), _ptr(w, ctypes.c_float)),
    "smooth": lambda n, row, count, marks, w, d, iflag: _lib.smooth_(
        _ref_int(n), _ptr(row, ctypes.c_float), _ref_int(count), _ptr(w, ctypes.c_float),
        _ptr(iflag, ctypes.c_int), _ptr(d, ctypes.c_float)),
    "split": lambda n, row, count, marks, w, d, iflag: _lib.split_(
        _ref_int(n), _ptr(row, ctypes.c_float), _ptr(w, ctypes.c_float), _ptr(marks, ctypes.c_int),
        _ptr(d, ctypes.c_float)),
}


def _by_ctypes(routine, array, mask, count, omit, axis, out, kind, with_marks):
    """The fallback: a float32 copy of x with axis last, one library call
    per series, scratch made once for the longest series."""
    call = _CALLS[routine]
    with np.errstate(over="ignore"):  # only a masked value can overflow: the others were checked
        rows = np.array(np.moveaxis(array, axis, -1), dtype=np.float32, order="C", copy=True)
    skip = np.isnan(rows) if omit else None
    if mask is not None:
        mask_rows = np.ascontiguousarray(np.moveaxis(mask, axis, -1))
        skip = mask_rows if skip is None else skip | mask_rows
    n = rows.shape[-1]
    count_rows = int(np.prod(rows.shape[:-1], dtype=np.int64))
    flat = rows.reshape(count_rows, n)
    marks = np.zeros((count_rows, max(n - 1, 0)), np.intc) if with_marks else None
    spare = np.empty(1, np.intc)
    w, d = np.empty(max(n, 1), np.float32), np.empty(max(n - 1, 1), np.float32)
    iflag = np.empty(max(n - 1, 1), np.intc)
    skip_flat = skip.reshape(count_rows, n) if skip is not None else None
    for i in range(count_rows):
        row_marks = marks[i] if with_marks and n > 1 else spare
        if skip_flat is None or not skip_flat[i].any():
            call(n, flat[i], count, row_marks, w, d, iflag)
            continue
        keep = np.flatnonzero(~skip_flat[i])
        part = np.ascontiguousarray(flat[i, keep])
        part_marks = np.zeros(max(part.size - 1, 1), np.intc)
        call(part.size, part, count, part_marks, w, d, iflag)
        flat[i, keep] = part
        if with_marks and part.size > 1:
            # Each step between kept values is marked at the value it starts
            # from; a step from a value left out is not a plateau (0).
            marks[i, keep[:-1]] = part_marks[:part.size - 1]
    if skip is not None and kind == np.float64:
        # Left-out values keep their input exactly, not rounded to float32.
        wide = np.moveaxis(array, axis, -1).astype(np.float64).reshape(count_rows, n)
        result_rows = flat.astype(np.float64)
        result_rows[skip_flat] = wide[skip_flat]
    else:
        result_rows = flat.astype(kind, copy=False)
    result = np.moveaxis(result_rows.reshape(rows.shape), -1, axis)
    if out is None:
        result = np.ascontiguousarray(result)
    else:
        np.copyto(out, result, casting="same_kind")
        result = out
    if not with_marks:
        return result
    marks = marks.reshape(rows.shape[:-1] + (max(n - 1, 0),))
    return result, np.ascontiguousarray(np.moveaxis(marks, -1, axis))


def _numpy_smooth(x: ArrayLike, niter: int = 2, *, axis: int = -1, out: Optional[np.ndarray] = None,
                  nan_policy: str = "propagate", dtype: object = None) -> Any:
    niter = _c_int(niter, "niter", "smooth")
    return _run(x, axis, out, "smooth", nan_policy, dtype, niter)


def _numpy_med3r(x: ArrayLike, maxit: int = 10, *, axis: int = -1, out: Optional[np.ndarray] = None,
                 nan_policy: str = "propagate", dtype: object = None) -> Any:
    maxit = _c_int(maxit, "maxit", "med3r")
    return _run(x, axis, out, "med3r", nan_policy, dtype, maxit)


def _numpy_hann(x: ArrayLike, *, axis: int = -1, out: Optional[np.ndarray] = None, nan_policy: str = "propagate",
                dtype: object = None) -> Any:
    return _run(x, axis, out, "hann", nan_policy, dtype)


def _numpy_split(x: ArrayLike, *, axis: int = -1, out: Optional[np.ndarray] = None, nan_policy: str = "propagate",
                 dtype: object = None) -> Any:
    return _run(x, axis, out, "split", nan_policy, dtype, with_marks=True)


from . import _labelled  # noqa: E402  (after the definitions it registers)

for _routine, _fn in (("smooth", _numpy_smooth), ("med3r", _numpy_med3r), ("hann", _numpy_hann),
                      ("split", _numpy_split)):
    _labelled.register(_routine, _fn)

NanPolicy = Literal["propagate", "raise", "omit"]
Axis = Union[int, str]
FloatArray = NDArray[np.floating[Any]]

# What every smoother's docstring says of its common arguments, results and
# errors; each adds its own summary, count and examples.
_COMMON = """
    Parameters
    ----------
    x : array_like, pandas Series or DataFrame, xarray DataArray or Dask array
        Real numbers, rounded to float32 (float64 to the nearest float32);
        each series lies along `axis`.{count}
    axis : int or str, optional
        The axis along which each series lies: by default the last. For a
        pandas DataFrame, pandas' meaning: 0 or "index" (the default)
        smooths each column, 1 or "columns" each row, so that ``smooth(df)``
        smooths columns while ``smooth(df.to_numpy())`` smooths rows.
    dim : hashable, optional
        For an xarray DataArray, the dimension along which each series lies
        (by default the last), instead of `axis`.
    out : ndarray, optional
        A writable float32 or float64 array of x's shape to fill instead of
        a new result (x itself, to smooth in place); NumPy input only.
    nan_policy : {{"propagate", "raise", "omit"}}, optional
        "propagate" (the default) hands NaN to the library like any value;
        "raise" refuses a NaN, naming the first one's index; "omit" smooths
        each series over its values that are not NaN, laid end to end, and
        leaves the NaN at their places. Masked values of a masked array are
        left out so whatever the policy, and come back masked.
    dtype : {{None, float32, float64}}, optional
        The result's type. By default float32 for float32 (and float16)
        input, float64 for any other real dtype, each value a float32
        widened exactly.

    Returns
    -------
    {returns}

    Raises
    ------
    TypeError
        x does not hold real numbers, a count is not an integer, or out or
        dtype is of the wrong type.
    ValueError
        A finite value is beyond single precision (its nearest float32 is
        infinite: abs(x) >= 2**128 - 2**103), or, with nan_policy="raise", a
        NaN: either named by its index (in the whole array for Dask). Also
        a count outside the C int range, an axis out of range, or out of
        the wrong shape or read-only.

    Examples
    --------
"""
_RESULT = """ndarray, or x's own kind
        The smoothed series, with x's shape (and x's labels: index, columns,
        coordinates); a Dask array stays lazy."""


def _document(fn: Callable[..., Any], summary: str, examples: str, count: str = "",
              returns: str = _RESULT) -> None:
    fn.__doc__ = summary + _COMMON.format(count=count, returns=returns) + examples


@overload
def smooth(x: NDArray[Any], niter: int = ..., *, axis: Axis = ..., out: Optional[NDArray[Any]] = ...,
           nan_policy: NanPolicy = ..., dtype: DTypeLike = ...) -> FloatArray: ...
@overload  # noqa: E302
def smooth(x: Any, niter: int = ..., *, axis: Optional[Axis] = ..., dim: Optional[Hashable] = ...,
           out: Optional[NDArray[Any]] = ..., nan_policy: NanPolicy = ..., dtype: DTypeLike = ...) -> Any: ...
def smooth(x: Any, niter: int = 2, *, axis: Optional[Axis] = None, dim: Optional[Hashable] = None,  # noqa: E302
           out: Optional[NDArray[Any]] = None, nan_policy: NanPolicy = "propagate", dtype: DTypeLike = None) -> Any:
    return _labelled.dispatch("smooth", x, (niter,), axis, dim, out, {"nan_policy": nan_policy, "dtype": dtype})


@overload
def med3r(x: NDArray[Any], maxit: int = ..., *, axis: Axis = ..., out: Optional[NDArray[Any]] = ...,
          nan_policy: NanPolicy = ..., dtype: DTypeLike = ...) -> FloatArray: ...
@overload  # noqa: E302
def med3r(x: Any, maxit: int = ..., *, axis: Optional[Axis] = ..., dim: Optional[Hashable] = ...,
          out: Optional[NDArray[Any]] = ..., nan_policy: NanPolicy = ..., dtype: DTypeLike = ...) -> Any: ...
def med3r(x: Any, maxit: int = 10, *, axis: Optional[Axis] = None, dim: Optional[Hashable] = None,  # noqa: E302
          out: Optional[NDArray[Any]] = None, nan_policy: NanPolicy = "propagate", dtype: DTypeLike = None) -> Any:
    return _labelled.dispatch("med3r", x, (maxit,), axis, dim, out, {"nan_policy": nan_policy, "dtype": dtype})


@overload
def hann(x: NDArray[Any], *, axis: Axis = ..., out: Optional[NDArray[Any]] = ..., nan_policy: NanPolicy = ...,
         dtype: DTypeLike = ...) -> FloatArray: ...
@overload  # noqa: E302
def hann(x: Any, *, axis: Optional[Axis] = ..., dim: Optional[Hashable] = ..., out: Optional[NDArray[Any]] = ...,
         nan_policy: NanPolicy = ..., dtype: DTypeLike = ...) -> Any: ...
def hann(x: Any, *, axis: Optional[Axis] = None, dim: Optional[Hashable] = None,  # noqa: E302
         out: Optional[NDArray[Any]] = None, nan_policy: NanPolicy = "propagate", dtype: DTypeLike = None) -> Any:
    return _labelled.dispatch("hann", x, (), axis, dim, out, {"nan_policy": nan_policy, "dtype": dtype})


@overload
def split(x: NDArray[Any], *, axis: Axis = ..., out: Optional[NDArray[Any]] = ..., nan_policy: NanPolicy = ...,
          dtype: DTypeLike = ...) -> Tuple[FloatArray, NDArray[np.intc]]: ...
@overload  # noqa: E302
def split(x: Any, *, axis: Optional[Axis] = ..., dim: Optional[Hashable] = ..., out: Optional[NDArray[Any]] = ...,
          nan_policy: NanPolicy = ..., dtype: DTypeLike = ...) -> Any: ...
def split(x: Any, *, axis: Optional[Axis] = None, dim: Optional[Hashable] = None,  # noqa: E302
          out: Optional[NDArray[Any]] = None, nan_policy: NanPolicy = "propagate", dtype: DTypeLike = None) -> Any:
    return _labelled.dispatch("split", x, (), axis, dim, out, {"nan_policy": nan_policy, "dtype": dtype},
                              with_marks=True)


_COUNT = """
    {name} : int, optional
        {text}"""

_document(smooth, """The compound smoother (``smooth_``).

    niter iterations of running medians, two splittings and three hannings,
    then one last pass of running medians. niter = 0 still makes that last
    pass: it is not the identity. Series of one or two values come back
    unchanged.
""", """    >>> smooth([1, 2, 3, 20, 5, 6, 7], 1).tolist()
    [1.0, 2.109375, 3.328125, 4.53125, 5.421875, 5.859375, 6.0]
    >>> smooth([4, 1, float("nan"), 3, 8, 2, 2, 9, 5], nan_policy="omit").tolist()[:4]
    [3.0, 3.0380859375, nan, 3.14599609375]
    """, count=_COUNT.format(name="niter", text="The number of iterations (2 by default, as on every face)."))
_document(med3r, """Running medians of three (``med3r_``).

    Repeated until the series settles (at most maxit passes; below 1 acts as
    1), then the end-value rule for the two end values.
""", """    >>> med3r([5, 1, 2, 3, 10]).tolist()
    [2.0, 2.0, 2.0, 3.0, 5.0]
    """, count=_COUNT.format(name="maxit", text="The most passes (10 by default)."))
_document(hann, """One pass of hanning (``hann_``).

    Weights 1/4, 1/2, 1/4 on the interior; the two end values are kept.
""", """    >>> hann([1, 2, 4, 8, 16]).tolist()
    [1.0, 2.25, 4.5, 9.0, 16.0]
    """)
_document(split, """Splits the two-point plateaus (``split_``).

    Returns the split series and the marks, 1 at each position i where
    positions i, i + 1 were split (one fewer than the series along the
    axis). With nan_policy="omit" a step between kept values is marked at
    the value it starts from, and a step from a value left out is 0.
""", """    >>> y, marks = split([1, 2, 3, 7, 7, 3, 2, 1])
    >>> y.tolist(), marks.tolist()
    ([1.0, 2.0, 3.0, 5.0, 5.0, 3.0, 2.0, 1.0], [0, 0, 0, 1, 0, 0, 0])
    """, returns="""(ndarray, ndarray of intc), or x's own kinds
        The split series as the other smoothers give it, and the marks.""")


def amed3(a: ArrayLike, b: ArrayLike, c: ArrayLike, *, dtype: object = None) -> Any:
    """The median of three (``amed3_``), element by element.

    The arguments are broadcast against one another and each rounded to
    float32; any NaN gives the NaN 0x7FC00000. A masked array's masked
    values give masked results; pandas and xarray arguments give their own
    kind back, with their labels (see `smooth`).

    Parameters
    ----------
    a, b, c : array_like
        Real numbers.
    dtype : {None, float32, float64}, optional
        The result's type. By default float32 where the arrays among the
        three promote to float32 (or float16), Python numbers beside them
        taking their type, and float64 otherwise.

    Returns
    -------
    ndarray or scalar
        The medians; a NumPy scalar for scalar arguments, as NumPy's ufuncs
        give.

    Raises
    ------
    TypeError
        An argument does not hold real numbers, or dtype is not float32 or
        float64.
    ValueError
        A finite value is beyond single precision (its float32 is
        infinite); the error names the argument and its index.

    Examples
    --------
    >>> amed3(3, 1, 2)
    2.0
    >>> amed3(np.float32(3), np.float32(1), np.float32(2)).dtype
    dtype('float32')
    >>> amed3([1, 5, 9], 4, [0, 0, 7]).tolist()
    [1.0, 4.0, 7.0]
    """
    given = (a, b, c)
    masks = [np.ma.getmaskarray(v) if isinstance(v, np.ma.MaskedArray) else None for v in given]
    arrays = [_real_array(np.ma.getdata(v) if m is not None else v, "amed3", name)
              for v, m, name in zip(given, masks, ("a", "b", "c"))]
    for array, mask, name in zip(arrays, masks, ("a", "b", "c")):
        _beyond_single(array, mask, "amed3", name)
    # Python numbers take the type of the arrays beside them (NumPy 2's rule).
    typed = [w.dtype for v, w in zip(given, arrays) if type(v) not in (int, float)]
    kind = _result_dtype(np.result_type(*typed) if typed else np.dtype(np.float64), dtype, "amed3")
    arrays = np.broadcast_arrays(*(v.astype(kind, copy=False) for v in arrays))
    if COMPILED:
        result = _UFUNCS["amed3"](*arrays)
        result = result if isinstance(result, np.ndarray) else kind.type(result)
    else:
        shape = arrays[0].shape
        narrow = [np.ascontiguousarray(v, dtype=np.float32).reshape(-1) for v in arrays]
        flat = np.empty(len(narrow[0]), np.float32)
        p, q, r = (ctypes.c_float() for _ in range(3))
        for i in range(flat.size):
            p.value, q.value, r.value = narrow[0][i], narrow[1][i], narrow[2][i]
            flat[i] = _lib.amed3_(ctypes.byref(p), ctypes.byref(q), ctypes.byref(r))
        result = flat.astype(kind).reshape(shape) if shape else kind.type(flat[0])
    if all(m is None for m in masks):
        return result
    shape = np.shape(result)
    hidden = np.zeros(shape, bool)
    for mask in masks:
        if mask is not None:
            hidden |= np.broadcast_to(mask, shape)
    return np.ma.MaskedArray(result, mask=hidden)


amed3 = _labelled.elementwise(amed3)
