"""pandas, xarray and Dask in and out of the smoothers, none of them a
dependency: an input of one of their types can exist only where its package
is imported, so the type checks look the packages up in sys.modules.

- pandas.Series: one series, back as a Series with its index and name.
- pandas.DataFrame: axis= has pandas' meaning: 0 or "index" (the default)
  smooths each column, 1 or "columns" each row; back as a DataFrame with its
  index and columns (duplicate names included: columns go by position).
- xarray.DataArray: along dim= (the last dimension by default), back as a
  DataArray with its dimensions, coordinates, name and attributes.
- dask.array.Array: lazy. The series axis is made one chunk where it is
  split (a series cannot be cut), each block smoothed when computed; nothing
  is computed here. A value refused in a block is named by its index in
  the whole array.
- amed3 (elementwise): Series and DataFrames with the same labels, or
  DataArrays (broadcast by dimension name, their coordinates exactly
  aligned), back as the same kind with those labels.

Nullable pandas dtypes (Int64, Float64, boolean) are taken as float64
(Float32 as float32), NA as NaN, which nan_policy then handles.
"""
from __future__ import annotations

import functools
import sys
from typing import Any, Callable, Dict, Tuple, TypeVar, cast

import numpy as np

_AXIS_DEFAULT = object()


def _type(module: str, name: str):
    package = sys.modules.get(module)
    return getattr(package, name, None) if package is not None else None


def _is(x, module: str, name: str) -> bool:
    kind = _type(module, name)
    return kind is not None and isinstance(x, kind)


def _check_pandas_dtype(dtype, routine: str, what: str) -> None:
    import pandas as pd
    if not (pd.api.types.is_numeric_dtype(dtype) or pd.api.types.is_bool_dtype(dtype)) or \
            pd.api.types.is_complex_dtype(dtype):
        raise TypeError(f"{routine}: {what} must hold real numbers, got dtype {dtype}")


def _pandas_values(values, routine: str, what: str) -> np.ndarray:
    import pandas as pd
    dtype = values.dtype
    _check_pandas_dtype(dtype, routine, what)
    if pd.api.types.is_extension_array_dtype(dtype):  # nullable: NA becomes NaN
        single = getattr(dtype, "numpy_dtype", None) == np.float32  # Float32 stays single
        return values.to_numpy(dtype=np.float32 if single else np.float64, na_value=np.nan)
    return values.to_numpy()


# The NumPy smoothers by name: what a Dask block runs. A block's task holds
# the name and plain arguments, never the function itself (which holds the
# loaded library), so that it pickles to a dask.distributed worker, whose
# varnex fills this table when imported.
_NUMPY = {}


class _Block:
    """One Dask block smoothed: the values (part 0) or split's marks (1)."""

    def __init__(self, routine: str, args: tuple, kwargs: dict, axis: int, part: int, with_marks: bool):
        self.routine, self.args, self.kwargs = routine, args, kwargs
        self.axis, self.part, self.with_marks = axis, part, with_marks

    def __call__(self, block, block_info=None):
        if self.routine not in _NUMPY:
            import varnex  # noqa: F401  (a worker process: fills _NUMPY)
        try:
            result = _NUMPY[self.routine](block, *self.args, axis=self.axis, **self.kwargs)
        except ValueError as error:
            position = getattr(error, "_varnex_position", None)
            if position is None or not block_info:
                raise
            # The index in the block, moved to the block's place in the array.
            from ._smoothers import _refuse_at
            routine, name, index, what = position
            starts = [start for start, _ in block_info[0]["array-location"]]
            _refuse_at(routine, name, tuple(i + start for i, start in zip(index, starts)), what)
        return result[self.part] if self.with_marks else result


def _dask(fn, x, axis, args, kwargs, routine: str, with_marks: bool):
    if not -x.ndim <= axis < x.ndim:
        raise ValueError(f"{routine}: axis {axis} is out of range for an array of {x.ndim} dimensions")
    axis %= x.ndim
    from ._smoothers import _result_dtype
    kind = _result_dtype(x.dtype, kwargs.get("dtype"), routine)
    whole = x.rechunk({axis: -1}) if len(x.chunks[axis]) > 1 else x
    values = whole.map_blocks(_Block(routine, args, kwargs, axis, 0, with_marks), dtype=kind,
                              meta=np.empty((0,) * x.ndim, kind))
    if not with_marks:
        return values
    steps = max(x.shape[axis] - 1, 0)
    chunks = tuple((steps,) if i == axis else c for i, c in enumerate(whole.chunks))
    marks = whole.map_blocks(_Block(routine, args, kwargs, axis, 1, with_marks), dtype=np.intc, chunks=chunks,
                             meta=np.empty((0,) * x.ndim, np.intc))
    return values, marks


def _first(result, with_marks: bool):
    return result[0] if with_marks else result


def register(routine: str, fn: Callable[..., Any]) -> None:
    """fn, the smoother routine on NumPy input, as Dask's blocks find it."""
    _NUMPY[routine] = fn


def dispatch(routine: str, x: Any, args: Tuple[Any, ...], axis: Any, dim: Any, out: Any, kwargs: Dict[str, Any],
             with_marks: bool = False) -> Any:
    """The registered routine, fn(x, *args, axis=..., out=None, **kwargs) on
    NumPy input, on x of any kind, giving back the same kind; axis None is
    the kind's default (the last axis, or each column of a DataFrame)."""
    fn = _NUMPY[routine]
    if axis is None:
        axis = _AXIS_DEFAULT
    if dim is not None and not _is(x, "xarray", "DataArray"):
        raise TypeError(f"{routine}: dim= is for an xarray.DataArray; give axis= for other input")
    plain_axis = -1 if axis is _AXIS_DEFAULT else axis
    if _is(x, "pandas", "Series") or _is(x, "pandas", "DataFrame") or _is(x, "xarray", "DataArray") or \
            _is(x, "dask.array", "Array"):
        if out is not None:
            raise TypeError(f"{routine}: out= is for NumPy arrays, not {type(x).__name__}")
    else:
        return fn(x, *args, axis=plain_axis, out=out, **kwargs)

    if _is(x, "dask.array", "Array"):
        return _dask(fn, x, plain_axis, args, kwargs, routine, with_marks)

    if _is(x, "pandas", "Series"):
        import pandas as pd
        if axis not in (_AXIS_DEFAULT, 0, -1, "index"):
            raise ValueError(f"{routine}: a Series has one axis, got axis={axis!r}")
        result = fn(_pandas_values(x, routine, "the Series"), *args, **kwargs)
        values = pd.Series(_first(result, with_marks), index=x.index, name=x.name)
        return (values, result[1]) if with_marks else values

    if _is(x, "pandas", "DataFrame"):
        import pandas as pd
        if axis in (_AXIS_DEFAULT, 0, "index"):
            along = 0
        elif axis in (1, "columns"):
            along = 1
        else:
            raise ValueError(f"{routine}: a DataFrame is smoothed along axis 0 (each column) or 1 (each row), "
                             f"got axis={axis!r}")
        for position, (column, dtype) in enumerate(zip(x.columns, x.dtypes)):
            _check_pandas_dtype(dtype, routine, f"column {position} ({column!r})")
        # float32 columns stay float32; any other mix is taken as float64.
        single = all(dtype == np.float32 for dtype in x.dtypes)
        data = x.to_numpy(dtype=np.float32 if single else np.float64, na_value=np.nan)
        result = fn(data, *args, axis=along, **kwargs)
        values = pd.DataFrame(_first(result, with_marks), index=x.index, columns=x.columns)
        return (values, result[1]) if with_marks else values

    # xarray.DataArray
    if axis is not _AXIS_DEFAULT and dim is not None:
        raise TypeError(f"{routine}: give dim= or axis= for a DataArray, not both")
    if dim is None:
        along = x.ndim - 1 if axis is _AXIS_DEFAULT else axis
    else:
        if dim not in x.dims:
            raise ValueError(f"{routine}: the DataArray has no dimension {dim!r} (it has {tuple(x.dims)})")
        along = x.get_axis_num(dim)
    data = x.data
    if _is(data, "dask.array", "Array"):
        result = _dask(fn, data, along, args, kwargs, routine, with_marks)
    else:
        result = fn(np.asarray(data), *args, axis=along, **kwargs)
    values = x.copy(data=_first(result, with_marks))
    if not with_marks:
        return values
    import xarray as xr
    name = x.dims[along]
    coords = {k: v for k, v in x.coords.items() if name not in v.dims}
    if name in x.coords:
        coords[name] = x[name].values[:-1]
    return values, xr.DataArray(result[1], dims=x.dims, coords=coords, name="marks")


_F = TypeVar("_F", bound=Callable[..., Any])


def elementwise(fn: _F) -> _F:
    """fn(a, b, c, **kwargs), elementwise on NumPy input, made to take pandas
    Series and DataFrames (all with the same labels) and xarray DataArrays,
    and give back the same kind with their labels."""

    @functools.wraps(fn)
    def median(*args: Any, **kwargs: Any) -> Any:
        if any(_is(v, "xarray", "DataArray") for v in args):
            import xarray as xr
            return xr.apply_ufunc(lambda *values: fn(*values, **kwargs), *args, join="exact", keep_attrs=True)
        labelled = [v for v in args if _is(v, "pandas", "Series") or _is(v, "pandas", "DataFrame")]
        if not labelled:
            return fn(*args, **kwargs)
        import pandas as pd
        first = labelled[0]
        for other in labelled[1:]:
            if type(other) is not type(first) or not all(p.equals(q) for p, q in zip(first.axes, other.axes)):
                raise ValueError(f"{fn.__name__}: the pandas arguments must have the same labels")
        plain = []
        for v in args:
            if _is(v, "pandas", "Series"):
                plain.append(_pandas_values(v, fn.__name__, "the Series"))
            elif _is(v, "pandas", "DataFrame"):
                for position, dtype in enumerate(v.dtypes):
                    _check_pandas_dtype(dtype, fn.__name__, f"column {position}")
                plain.append(v.to_numpy(dtype=np.float64, na_value=np.nan))
            else:
                plain.append(v)
        result = fn(*plain, **kwargs)
        if isinstance(first, pd.Series):
            names = {v.name for v in labelled}
            return pd.Series(result, index=first.index, name=first.name if len(names) == 1 else None)
        return pd.DataFrame(result, index=first.index, columns=first.columns)

    return cast(_F, median)
